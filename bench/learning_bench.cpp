#include <benchmark/benchmark.h>

#include <random>

#include "fixtures.h"
#include "learning/cell_table.h"
#include "learning/greedy_move.h"
#include "learning/learn.h"
#include "subjects/encoding.h"

namespace ttt::bench {
namespace {

// Tables as a run leaves them after some learning: every mean a sum over a count.
CellTables learnedTables(const SubjectPool& pool) {
    CellTables tables = tablesFor(pool);
    std::mt19937 engine(5);
    for (auto& table : tables) {
        for (std::size_t j = 0; j < table->size; ++j) {
            table->meanTrue[j] = static_cast<float>(static_cast<int>(engine() % 9) - 4) / 5.0f;
            table->meanFalse[j] = static_cast<float>(static_cast<int>(engine() % 9) - 4) / 5.0f;
        }
    }
    return tables;
}

// The greedy choice on the empty board: nine candidates, every record of every table.
void BM_GreedyChoiceOnEmptyBoard(benchmark::State& state) {
    SubjectPool pool = generatedPool();
    encodeBoard(EmptyBoard, pool);
    const CellTables tables = learnedTables(pool);
    for (auto _ : state) {
        benchmark::DoNotOptimize(chooseGreedyCell(EmptyBoard, tables, pool.values()));
    }
}
BENCHMARK(BM_GreedyChoiceOnEmptyBoard)->Unit(benchmark::kMicrosecond);

void BM_RecordTrace(benchmark::State& state) {
    SubjectPool pool = generatedPool();
    encodeBoard(EmptyBoard, pool);
    CellTables tables = tablesFor(pool);
    for (auto _ : state) {
        clearTraces(tables);
        recordTrace(*tables[4], pool.values());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RecordTrace)->Unit(benchmark::kMicrosecond);

// The learner took five cells, each traced from the board it faced; rewards alternate so
// the means stay in their usual range.
void BM_LearnAfterFiveMoveGame(benchmark::State& state) {
    SubjectPool pool = generatedPool();
    CellTables tables = tablesFor(pool);
    Board board = EmptyBoard;
    for (const int k : {0, 4, 8, 1, 5}) {
        encodeBoard(board, pool);
        board[k] = MarkLearner;
        recordTrace(*tables[toTable(BoardCell(k)).index], pool.values());
    }
    std::int32_t reward = 1;
    for (auto _ : state) {
        learn(tables, reward);
        reward = -reward;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LearnAfterFiveMoveGame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ttt::bench
