#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "driver/learner.h"
#include "driver/run_observer.h"
#include "game/evaluation.h"

namespace ttt {

// The figures of an evaluation as a study keeps them for each block, and as a CSV row holds
// them: the positions reached and the mistakes among them, the shares against a random
// opponent over both openings in tenths of a percent, rounded, and the fewest opponent moves
// that beat the player from either opening, 0 when no opponent can.
struct Quality {
    std::uint32_t reached = 0;
    std::uint32_t missedWins = 0;
    std::uint32_t thrownDraws = 0;
    std::int32_t randomWin = 0;
    std::int32_t randomDraw = 0;
    std::int32_t randomLoss = 0;
    std::int32_t beatenIn = 0;
    bool operator==(const Quality&) const = default;
};
Quality qualityOf(const EvaluationFigures& figures);
Quality qualityOf(const Evaluation& evaluation);

// Judges a learner over the whole game tree (evaluatePlayer) by its greedy move as its
// statistics stand: the learner as explain and play take it, or a run's learner at the
// close of a test block. Each evaluation first finds the greedy move, the same cell as
// greedyCellOn, on every position that the learner reaches against some opponent, a few
// hundred of the 4,520 it can face: the positions new to the evaluations encoded together,
// as many as wait at once, and into nothing of the learner's. The greedy shortlist of each
// evaluation starts from the lists of the one before.
class LearnerJudge {
public:
    explicit LearnerJudge(const Learner& learner);

    Evaluation evaluate() const;

    // The same, and the greedy move's cell on each of `positions`, which the learner faces,
    // under the same statistics, into `cells`.
    Evaluation evaluate(std::span<const Board> positions, std::vector<TableCell>& cells) const;

    // The same under `tables`, statistics of the learner's pool as they stood at some
    // moment: a copy, which another thread may judge while the run goes on.
    Evaluation evaluate(const CellTables& tables, std::span<const Board> positions,
                        std::vector<TableCell>& cells) const;

    // Only the figures of the same evaluation, rounded as a study keeps them for each block.
    Quality quality(const CellTables& tables, std::span<const Board> positions,
                    std::vector<TableCell>& cells) const;

    const Learner& learner() const { return learner_; }

    ~LearnerJudge();
    LearnerJudge(const LearnerJudge&) = delete;
    LearnerJudge& operator=(const LearnerJudge&) = delete;

    class KnownRows;
    class LatestLists;

private:
    // Finds the greedy cells that an evaluation under `tables` asks for, and `cells` on
    // `positions`, and returns what `evaluate` makes of the greedy move as a player.
    template <typename Evaluate>
    auto judged(const CellTables& tables, std::span<const Board> positions,
                std::vector<TableCell>& cells, const Evaluate& evaluate) const;

    const Learner& learner_;
    // Shared by the evaluations, on any thread.
    std::unique_ptr<KnownRows> rows_;
    std::unique_ptr<LatestLists> lists_;
};

// Watches a run: keeps the pool's size and every test block's score report, and once told
// of the learner, judges it at every block's close (its Quality, and the greedy move's
// cells on `positions`). A block closes at the start of the game after its last, which the
// learner has learned from, so its statistics are those of the block's close; the judge
// encodes positions into nothing of the learner's, so the run goes on as it would.
//
// With `threads`, the judging runs on that many threads of its own beside the run: each
// block's close copies the statistics for them, and finish() waits until every block is
// judged. Without, each block is judged at its close, in the run's thread.
class BlockRecorder final : public RunObserver {
public:
    explicit BlockRecorder(std::vector<Board> positions = {}, unsigned threads = 0);
    ~BlockRecorder() override;
    BlockRecorder(const BlockRecorder&) = delete;
    BlockRecorder& operator=(const BlockRecorder&) = delete;

    // Judges `learner`, the run's, from the next block's close on.
    void judge(const Learner& learner) { judge_.emplace(learner); }

    void poolGenerated(std::size_t size) override { subjects = size; }
    void blockClosed(const BlockReport& report) override;

    // Waits until every block closed so far is judged: then quality and cells hold them. A
    // judge that failed (memory that ran out) is thrown here.
    void finish();

    std::size_t subjects = 0;
    std::vector<BlockReport> reports;
    std::vector<Quality> quality;               // per block, once judged
    std::vector<std::vector<TableCell>> cells;  // per block, once judged, on the positions

private:
    struct Judging;

    std::vector<Board> positions_;
    std::optional<LearnerJudge> judge_;
    std::unique_ptr<Judging> judging_;  // the threads, when there are any
};

}  // namespace ttt
