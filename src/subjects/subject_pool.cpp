#include "subjects/subject_pool.h"

#include <cassert>
#include <utility>

#include "driver/learner.h"
#include "learning/cell_table.h"

namespace ttt {

namespace {

// Keys pack the operator above two 13-bit pool indices.
constexpr int OperandBits = 13;
constexpr std::uint32_t NoOperand = (1u << OperandBits) - 1;
static_assert(MaxSubjects < NoOperand, "every pool index must fit beside the sentinel");

// A base subject's key has an operator field beyond every SubjectOp, so no candidate
// ever matches it.
constexpr std::uint32_t NeverDuplicate = ~0u;

// The duplicate key of a composite `op` on the entries at leftIndex and rightIndex. OpNot
// compares only its left operand; the other operators compare their operands in either
// order. Identity is by pool entry, never by meaning.
std::uint32_t duplicateKey(std::int32_t op, std::size_t leftIndex, std::size_t rightIndex) {
    std::uint32_t first = static_cast<std::uint32_t>(leftIndex);
    std::uint32_t second = static_cast<std::uint32_t>(rightIndex);
    if (op == OpNot) {
        second = NoOperand;
    } else if (first > second) {
        std::swap(first, second);
    }
    return static_cast<std::uint32_t>(op) << (2 * OperandBits) | first << OperandBits | second;
}

void addSubject(Learner& learner, const Subject& subject) {
    registerSubject(learner.cellTables, learner.pool.append(subject));
}

}  // namespace

SubjectPool::SubjectPool() {
    subjects_.reserve(MaxSubjects);
    duplicateKeys_.reserve(MaxSubjects);
}

Subject& SubjectPool::append(const Subject& subject) {
    assert(subjects_.size() < MaxSubjects && "growing past the reserve would move entries");
    duplicateKeys_.push_back(subject.isBase ? NeverDuplicate
                                            : duplicateKey(subject.code, indexOf(*subject.left),
                                                           indexOf(*subject.right)));
    return subjects_.emplace_back(subject);
}

bool subjectIsNew(const SubjectPool& pool, SubjectOp op, const Subject& left,
                  const Subject& right) {
    const std::uint32_t candidate = duplicateKey(op, pool.indexOf(left), pool.indexOf(right));
    // The whole pool is scanned without an early exit: a branch-free loop over packed
    // keys vectorizes, and generation spends most of its time here.
    std::uint32_t matches = 0;
    for (const std::uint32_t key : pool.duplicateKeys()) {
        matches |= static_cast<std::uint32_t>(key == candidate);
    }
    return matches == 0;
}

void generateSubjects(Learner& learner) {
    assert(learner.pool.size() == 0);
    for (int index = 0; index < BaseSubjectCount; ++index) {
        addSubject(learner, makeBaseSubject(-(index + 1)));
    }
    learner.console.write("Generating new subjects");
    learner.random.seed(static_cast<std::uint32_t>(learner.clock()));

    SubjectPool& pool = learner.pool;
    for (int attempt = 0; attempt < GenerationAttempts; ++attempt) {
        if (attempt % ProgressInterval == 0) {
            learner.console.write(".");
        }
        // Exactly three draws per attempt, in this order, accepted or not.
        const std::size_t size = pool.size();
        const Subject& right = pool[learner.random.draw() % size];
        const Subject& left = pool[learner.random.draw() % size];
        const auto op = static_cast<SubjectOp>(learner.random.draw() % GeneratedOpCount);
        if (subjectIsNew(pool, op, left, right)) {
            addSubject(learner, makeCompositeSubject(op, left, right));
        }
    }

    learner.console.write("Done!");
    learner.console.lineEnd();
    learner.console.write("Number of subjects ");
    learner.console.write(static_cast<std::int64_t>(pool.size()));
    learner.console.lineEnd();
}

}  // namespace ttt
