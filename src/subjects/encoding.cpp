#include "subjects/encoding.h"

#include <array>

namespace ttt {

namespace {

// The composites of one run, all with the operator Op: within a run no composite reads
// another, so each is one independent step, its operands' loads (one for OpNot), the
// operator and a store, with neither a look-up of its operator nor a wait for the composite
// before it. The arrays are held in locals, which the byte stores cannot change.
template <std::int32_t Op>
void evaluateRun(const PoolIndex* lefts, const PoolIndex* rights, const PoolIndex* targets,
                 std::size_t count, std::uint8_t* const value) {
#pragma GCC unroll 4
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t left = value[lefts[i]];
        const std::uint8_t right = Op == OpNot ? 0 : value[rights[i]];
        value[targets[i]] = applyFixedOp<Op>(left, right);
    }
}

}  // namespace

void encodeBoard(const Board& board, SubjectPool& pool) {
    const std::span<std::uint8_t> values = pool.values();
    for (int k = 0; k < CellCount; ++k) {
        const BoardCell cell(k);
        for (const Mark mark : {MarkEmpty, MarkTeacher, MarkLearner}) {
            values[baseSubjectIndex(mark, toTable(cell))] = markAt(board, cell) == mark;
        }
    }
    using RunForm =
        void (*)(const PoolIndex*, const PoolIndex*, const PoolIndex*, std::size_t, std::uint8_t*);
    constexpr std::array<RunForm, SubjectOpCount> Forms = {
        evaluateRun<OpNot>, evaluateRun<OpAnd>,     evaluateRun<OpOr>,
        evaluateRun<OpXor>, evaluateRun<OpImplies>, evaluateRun<OpEquiv>};
    const EvaluationOrder& order = pool.evaluationOrder();
    for (const EvaluationOrder::Run& run : order.runs) {
        Forms[static_cast<std::size_t>(run.op)](
            order.lefts.data() + run.begin, order.rights.data() + run.begin,
            order.targets.data() + run.begin, run.end - run.begin, values.data());
    }
}

}  // namespace ttt
