#include <benchmark/benchmark.h>

#include "fixtures.h"
#include "game/positions.h"
#include "subjects/encoded_positions.h"
#include "subjects/encoding.h"

namespace ttt::bench {
namespace {

// Generation alone: the base subjects and the 8000 attempts, each scanning the keys of
// its operator.
void BM_GeneratePool(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(generatedPool().size());
    }
}
BENCHMARK(BM_GeneratePool)->Unit(benchmark::kMillisecond);

void BM_EncodeBoard(benchmark::State& state) {
    SubjectPool pool = generatedPool();
    const Board board = {MarkTeacher, MarkEmpty,   MarkLearner, MarkEmpty, MarkTeacher,
                         MarkEmpty,   MarkLearner, MarkEmpty,   MarkEmpty};
    for (auto _ : state) {
        encodeBoard(board, pool);
        benchmark::ClobberMemory();
    }
    state.counters["subjects"] = static_cast<double>(pool.size());
}
BENCHMARK(BM_EncodeBoard)->Unit(benchmark::kMicrosecond);

// A stretch of training's positions, as many as the argument, encoded together and each
// spread into bytes as its move's trace takes them: the time per position, against
// BM_EncodeBoard's.
void BM_EncodeTrainingBatch(benchmark::State& state) {
    const SubjectPool pool = generatedPool();
    const std::vector<Board>& faced = positionsLearnerFaces();
    const auto count = static_cast<std::size_t>(state.range(0));
    const std::vector<Board> positions(faced.begin(), faced.begin() + static_cast<long>(count));
    std::vector<std::uint8_t> bytes(pool.size());
    for (auto _ : state) {
        const EncodedPositions encoded(pool, positions, EncodedPositions::Layout::ByPosition);
        for (std::size_t p = 0; p < count; ++p) {
            encoded.expand(p, bytes);
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EncodeTrainingBatch)->Arg(64)->Arg(85)->Arg(128)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ttt::bench
