#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "game/board.h"
#include "subjects/subject.h"

namespace ttt {

// The pool starts with one base subject per cell and mark, in table-index order within
// each group: pool index mark * CellCount + t tests whether table cell t holds that mark.
enum BaseGroup : int {
    BaseEmpty = MarkEmpty * CellCount,
    BaseTeacher = MarkTeacher * CellCount,
    BaseLearner = MarkLearner * CellCount,
};
inline constexpr int BaseSubjectCount = CellCount * MarkCount;

// The program's generation makes this many attempts at a random composite; a run of the lab
// may make from 1 to MostAttempts. A pool holds at most the base subjects and one
// composite per attempt.
inline constexpr int GenerationAttempts = 8000;
inline constexpr int MostAttempts = 100'000;
inline constexpr int MostSubjects = BaseSubjectCount + MostAttempts;
constexpr std::size_t poolCapacity(int attempts) {
    return static_cast<std::size_t>(BaseSubjectCount + attempts);
}

// The base subject that tests whether `cell` holds `mark`.
constexpr int baseSubjectIndex(Mark mark, TableCell cell) {
    return mark * CellCount + cell.index;
}

// The composites of a pool in an order in which the encoding may evaluate them: by level (a
// base subject stands on level 0, a composite one level above its higher operand), then by
// operator, then in pool order. No composite of a run of one level and one operator is an
// operand of another of the run, so a run's composites may be evaluated together, once the
// runs before it are. The pool keeps its values in this order (see SubjectPool), so a run
// is a stretch of slots, and the operands are named by their slots.
struct EvaluationOrder {
    struct Run {
        std::size_t begin = 0;  // slots
        std::size_t end = 0;
        std::int32_t op = 0;
    };
    std::vector<Slot> lefts;  // by slot: the slots of a composite's operands
    std::vector<Slot> rights;
    std::vector<Run> runs;
};

// Calls `evaluate` on each run in the order's order, as `evaluate.template
// operator()<Op>(run)` with the run's operator Op known when compiling, so that each run's
// loop is compiled for its operator; the operator is looked up once a run, not once a
// composite.
template <typename Evaluate>
void forEachRun(const EvaluationOrder& order, const Evaluate& evaluate) {
    for (const EvaluationOrder::Run& run : order.runs) {
        switch (run.op) {
            case OpNot:
                evaluate.template operator()<OpNot>(run);
                break;
            case OpAnd:
                evaluate.template operator()<OpAnd>(run);
                break;
            case OpOr:
                evaluate.template operator()<OpOr>(run);
                break;
            case OpXor:
                evaluate.template operator()<OpXor>(run);
                break;
            case OpImplies:
                evaluate.template operator()<OpImplies>(run);
                break;
            default:
                evaluate.template operator()<OpEquiv>(run);
                break;
        }
    }
}

// The composites of one operator as the duplicate test scans them, in pool order: each
// one's operands packed exactly in a key, and 16 bits of the key, mixed, in a tag, which the
// scan compares first, four times as many to a vector as the keys.
struct DuplicateKeys {
    std::vector<std::uint64_t> keys;
    std::vector<std::uint16_t> tags;
};

// Every subject of a run in pool order, with its current truth value. A subject's pool
// index is its identity: entries are only appended, and composites name their operands
// by index. The values stand in one byte array (0 false, 1 true), which the encoding
// rewrites in one pass and the learner's moves read. Each subject's value has its slot in
// the array: while the pool grows, the slot of pool index j is j; once the pool is
// arranged, before its first encoding, the composites' values stand in the encoding's
// order, so that the encoding writes them one after the other. The base subjects keep
// their slots. An arranged pool takes no more subjects.
class SubjectPool {
public:
    // A pool with room for `capacity` subjects, at most MostSubjects.
    explicit SubjectPool(std::size_t capacity = poolCapacity(GenerationAttempts));

    std::size_t capacity() const { return capacity_; }
    std::size_t size() const { return subjects_.size(); }
    const Subject& operator[](std::size_t index) const { return subjects_[index]; }
    std::span<const Subject> subjects() const { return subjects_; }

    // The values by slot.
    std::span<const std::uint8_t> values() const { return values_; }
    std::span<std::uint8_t> values() { return values_; }
    // The value of the subject of pool index `index`.
    bool value(std::size_t index) const { return values_[slots_[index]] != 0; }

    // The slot of the subject of pool index `index`, and the pool index of the subject
    // whose value stands in `slot`.
    std::size_t slotOf(std::size_t index) const { return slots_[index]; }
    PoolIndex subjectAt(std::size_t slot) const { return subjectsBySlot_[slot]; }

    // Appends a subject, whose operands must stand in the pool already, and returns its
    // index. A composite's value is computed at once from its operands' current values; a
    // base subject starts false. The pool must have room, and must not be arranged yet.
    PoolIndex append(const Subject& subject);

    // The duplicate keys of the composites with operator `op` (see subjectIsNew).
    const DuplicateKeys& duplicateKeys(SubjectOp op) const { return duplicateKeys_[op]; }

    // Puts the composites' values in the encoding's order, once; the pool is then
    // complete. Anything kept by slot must be kept from then on: the learner's records
    // are, and arranges its pool as soon as it is generated.
    void arrange();
    bool arranged() const { return arranged_; }

    // The composites in the encoding's order, of a pool that is arranged.
    const EvaluationOrder& evaluationOrder() const {
        assert(arranged_);
        return order_;
    }

private:
    std::size_t capacity_;
    std::vector<Subject> subjects_;
    std::vector<std::uint8_t> values_;
    std::vector<Slot> slots_;                // by pool index
    std::vector<PoolIndex> subjectsBySlot_;  // by slot
    std::array<DuplicateKeys, SubjectOpCount> duplicateKeys_;
    EvaluationOrder order_;
    bool arranged_ = false;
};

// True unless the pool already holds a composite with operator `op` on the same operands:
// for OpNot the same left operand, for the others the same two in either order. Operands
// are compared by pool index, never by meaning. Every earlier composite of the operator is
// scanned, by its tag, and where a tag matches, by its key.
bool subjectIsNew(const SubjectPool& pool, SubjectOp op, PoolIndex left, PoolIndex right);

}  // namespace ttt
