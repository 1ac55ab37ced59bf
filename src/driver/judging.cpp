#include "driver/judging.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cassert>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "game/judge.h"
#include "game/open_position.h"
#include "game/positions.h"
#include "learning/greedy_shortlist.h"
#include "subjects/encoded_positions.h"

namespace ttt {

Quality qualityOf(const EvaluationFigures& figures) {
    std::int32_t beatenIn = 0;
    for (const std::optional<int>& moves :
         {figures.beatenWhenOpening, figures.beatenWhenOpponentOpens}) {
        if (moves && (beatenIn == 0 || *moves < beatenIn)) {
            beatenIn = *moves;
        }
    }
    return Quality{.reached = static_cast<std::uint32_t>(figures.reached),
                   .missedWins = static_cast<std::uint32_t>(figures.missedWins),
                   .thrownDraws = static_cast<std::uint32_t>(figures.thrownDraws),
                   .randomWin = tenthsOfPercent(figures.random.win),
                   .randomDraw = tenthsOfPercent(figures.random.draw),
                   .randomLoss = tenthsOfPercent(figures.random.loss),
                   .beatenIn = beatenIn};
}

Quality qualityOf(const Evaluation& evaluation) {
    return qualityOf(figuresOf(evaluation));
}

namespace {

// A position that the learner faces, with its index among them, found once.
struct Faced {
    OpenPosition position;
    std::size_t index = 0;

    static Faced of(const OpenPosition& position) {
        const int index = facedIndexOfNumber(position.number);
        assert(index >= 0);
        return {.position = position, .index = static_cast<std::size_t>(index)};
    }
    static Faced of(const Board& board) { return of(OpenPosition::of(board)); }
};

// The subjects' values on one encoded position, its row: each read as it is asked for, and
// the whole row for a scan.
class PositionValues {
public:
    explicit PositionValues(std::span<const std::uint64_t> row) : row_(row) {}

    bool operator()(std::size_t subject) const {
        return (row_[subject / 64] >> (subject % 64) & 1u) != 0;
    }

    std::span<const std::uint64_t> all() const { return row_; }

private:
    std::span<const std::uint64_t> row_;
};

}  // namespace

// The rows of the positions that the evaluations have encoded, by faced index, kept for every
// later one, since the pool never changes. The judges of several threads share them: a row
// is written once, under the lock, before its position is marked known, and read only after
// it is marked, so that a row known is never written again.
class LearnerJudge::KnownRows {
public:
    explicit KnownRows(const SubjectPool& pool)
        : pool_(pool),
          words_((pool.size() + 63) / 64),
          rows_(std::make_unique_for_overwrite<std::uint64_t[]>(positionsLearnerFaces().size() *
                                                                words_)),
          known_(std::make_unique<std::atomic<bool>[]>(positionsLearnerFaces().size())) {}

    bool known(const Faced& position) const {
        return known_[position.index].load(std::memory_order_acquire);
    }

    // Encodes the positions of `positions` that are not known yet, together.
    void encode(std::span<const Faced> positions) {
        std::vector<Board> fresh;
        std::vector<std::size_t> indices;
        for (const Faced& position : positions) {
            if (!known(position)) {
                fresh.push_back(position.position.board);
                indices.push_back(position.index);
            }
        }
        if (fresh.empty()) {
            return;
        }
        const EncodedPositions encoded(pool_, fresh, EncodedPositions::Layout::ByPosition);
        const std::lock_guard lock(mutex_);
        for (std::size_t p = 0; p < fresh.size(); ++p) {
            if (!known_[indices[p]].load(std::memory_order_relaxed)) {
                std::ranges::copy(encoded.row(p), &rows_[indices[p] * words_]);
                known_[indices[p]].store(true, std::memory_order_release);
            }
        }
    }

    // The row of a position that encode has known.
    std::span<const std::uint64_t> row(const Faced& position) const {
        return {&rows_[position.index * words_], words_};
    }

private:
    const SubjectPool& pool_;
    std::size_t words_;
    std::unique_ptr<std::uint64_t[]> rows_;
    std::mutex mutex_;  // held while rows are written
    std::unique_ptr<std::atomic<bool>[]> known_;
};

// The lists of the latest evaluation's shortlist: the statistics of one learner change
// little from one block to the next, so the next shortlist starts from them and most other
// records never enter its lists. Any evaluation's lists serve, on any thread.
class LearnerJudge::LatestLists {
public:
    std::optional<GreedyShortlist::Seeds> get() const {
        const std::lock_guard lock(mutex_);
        return seeds_;
    }

    void put(const GreedyShortlist::Seeds& seeds) {
        const std::lock_guard lock(mutex_);
        seeds_ = seeds;
    }

private:
    mutable std::mutex mutex_;
    std::optional<GreedyShortlist::Seeds> seeds_;
};

LearnerJudge::LearnerJudge(const Learner& learner)
    : learner_(learner),
      rows_(std::make_unique<KnownRows>(learner.pool)),
      lists_(std::make_unique<LatestLists>()) {}

LearnerJudge::~LearnerJudge() = default;

Evaluation LearnerJudge::evaluate() const {
    std::vector<TableCell> none;
    return evaluate({}, none);
}

Evaluation LearnerJudge::evaluate(std::span<const Board> positions,
                                  std::vector<TableCell>& cells) const {
    return evaluate(learner_.cellTables, positions, cells);
}

namespace {

// The greedy move's cell on every position that an evaluation asks about, found before it
// asks: the positions that the learner reaches against some opponent, from either opening.
// A position whose row is known is judged at once and the positions after its cell and each
// reply are met in turn; those that no evaluation has met before wait, and whenever nothing
// else is left they are encoded together, so that the new positions of many moves share the
// encoding's words.
class GreedyCells {
public:
    GreedyCells(LearnerJudge::KnownRows& rows, const CellTables& tables,
                const GreedyShortlist::Seeds* seeds)
        : rows_(rows), shortlist_(tables, seeds), cells_(positionsLearnerFaces().size(), -1) {}

