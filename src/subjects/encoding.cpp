#include "subjects/encoding.h"

namespace ttt {

void encodeBoard(const Board& board, SubjectPool& pool) {
    const std::span<std::uint8_t> values = pool.values();
    for (int k = 0; k < CellCount; ++k) {
        const BoardCell cell(k);
        for (const Mark mark : {MarkEmpty, MarkTeacher, MarkLearner}) {
            values[baseSubjectIndex(mark, toTable(cell))] = markAt(board, cell) == mark;
        }
    }
    // evaluate looks its operator's result up in a table: generated operators are random,
    // so a switch on them would mispredict at almost every composite. Each composite may
    // read the one before it, so the loop runs one composite after the other; unrolled, it
    // spends its instructions on the composites rather than on counting them.
    const std::span<const Subject> subjects = pool.subjects();
    std::uint8_t* const value = values.data();
#pragma GCC unroll 4
    for (std::size_t index = BaseSubjectCount; index < subjects.size(); ++index) {
        value[index] = evaluate(subjects[index], value);
    }
}

}  // namespace ttt
