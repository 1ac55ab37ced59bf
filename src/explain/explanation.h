#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "driver/learner.h"
#include "game/board.h"
#include "game/positions.h"
#include "learning/cell_table.h"
#include "subjects/subject_pool.h"

namespace ttt::explain {

// The learner of a start second after `blocks` test blocks: the run that tictactoe-learner
// makes when started in `second` with that test-block limit, as it stands when the run
// would show its closing prompt, or the run of other training `settings`. Nobody watches
// the training.
std::unique_ptr<Learner> trainedLearner(std::uint32_t second, std::int32_t blocks,
                                        const TrainingSettings& settings = ProgramSettings);

// One empty cell as the learner sees it on a position: its score (high + low, as the
// greedy move forms it) and the outcome of a move there.
struct CellView {
    TableCell cell{0};
    float score = 0.0f;
    Outcome outcome = OutcomeDraw;
};

// What the learner makes of a position that it faces: the cell that its greedy move takes
// (the greedy move's own choice) and every empty cell in table order.
struct Choice {
    TableCell taken{0};
    std::vector<CellView> cells;
    const CellView& takenCell() const;
    // The lowest and the highest score of the empty cells.
    std::pair<float, float> scoreRange() const;
};

// Encodes `board` into the pool (its values change; no statistic does) and asks the
// greedy move.
Choice choiceOn(const Board& board, SubjectPool& pool, const CellTables& tables);

// A record of a cell's table as the greedy move reads it on a position: its subject, the
// subject's value there, the mean that the value selects and the games behind that mean.
struct RecordRead {
    PoolIndex subject = 0;
    bool value = false;
    float mean = 0.0f;
    std::uint32_t games = 0;
};

// The `count` records of `table` that read the highest means on the values that `pool`
// holds, highest first, and the `count` that read the lowest, lowest first; among equal
// means the lower pool index comes first. The first of each gave the cell's high and its
// low.
std::vector<RecordRead> highestRecords(const CellTable& table, const SubjectPool& pool,
                                       std::size_t count);
std::vector<RecordRead> lowestRecords(const CellTable& table, const SubjectPool& pool,
                                      std::size_t count);

// Why the greedy move takes its cell rather than the runner-up, the best of the others
// (the first of them in table order among equal scores; none when no other cell is empty):
// each one's score, and the records that gave its high and its low. The margin is the
// taken cell's score less the runner-up's: its highs' part and its lows' part.
struct Decision {
    CellView taken;
    RecordRead takenHigh;
    RecordRead takenLow;
    std::optional<CellView> runnerUp;
    RecordRead runnerUpHigh;
    RecordRead runnerUpLow;
    double margin() const { return static_cast<double>(taken.score) - runnerUp->score; }
    double highsPart() const { return static_cast<double>(takenHigh.mean) - runnerUpHigh.mean; }
    double lowsPart() const { return static_cast<double>(takenLow.mean) - runnerUpLow.mean; }
};

// The decision of `choice`, made on the values that the pool holds for its position.
Decision decisionOf(const Choice& choice, const CellTables& tables, const SubjectPool& pool);

// One move of the learner's in a game that it plays now: the position it faces, what it
// makes of it and why, and the teacher's reply, none when the learner's move ends the game.
struct MoveNow {
    Board position{};
    Choice choice;
    Decision decision;
    std::optional<TableCell> answer;
};

// A test game as it would go if one began now, from one of testOpenings(): the learner's
// moves, every move in order (the teacher's opening among them), and the final board.
struct GameNow {
    Board opening{};
    std::vector<MoveNow> moves;
    std::vector<TableCell> cells;
    Board end{};
};
GameNow gameNow(const Board& opening, SubjectPool& pool, const CellTables& tables);

// Both games of a test block now, from testOpenings() in their order.
std::vector<GameNow> testGamesNow(SubjectPool& pool, const CellTables& tables);

// On how many of `positions` each subject of the pool is true, by pool index. The pool
// is left encoded for the last position.
std::vector<std::uint32_t> truthCounts(SubjectPool& pool, std::span<const Board> positions);

// The two openings of a test block: the teacher's in the centre, and the learner's own.
std::vector<Board> testOpenings();

// A position where the learner's move throws away a draw that another cell would have
// kept: the cell it takes and the cells that keep the draw.
struct LostDraw {
    Board position{};
    TableCell taken{0};
    std::vector<TableCell> keeping;
};

// The learner's play over every position it can meet against its teacher from the test
// openings: how many there are, and where its move throws away a draw, fewest marks first
// and then in the order of positionText.
struct Policy {
    std::size_t positions = 0;
    std::vector<LostDraw> lostDraws;
};
Policy policyAgainstTeacher(SubjectPool& pool, const CellTables& tables);

}  // namespace ttt::explain
