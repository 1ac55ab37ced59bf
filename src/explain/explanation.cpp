/*
 * Replays a learner's greedy play on given positions and collects the records that explain it.
 * choiceOn encodes a board into the pool and asks for the greedy move; decisionOf then reads the
 * records behind it, and gameNow, testGamesNow and policyAgainstTeacher build on them. The pool's
 * values are shared state that each encoding overwrites, so whatever reads records for a position
 * must run before another board is encoded. Tables and values stand by slot, while results name
 * subjects by pool index, with subjectAt leading from one to the other.
 */
#include "explain/explanation.h"

#include <algorithm>
#include <cassert>

#include "driver/training.h"
#include "explain/notation.h"
#include "game/judge.h"
#include "game/minimax.h"
#include "learning/greedy_move.h"
#include "subjects/encoding.h"

namespace ttt::explain {

namespace {

// The first `count` records in the order of `before`, which puts the lower pool index
// first among equal means. The records stand by slot, so they are met in no order of pool
// index: each that may enter the list goes to its place, and the list keeps `count`.
template <typename Before>
std::vector<RecordRead> recordsBy(const CellTable& table, const SubjectPool& pool,
                                  std::size_t count, Before before) {
    // The index breaks ties between equal means, so the result does not depend on how the slots
    // are arranged.
    const auto first = [&](const RecordRead& a, const RecordRead& b) {
        return before(a.mean, b.mean) || (a.mean == b.mean && a.subject < b.subject);
    };
    const std::span<const std::uint8_t> values = pool.values();
    std::vector<RecordRead> records;
    count = std::min(count, table.size);
    // One place more than the list keeps, because a record is inserted before the last one is
    // dropped.
    records.reserve(count + 1);
    for (std::size_t slot = 0; slot < table.size; ++slot) {
        const bool value = values[slot] != 0;
        const float mean = value ? table.meanTrue[slot] : table.meanFalse[slot];
        // A full list skips only a mean strictly worse than its last, as an equal one may still
        // win by its index. With count 2 and highest first, the means 0.5 (subject 7), 0.9
        // (subject 3) and 0.5 (subject 4) end as subjects 3 and 4: the third ties with the last,
        // goes in before 7, and 7 drops out. The test for count 0 comes first because back() needs
        // a record.
        if (records.size() == count && (count == 0 || before(records.back().mean, mean))) {
            continue;
        }
        const RecordRead read{.subject = pool.subjectAt(slot),
                              .value = value,
                              .mean = mean,
                              .games = gamesBehind(table, slot, value)};
        records.insert(std::upper_bound(records.begin(), records.end(), read, first), read);
        if (records.size() > count) {
            records.pop_back();
        }
    }
    return records;
}

}  // namespace

std::unique_ptr<Learner> trainedLearner(std::uint32_t second, std::int32_t blocks,
                                        const TrainingSettings& settings) {
    // The clock stands still at `second`, which is captured by value because the learner outlives
    // this call.
    auto learner = std::make_unique<Learner>([second] { return static_cast<std::time_t>(second); },
                                             nullptr, settings);
    trainUntilFinished(*learner, blocks);
    return learner;
}

const CellView& Choice::takenCell() const {
    // `taken` must be among `cells`. The reference returned points into `cells` and lasts only as
    // long as that vector is unchanged.
    const auto found = std::find_if(cells.begin(), cells.end(),
                                    [&](const CellView& view) { return view.cell == taken; });
    assert(found != cells.end());
    return *found;
}

std::pair<float, float> Choice::scoreRange() const {
    // Needs at least one cell, since both iterators are dereferenced.
    const auto [lowest, highest] =
        std::minmax_element(cells.begin(), cells.end(),
                            [](const CellView& a, const CellView& b) { return a.score < b.score; });
    return {lowest->score, highest->score};
}

Choice choiceOn(const Board& board, SubjectPool& pool, const CellTables& tables) {
    // Must come before the greedy move, which reads the pool's values. They stay encoded for
    // `board` afterwards, as decisionOf needs.
    encodeBoard(board, pool);
    const GreedyChoice greedy = greedyChoice(board, tables, pool.values());
    Choice choice{.taken = greedy.chosen, .cells = {}};
    for (const GreedyCandidate& candidate : greedy.scored()) {
        choice.cells.push_back(CellView{.cell = candidate.cell,
                                        .score = candidate.score,
                                        .outcome = outcomeOfMove(board, toBoard(candidate.cell))});
    }
    return choice;
}

std::vector<RecordRead> highestRecords(const CellTable& table, const SubjectPool& pool,
                                       std::size_t count) {
    // The comparison has to be strict: with >= equal means would never reach the tie-break by
    // index, and the order would not be valid for the binary search.
    return recordsBy(table, pool, count, [](float a, float b) { return a > b; });
}

std::vector<RecordRead> lowestRecords(const CellTable& table, const SubjectPool& pool,
                                      std::size_t count) {
    return recordsBy(table, pool, count, [](float a, float b) { return a < b; });
}

Decision decisionOf(const Choice& choice, const CellTables& tables, const SubjectPool& pool) {
    // front() needs a table with at least one record, as the count of 1 is cut to the table's
    // size.
    const auto high = [&](TableCell cell) {
        return highestRecords(*tables[static_cast<std::size_t>(cell.index)], pool, 1).front();
    };
    const auto low = [&](TableCell cell) {
        return lowestRecords(*tables[static_cast<std::size_t>(cell.index)], pool, 1).front();
    };
    const CellView& taken = choice.takenCell();
    Decision decision{.taken = taken,
                      .takenHigh = high(taken.cell),
                      .takenLow = low(taken.cell),
                      .runnerUp = std::nullopt,
                      .runnerUpHigh = {},
                      .runnerUpLow = {}};
    // The strict > keeps the earlier cell on a tie: with scores 0.4, 0.6 (taken) and 0.4, the
    // first cell is the runner-up.
    for (const CellView& cell : choice.cells) {
        if (cell.cell != taken.cell &&
            (!decision.runnerUp || cell.score > decision.runnerUp->score)) {
            decision.runnerUp = cell;
        }
    }
    // Without a runner-up its two records stay at their defaults, and margin(), which dereferences
    // it, must not be called.
    if (decision.runnerUp) {
        decision.runnerUpHigh = high(decision.runnerUp->cell);
        decision.runnerUpLow = low(decision.runnerUp->cell);
    }
    return decision;
}

GameNow gameNow(const Board& opening, SubjectPool& pool, const CellTables& tables) {
    GameNow game{.opening = opening, .moves = {}, .cells = {}, .end = opening};
    // The opening's marks are listed in board cell order, as a board does not tell when each was
    // made.
    for (int k = 0; k < CellCount; ++k) {
        if (opening[static_cast<std::size_t>(k)] != MarkEmpty) {
            game.cells.push_back(toTable(BoardCell(k)));
        }
    }
    // An alias, so that every mark placed below also brings the final board up to date.
    Board& board = game.end;
    // Each round starts with the learner, so the opening must leave it to move. An opening already
    // decided gives no moves.
    while (judge(board) == ResultOpen) {
        const Choice choice = choiceOn(board, pool, tables);
        // The position is copied before the board changes, and the decision is read while the pool
        // still holds that position's values.
        MoveNow move{.position = board,
                     .choice = choice,
                     .decision = decisionOf(choice, tables, pool),
                     .answer = std::nullopt};
        board = withMark(board, choice.taken, MarkLearner);
        game.cells.push_back(choice.taken);
        // The teacher replies only if the learner's move left the game open; a reply that ends it
        // stops the loop.
        if (judge(board) == ResultOpen) {
            move.answer = toTable(teacherReplyCell(board));
            board = withMark(board, *move.answer, MarkTeacher);
            game.cells.push_back(*move.answer);
        }
        game.moves.push_back(std::move(move));
    }
    return game;
}

std::vector<GameNow> testGamesNow(SubjectPool& pool, const CellTables& tables) {
    std::vector<GameNow> games;
    for (const Board& opening : testOpenings()) {
        games.push_back(gameNow(opening, pool, tables));
    }
    return games;
}

std::vector<std::uint32_t> truthCounts(SubjectPool& pool, std::span<const Board> positions) {
    std::vector<std::uint32_t> counts(pool.size(), 0);
    for (const Board& position : positions) {
        encodeBoard(position, pool);
        const std::span<const std::uint8_t> values = std::as_const(pool).values();
        for (std::size_t slot = 0; slot < counts.size(); ++slot) {
            // The sum is a count as long as a value is 0 or 1. It is added under the pool index,
            // not the slot.
            counts[pool.subjectAt(slot)] += values[slot];
        }
    }
    return counts;
}

std::vector<Board> testOpenings() {
    return {testGameOpening(1), testGameOpening(2)};
}

Policy policyAgainstTeacher(SubjectPool& pool, const CellTables& tables) {
    const std::vector<Board> met = positionsMetAgainstTeacher(testOpenings());
    Policy policy{.positions = met.size(), .lostDraws = {}};
    for (const Board& position : met) {
        const Choice choice = choiceOn(position, pool, tables);
        // Only a losing move counts here; a draw taken where more was possible is passed over.
        if (choice.takenCell().outcome != OutcomeLoss) {
            continue;
        }
        LostDraw lost{.position = position, .taken = choice.taken, .keeping = {}};
        for (const CellView& cell : choice.cells) {
            if (cell.outcome != OutcomeLoss) {
                lost.keeping.push_back(cell.cell);
            }
        }
        // Where every cell loses, the move gave nothing away and the position is left out.
        if (!lost.keeping.empty()) {
            policy.lostDraws.push_back(std::move(lost));
        }
    }
    std::stable_sort(
        policy.lostDraws.begin(), policy.lostDraws.end(), [](const LostDraw& a, const LostDraw& b) {
            // Marks are the cells that are not empty: 6 empty cells make 3 marks, which sorts
            // before 4 empty cells with 5.
            const int marksA = CellCount - marksOf(a.position, MarkEmpty);
            const int marksB = CellCount - marksOf(b.position, MarkEmpty);
            return marksA != marksB ? marksA < marksB
                                    : positionText(a.position) < positionText(b.position);
        });
    return policy;
}

}  // namespace ttt::explain