    // Finds the cells of `starts` and of every position reached from them: those ready
    // in turn, the row of each fetched into the caches while the one before is judged.
    void reachFrom(std::span<const Board> starts) {
        for (const Board& start : starts) {
            meet(Faced::of(start));
        }
        std::vector<Faced> judging;
        for (;;) {
            while (!ready_.empty()) {
                judging.swap(ready_);
                ready_.clear();
                for (std::size_t i = 0; i < judging.size(); ++i) {
                    if (i + 1 < judging.size()) {
                        prefetchRow(judging[i + 1]);
                    }
                    judgeAndMeetWhatFollows(judging[i]);
                }
            }
            if (waiting_.empty()) {
                return;
            }
            rows_.encode(waiting_);
            ready_.swap(waiting_);
        }
    }

    const GreedyShortlist& shortlist() const { return shortlist_; }

    // The cell on `board`, which the learner faces; reached from it now if no start
    // reached it.
    TableCell on(const Board& board) {
        const Faced position = Faced::of(board);
        if (cells_[position.index] == Unknown) {
            reachFrom(std::span(&board, 1));
        }
        return cellOf(position);
    }

private:
    TableCell cellOf(const Faced& position) const { return TableCell(cells_[position.index]); }

    // Finds the cell on `position`, and meets the positions after it and each reply.
    void judgeAndMeetWhatFollows(const Faced& position) {
        find(position);
        const int cell = toBoard(cellOf(position)).index;
        if (position.position.resultAfter(cell, MarkLearner) != ResultOpen) {
            return;
        }
        const OpenPosition moved = position.position.after(cell, MarkLearner);
        for (CellSet replies = moved.empty(); replies != 0; replies &= replies - 1) {
            const int reply = std::countr_zero(replies);
            if (moved.resultAfter(reply, MarkTeacher) == ResultOpen) {
                meet(Faced::of(moved.after(reply, MarkTeacher)));
            }
        }
    }

    void prefetchRow(const Faced& position) const {
        const std::span<const std::uint64_t> row = rows_.row(position);
        constexpr std::size_t WordsPerLine = 8;
        for (std::size_t w = 0; w < row.size(); w += WordsPerLine) {
            __builtin_prefetch(&row[w]);
        }
    }

    // Queues `position` unless it has been met before: ready if its row is known, else
    // waiting for it. A lone empty cell is the move, and its position needs no row: the
    // game ends there.
    void meet(const Faced& position) {
        std::int8_t& cell = cells_[position.index];
        if (cell != Unknown) {
            return;
        }
        const CellSet empty = position.position.empty();
        assert(empty != 0 && "an open position");
        if ((empty & (empty - 1)) == 0) {
            cell = static_cast<std::int8_t>(toTable(BoardCell(std::countr_zero(empty))).index);
            return;
        }
        cell = Queued;
        (rows_.known(position) ? ready_ : waiting_).push_back(position);
    }

    void find(const Faced& position) {
        PositionValues values(rows_.row(position));
        cells_[position.index] =
            static_cast<std::int8_t>(shortlist_.choose(position.position.board, values).index);
    }

    static constexpr std::int8_t Unknown = -1;
    static constexpr std::int8_t Queued = -2;

    LearnerJudge::KnownRows& rows_;
    const GreedyShortlist shortlist_;
    std::vector<std::int8_t> cells_;  // by faced index: a table cell, Unknown or Queued
    std::vector<Faced> ready_;        // met, with their rows known
    std::vector<Faced> waiting_;      // met, for their rows
};

}  // namespace

template <typename Evaluate>
auto LearnerJudge::judged(const CellTables& tables, std::span<const Board> positions,
                          std::vector<TableCell>& cells, const Evaluate& evaluate) const {
    const std::optional<GreedyShortlist::Seeds> seeds = lists_->get();
    GreedyCells greedy(*rows_, tables, seeds ? &*seeds : nullptr);
    lists_->put(greedy.shortlist().seeds());
    std::vector<Board> starts{EmptyBoard};
    for (const BoardCell opening : emptyCells(EmptyBoard)) {
        starts.push_back(withMark(EmptyBoard, opening, MarkTeacher));
    }
    starts.insert(starts.end(), positions.begin(), positions.end());
    greedy.reachFrom(starts);
    cells.clear();
    for (const Board& position : positions) {
        cells.push_back(greedy.on(position));
    }
    return evaluate([&](const Board& board) {
        PlayerMoves moves;
        moves.add(toBoard(greedy.on(board)));
        return moves;
    });
}

Evaluation LearnerJudge::evaluate(const CellTables& tables, std::span<const Board> positions,
                                  std::vector<TableCell>& cells) const {
    return judged(tables, positions, cells, evaluatePlayer);
}

Quality LearnerJudge::quality(const CellTables& tables, std::span<const Board> positions,
                              std::vector<TableCell>& cells) const {
    return qualityOf(judged(tables, positions, cells, evaluateFigures));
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
                const Quality judged = judge_->quality(block.tables, positions_, on);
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
        quality.push_back(judge_->quality(judge_->learner().cellTables, positions_, on));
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
