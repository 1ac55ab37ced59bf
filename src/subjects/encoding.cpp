#include "subjects/encoding.h"

namespace ttt {

namespace {

// The composites of one run, all with the operator Op, in the slots from `begin` to `end`:
// within a run no composite reads another, so each is one independent step, its operands'
// loads (one for OpNot), the operator and a store to the next slot, with neither a look-up
// of its operator nor a wait for the composite before it. The arrays are held in locals,
// which the byte stores cannot change.
template <std::int32_t Op>
void evaluateRun(const Slot* lefts, const Slot* rights, std::size_t begin, std::size_t end,
                 std::uint8_t* const value) {
#pragma GCC unroll 4
    for (std::size_t slot = begin; slot < end; ++slot) {
        const std::uint8_t left = value[lefts[slot]];
        const std::uint8_t right = Op == OpNot ? 0 : value[rights[slot]];
        value[slot] = applyFixedOp<Op>(left, right);
    }
}

}  // namespace

void encodeBoard(const Board& board, SubjectPool& pool) {
    pool.arrange();
    const EvaluationOrder& order = pool.evaluationOrder();
    // The base subjects keep their slots, which are their pool indices.
    const std::span<std::uint8_t> values = pool.values();
    for (int k = 0; k < CellCount; ++k) {
        const BoardCell cell(k);
        for (const Mark mark : {MarkEmpty, MarkTeacher, MarkLearner}) {
            values[baseSubjectIndex(mark, toTable(cell))] = markAt(board, cell) == mark;
        }
    }
    forEachRun(order, [&]<std::int32_t Op>(const EvaluationOrder::Run& run) {
        evaluateRun<Op>(order.lefts.data(), order.rights.data(), run.begin, run.end, values.data());
    });
}

}  // namespace ttt
