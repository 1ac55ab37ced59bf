/*
 * Plays out the greedy learner's game against the teacher from a given opening and keeps what the
 * learner made of each position. While playOn runs the game, the learner's mover records its
 * choice and decision before it hands back the cell. gameNow then takes those records over and
 * walks the game's move list to add the teacher's replies, so playOn must have returned before the
 * records are moved out.
 */
#include "explain/games_now.h"

#include "driver/training.h"
#include "game/game.h"
#include "game/minimax.h"

namespace ttt::explain {

namespace {

// The learner's greedy move, and what it makes of each position on the way.
class ExplainedMover final : public Mover {
public:
    ExplainedMover(SubjectPool& pool, const CellTables& tables) : pool_(pool), tables_(tables) {}

    std::optional<TableCell> move(const Board& board, Mark /*mark*/) override {
        const Choice choice = choiceOn(board, pool_, tables_);
        moves.push_back(MoveNow{.position = board,
                                .choice = choice,
                                .decision = decisionOf(choice, tables_, pool_),
                                .answer = std::nullopt});
        return choice.taken;
    }

    std::vector<MoveNow> moves;

private:
    SubjectPool& pool_;
    const CellTables& tables_;
};

}  // namespace

GameNow gameNow(const Board& opening, SubjectPool& pool, const CellTables& tables) {
    GameNow now{.opening = opening, .moves = {}, .cells = {}, .end = opening};
    // The marks of the opening go in first, in cell order, as the game's own moves are appended
    // behind them.
    for (int k = 0; k < CellCount; ++k) {
        if (!isEmpty(opening, BoardCell(k))) {
            now.cells.push_back(toTable(BoardCell(k)));
        }
    }
    Game game(MarkLearner, opening);
    TeacherMover teacher;
    ExplainedMover learner(pool, tables);
    playOn(game, teacher, learner);
    now.moves = std::move(learner.moves);
    const auto moves = game.moves();
    for (std::size_t m = 0; m < moves.size(); ++m) {
        now.cells.push_back(moves[m]);
        // The learner moves first from the opening, so odd indexes are the teacher's replies: m =
        // 3 answers moves[1]. When the learner makes the last move, its answer stays empty.
        if (m % 2 == 1) {
            now.moves[m / 2].answer = moves[m];
        }
    }
    now.end = game.board();
    return now;
}

std::vector<GameNow> testGamesNow(SubjectPool& pool, const CellTables& tables) {
    std::vector<GameNow> games;
    for (const Board& opening : testOpenings()) {
        games.push_back(gameNow(opening, pool, tables));
    }
    return games;
}

std::vector<Board> testOpenings() {
    return {testGameOpening(1), testGameOpening(2)};
}

}  // namespace ttt::explain
