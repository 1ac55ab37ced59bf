#include <benchmark/benchmark.h>

#include "driver/learner.h"
#include "driver/moves.h"
#include "fixtures.h"
#include "game/minimax.h"

namespace ttt::bench {
namespace {

// The search alone: the score of the position after the teacher's reply to the learner's
// opening in board cell state.range(0), with the learner to move: the largest searches of
// a run, seven cells free.
void BM_SearchAfterOpeningAndReply(benchmark::State& state) {
    Board board{};
    board[static_cast<std::size_t>(state.range(0))] = MarkLearner;
    board[state.range(0) == 4 ? 0 : 4] = MarkTeacher;
    for (auto _ : state) {
        benchmark::DoNotOptimize(minValue(board));
    }
}
BENCHMARK(BM_SearchAfterOpeningAndReply)->Arg(0)->Arg(4)->Arg(7)->Unit(benchmark::kMicrosecond);

// The teacher's whole move answering the learner's opening in board cell state.range(0):
// one search per empty cell.
void BM_TeacherReplyToOpening(benchmark::State& state) {
    Learner learner([] { return FixedSecond; });
    Board opening{};
    opening[static_cast<std::size_t>(state.range(0))] = MarkLearner;
    for (auto _ : state) {
        learner.board = opening;
        teacherMove(learner);
        benchmark::DoNotOptimize(learner.board);
    }
}
BENCHMARK(BM_TeacherReplyToOpening)->DenseRange(0, 8)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ttt::bench
