#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "game/board.h"
#include "subjects/subject.h"

namespace ttt {

struct Learner;

// The pool starts with one base subject per cell and mark, in table-index order within
// each group: pool index mark * CellCount + t tests whether table cell t holds that mark.
enum BaseGroup : int {
    BaseEmpty = MarkEmpty * CellCount,
    BaseTeacher = MarkTeacher * CellCount,
    BaseLearner = MarkLearner * CellCount,
};
inline constexpr int BaseSubjectCount = CellCount * MarkCount;

// Generation makes this many attempts at a random composite, printing a progress dot
// before every ProgressInterval-th.
inline constexpr int GenerationAttempts = 8000;
inline constexpr int ProgressInterval = 1000;
inline constexpr int GeneratedOpCount = OpXor + 1;
inline constexpr int MaxSubjects = BaseSubjectCount + GenerationAttempts;

constexpr int baseSubjectIndex(Mark mark, int tableIndex) {
    return mark * CellCount + tableIndex;
}

// Every subject of a run in pool order; a subject's pool index is its identity. Entries
// are only appended. Room for MaxSubjects is taken up front, so an entry never moves and
// composites can refer to their operands by address.
class SubjectPool {
public:
    SubjectPool();
    SubjectPool(const SubjectPool&) = delete;
    SubjectPool& operator=(const SubjectPool&) = delete;

    std::size_t size() const { return subjects_.size(); }
    Subject& operator[](std::size_t index) { return subjects_[index]; }
    const Subject& operator[](std::size_t index) const { return subjects_[index]; }
    auto begin() const { return subjects_.begin(); }
    auto end() const { return subjects_.end(); }

    // The pool index of an entry of this pool.
    std::size_t indexOf(const Subject& subject) const {
        return static_cast<std::size_t>(&subject - subjects_.data());
    }

    // Appends a subject whose operands are entries of this pool; returns the new entry.
    Subject& append(const Subject& subject);

    // One number per entry, in pool order, that names a composite's operator and operands
    // up to the order of operands that the operator ignores; see subjectIsNew.
    std::span<const std::uint32_t> duplicateKeys() const { return duplicateKeys_; }

private:
    std::vector<Subject> subjects_;
    std::vector<std::uint32_t> duplicateKeys_;
};

// True unless the pool already holds a composite with operator `op` on the same operands:
// for OpNot the same left operand, for the others the same two in either order.
bool subjectIsNew(const SubjectPool& pool, SubjectOp op, const Subject& left, const Subject& right);

// Fills the learner's empty pool: the base subjects, then GenerationAttempts random
// composites drawn from the learner's generator, which is seeded here from the clock.
// Registers every subject with the cell tables and writes the start-up messages.
void generateSubjects(Learner& learner);

}  // namespace ttt
