#include "subjects/encoding.h"

#include "driver/learner.h"
#include "subjects/subject_pool.h"

namespace ttt {

void encodeBoard(const Board& board, SubjectPool& pool) {
    for (int k = 0; k < CellCount; ++k) {
        const int t = transposeCell(k);
        for (const Mark mark : {MarkEmpty, MarkTeacher, MarkLearner}) {
            pool[baseSubjectIndex(mark, t)].value = board[k] == mark;
        }
    }
    // evaluate looks its operator up in a truth table: generated operators are random, so
    // a switch on them would mispredict at almost every composite.
    for (std::size_t index = BaseSubjectCount; index < pool.size(); ++index) {
        evaluate(pool[index]);
    }
}

void encodeBoard(Learner& learner) {
    encodeBoard(learner.board, learner.pool);
}

}  // namespace ttt
