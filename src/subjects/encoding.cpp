#include "subjects/encoding.h"

namespace ttt {

void encodeBoard(const Board& board, SubjectPool& pool) {
    const std::span<std::uint8_t> values = pool.values();
    for (int k = 0; k < CellCount; ++k) {
        const int t = transposeCell(k);
        for (const Mark mark : {MarkEmpty, MarkTeacher, MarkLearner}) {
            values[baseSubjectIndex(mark, t)] = board[k] == mark;
        }
    }
    // evaluate looks its operator up in a truth table: generated operators are random, so
    // a switch on them would mispredict at almost every composite.
    const std::span<const Subject> subjects = pool.subjects();
    for (std::size_t index = BaseSubjectCount; index < subjects.size(); ++index) {
        values[index] = evaluate(subjects[index], values.data());
    }
}

}  // namespace ttt
