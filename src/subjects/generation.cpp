/*
 * Fills a pool in two steps: the base subjects first, then randomly drawn composites, whose
 * operands are pool indices and so need subjects already standing there.
 */
#include "subjects/generation.h"

#include <cassert>

namespace ttt {

void appendBaseSubjects(SubjectPool& pool) {
    assert(pool.size() == 0);
    for (int index = 0; index < BaseSubjectCount; ++index) {
        pool.append(makeBaseSubject(-(index + 1)));
    }
}

void appendRandomComposites(SubjectPool& pool, DrawSource& draws,
                            const std::function<void()>& progress, int attempts) {
    assert(pool.size() >= BaseSubjectCount &&
           pool.capacity() >= pool.size() + static_cast<std::size_t>(attempts));
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt % ProgressInterval == 0) {
            progress();
        }
        const auto size = static_cast<std::uint32_t>(pool.size());
        // One statement a draw fixes the draws' order, which the arguments of a single call would
        // not.
        const auto right = static_cast<PoolIndex>(draws.draw() % size);
        const auto left = static_cast<PoolIndex>(draws.draw() % size);
        const auto op = static_cast<SubjectOp>(draws.draw() % GeneratedOpCount);
        // A duplicate still uses up its attempt, so the pool may end below its capacity.
        if (subjectIsNew(pool, op, left, right)) {
            pool.append(makeCompositeSubject(op, left, right));
        }
    }
}

}  // namespace ttt
