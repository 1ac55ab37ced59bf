#include "driver/judging.h"

#include <cassert>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "game/positions.h"
#include "learning/greedy_shortlist.h"

namespace ttt {

LearnerJudge::LearnerJudge(const Learner& learner)
    : learner_(learner),
      positions_(learner.pool, positionsLearnerFaces(), EncodedPositions::Layout::ByPosition) {}

Quality qualityOf(const Evaluation& evaluation) {
    const auto tenths = [](std::uint64_t share) { return tenthsOfPercent(share); };
    std::int32_t beatenIn = 0;
    for (const auto& beating : {evaluation.beatenWhenOpening, evaluation.beatenWhenOpponentOpens}) {
        if (beating && (beatenIn == 0 || beating->opponentMoves < beatenIn)) {
            beatenIn = beating->opponentMoves;
        }
    }
    return Quality{.reached = static_cast<std::uint32_t>(evaluation.reached),
                   .missedWins = static_cast<std::uint32_t>(evaluation.missedWins.size()),
                   .thrownDraws = static_cast<std::uint32_t>(evaluation.thrownDraws.size()),
                   .randomWin = tenths(evaluation.random.win),
                   .randomDraw = tenths(evaluation.random.draw),
                   .randomLoss = tenths(evaluation.random.loss),
                   .beatenIn = beatenIn};
}

namespace {

// The subjects' values on one encoded position, each read as it is asked for, and all of
// them as bytes once a scan asks for them.
class PositionValues {
public:
    PositionValues(const EncodedPositions& positions, std::size_t position,
                   std::vector<std::uint8_t>& bytes)
        : positions_(positions), position_(position), bytes_(bytes) {}

    bool operator()(std::size_t subject) const { return positions_.value(subject, position_); }

    std::span<const std::uint8_t> all() {
        if (!expanded_) {
            positions_.expand(position_, bytes_);
            expanded_ = true;
        }
        return bytes_;
    }

private:
    const EncodedPositions& positions_;
    std::size_t position_;
    std::vector<std::uint8_t>& bytes_;
    bool expanded_ = false;
};

}  // namespace

Evaluation LearnerJudge::evaluate() const {
    std::vector<TableCell> none;
    return evaluate({}, none);
}

Evaluation LearnerJudge::evaluate(std::span<const Board> positions,
                                  std::vector<TableCell>& cells) const {
    return evaluate(learner_.cellTables, positions, cells);
}

Evaluation LearnerJudge::evaluate(const CellTables& tables, std::span<const Board> positions,
                                  std::vector<TableCell>& cells) const {
    const GreedyShortlist shortlist(tables);
    std::vector<std::uint8_t> bytes(learner_.pool.size());
    const auto cellOn = [&](const Board& board) {
        const int position = facedIndex(board);
        assert(position >= 0);
        PositionValues values(positions_, static_cast<std::size_t>(position), bytes);
        return shortlist.choose(board, values);
    };
    cells.clear();
    for (const Board& position : positions) {
        cells.push_back(cellOn(position));
    }
    return evaluatePlayer([&](const Board& board) {
        PlayerMoves moves;
        moves.add(toBoard(cellOn(board)));
        return moves;
    });
}

// The threads that judge the blocks, and the copies of the statistics that wait for them.
// At most two copies a thread wait at once, so that a run far ahead of its judges waits
// for them rather than filling the memory.
struct BlockRecorder::Judging {
    struct Block {
        std::size_t index = 0;
        CellTables tables;
    };

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Block> waiting;
    std::size_t limit = 0;
    bool closing = false;
    std::exception_ptr fault;  // of a judge, or of a thread that did not start
    std::vector<std::jthread> threads;

    // Ends the threads, once nothing waits for them.
    void close() {
        {
            const std::lock_guard lock(mutex);
            closing = true;
            changed.notify_all();
        }
        threads.clear();
    }
};

BlockRecorder::BlockRecorder(std::vector<Board> positions, unsigned threads)
    : positions_(std::move(positions)) {
    if (threads == 0) {
        return;
    }
    judging_ = std::make_unique<Judging>();
    judging_->limit = 2 * std::size_t{threads};
    const auto judgeBlocks = [this] {
        Judging& judging = *judging_;
        for (;;) {
            std::unique_lock lock(judging.mutex);
            judging.changed.wait(lock, [&] { return judging.closing || !judging.waiting.empty(); });
            if (judging.waiting.empty()) {
                return;
            }
            Judging::Block block = std::move(judging.waiting.front());
            judging.waiting.pop_front();
            judging.changed.notify_all();
            lock.unlock();
            try {
                std::vector<TableCell> on;
                const Quality judged = qualityOf(judge_->evaluate(block.tables, positions_, on));
                lock.lock();
                quality[block.index] = judged;
                cells[block.index] = std::move(on);
            } catch (...) {
                lock.lock();
                judging.fault = judging.fault ? judging.fault : std::current_exception();
            }
        }
    };
    try {
        for (unsigned t = 0; t < threads; ++t) {
            judging_->threads.emplace_back(judgeBlocks);
        }
    } catch (...) {
        judging_->close();
        throw;
    }
}

BlockRecorder::~BlockRecorder() {
    if (judging_) {
        judging_->close();
    }
}

void BlockRecorder::blockClosed(const BlockReport& report) {
    reports.push_back(report);
    if (!judge_) {
        return;
    }
    if (!judging_) {
        std::vector<TableCell> on;
        quality.push_back(qualityOf(judge_->evaluate(positions_, on)));
        cells.push_back(std::move(on));
        return;
    }
    Judging::Block block{.index = quality.size(),
                         .tables = copyOfCellTables(judge_->learner().cellTables)};
    std::unique_lock lock(judging_->mutex);
    judging_->changed.wait(lock, [&] { return judging_->waiting.size() < judging_->limit; });
    quality.emplace_back();
    cells.emplace_back();
    judging_->waiting.push_back(std::move(block));
    judging_->changed.notify_all();
}

void BlockRecorder::finish() {
    if (!judging_) {
        return;
    }
    judging_->close();
    const std::exception_ptr fault = judging_->fault;
    judging_.reset();
    if (fault) {
        std::rethrow_exception(fault);
    }
}

}  // namespace ttt
