/*
 * Plays games between a person and a learner until the person leaves, the input ends or the output
 * fails. A game is held as who opened and the list of moves; the board and whose turn it is are
 * worked out from these each time, so taking a move back means dropping it from the list. What the
 * session shows goes through a View, either a running transcript or a screen redrawn at each
 * prompt. A finished game is counted, shown, learned from if the settings say so, and then held
 * against perfect play.
 */
#include "lab/play_session.h"

#include <algorithm>
#include <deque>
#include <sstream>

#include "cli/format.h"
#include "cli/line_input.h"
#include "driver/program.h"
#include "driver/training.h"
#include "explain/explanation.h"
#include "explain/learner_text.h"
#include "explain/narration.h"
#include "explain/notation.h"
#include "game/evaluation.h"
#include "game/judge.h"
#include "game/positions.h"
#include "learning/cell_table.h"
#include "learning/learn.h"
#include "subjects/encoding.h"

namespace ttt::lab {

using cli::countOf;
using cli::format;
using cli::wrap;

namespace {

// A line of input longer than this is no move, and the rest of it is not kept.
constexpr std::size_t LongestLine = 256;

// The screen that a session keeps on a terminal, and where its parts stand.
constexpr int ScreenRows = 24;
constexpr std::size_t FinishedColumn = 40;  // the last finished game, beside the board

const char* const CommandsHelp =
    "Give a cell as a1 to c3 (a, b, c from the left, 1, 2, 3 from the top) or as a\n"
    "digit 1 to 9, row by row from the top left. Besides:\n"
    "  hint  the outcome of each empty cell for you, under perfect play\n"
    "  why   the learner's scores for its last move\n"
    "  undo  take back your last move and the learner's answer to it\n"
    "  new   abandon this game and start the next; q  end the session\n";

// Compares the whole line, whatever its case, so "Hint" is the word "hint" but "hint a1" is not.
bool isWord(const std::string& line, std::initializer_list<std::string_view> words) {
    std::string lower(cli::trimmed(line));
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(words.begin(), words.end(), lower) != words.end();
}

// Whether the person moves next in `game`, which is open.
bool personToMove(const PlayedGame& game) {
    // The opener moves whenever an even number of moves has been made. If the learner opened and
    // one move stands, both sides are false and so equal: it is the person's turn.
    return (game.moves.size() % 2 == 0) == game.personOpened;
}

// The learner's moves of a game: each position it faced and the cell it took.
std::vector<std::pair<Board, TableCell>> learnersMoves(const PlayedGame& game) {
    // Grows a copy of the game move by move, so that each board is the one before the learner's
    // mark went on it.
    std::vector<std::pair<Board, TableCell>> moves;
    PlayedGame before{.personOpened = game.personOpened, .moves = {}, .end = {}};
    for (const TableCell cell : game.moves) {
        if (!personToMove(before)) {
            moves.emplace_back(boardAfter(before), cell);
        }
        before.moves.push_back(cell);
    }
    return moves;
}

std::string endText(PlayedGame::End end) {
    switch (end) {
        case PlayedGame::End::Won:
            return "You won.";
        case PlayedGame::End::Lost:
            return "The learner won.";
        case PlayedGame::End::Drew:
            return "A draw.";
        case PlayedGame::End::Abandoned:
            break;
    }
    return "Abandoned.";
}

// For every empty cell of `board`, with the person to move, what a move there leads to
// for the person under perfect play: "From here you win with a1, draw with b1 c3, and
// lose with c2."
std::string hintText(const Board& board) {
    std::array<std::string, 3> cells;  // by Outcome
    for (int t = 0; t < CellCount; ++t) {
        if (markAt(board, TableCell(t)) == MarkEmpty) {
            cells[outcomeOfTeachersMove(board, toBoard(TableCell(t)))] +=
                " " + cellName(TableCell(t));
        }
    }
    std::vector<std::string> parts;
    for (const Outcome outcome : {OutcomeWin, OutcomeDraw, OutcomeLoss}) {
        if (!cells[outcome].empty()) {
            parts.push_back(std::string(outcome == OutcomeWin    ? "win"
                                        : outcome == OutcomeDraw ? "draw"
                                                                 : "lose") +
                            " with" + cells[outcome]);
        }
    }
    std::string text = "Under perfect play from here, you ";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    }
    return wrap(text + ".");
}

// The board as the screen draws it, six lines, the winning line's marks between stars and,
// with `colour`, shaded:
//        a   b   c
//   1    C | . | A
//       ---+---+---
std::vector<std::string> screenBoard(const Board& board, bool colour) {
    const std::optional<Line> won = completedLine(board);
    std::vector<std::string> lines{"       a   b   c"};
    for (int row = 0; row < BoardSide; ++row) {
        std::string line = "  " + std::to_string(row + 1) + "   ";
        for (int column = 0; column < BoardSide; ++column) {
            const TableCell t(BoardSide * row + column);
            // The winning line lists cells by the board's own index, not by their place in the
            // table, so the cell is converted before it is looked up.
            const int k = toBoard(t).index;
            const bool inLine = won && std::find(won->begin(), won->end(), k) != won->end();
            std::string cell = std::string(inLine ? "*" : " ") +
                               std::string(MarkGlyphs[markAt(board, t)]) + (inLine ? "*" : " ");
            if (inLine && colour) {
                cell = "\x1b[1;30;48;5;215m" + cell + "\x1b[0m";
            }
            line += (column > 0 ? "|" : "") + cell;
        }
        // A shaded last cell ends with its escape sequence, so nothing is cut from it. Where the
        // spaces matter, beside puts them back.
        lines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
        if (row + 1 < BoardSide) {
            lines.push_back("      ---+---+---");
        }
    }
    return lines;
}

// `line` and then `right`, which begins at `column` of what shows; a terminal's escape
// sequences in `line` take no column.
std::string beside(const std::string& line, std::size_t column, const std::string& right) {
    if (right.empty()) {
        return line;
    }
    std::size_t shown = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\x1b') {
            // Leaves `i` on the closing `m`, which the loop then steps past. Each sequence in
            // `line` has to end in `m`, as those of screenBoard do.
            i = line.find('m', i);
        } else {
            ++shown;
        }
    }
    // A line that shows 16 columns gets 24 spaces to reach column 40. One that already fills the
    // columns gets a single space, so the two texts do not touch.
    return line + std::string(column > shown ? column - shown : 1, ' ') + right;
}

// The learner's scores on `board` and why it takes its cell, as explain shows them.
std::string scoresText(const Board& board, const explain::Choice& choice,
                       const explain::Decision& decision) {
    return explain::scoreBoard(board, choice, "  ") +
           wrap("  " + explain::decisionText(decision) + ".", cli::LineWidth, 4);
}

}  // namespace

// The session's `game` numbers go on from those of the record, so with Alternate the turns to open
// also go on where the record left off.
bool personOpens(Opener first, int game) {
    switch (first) {
        case Opener::You:
            return true;
        case Opener::Learner:
            return false;
        case Opener::Alternate:
            break;
    }
    // The person plays the teacher's side, and opens when the teacher would.
    return teacherOpensTestGame(game);
}

// Abandoned games stand outside the total: 2 won, 1 drawn, 0 lost and 1 abandoned end in "of 3
// games, and abandoned 1".
std::string Tally::text() const {
    std::string text =
        format("won %d, drew %d and lost %d of %s", won, drawn, lost,
               countOf(static_cast<std::uint64_t>(won + drawn + lost), "game").c_str());
    return abandoned > 0 ? text + format(", and abandoned %d", abandoned) : text;
}

void learnFrom(Learner& learner, const PlayedGame& game) {
    if (game.end == PlayedGame::End::Abandoned) {
        return;
    }
    // Traces left from earlier use would be rewarded along with this game's, so they go first.
    clearTraces(learner.cellTables);
    for (const auto& [position, cell] : learnersMoves(game)) {
        // The pool is filled anew for each position, so the trace has to be recorded before the
        // next is encoded. It goes to the table of the cell that was taken.
        encodeBoard(position, learner.pool);
        recordTrace(*learner.cellTables[static_cast<std::size_t>(cell.index)],
                    learner.pool.values());
    }
    // The reward is from the learner's side: the person's win is its loss. A draw and a win of its
    // own both bring RewardDraw.
    learn(learner.cellTables, game.end == PlayedGame::End::Won ? RewardLoss : RewardDraw);
    clearTraces(learner.cellTables);
}

// Returns none when the learner would make each of its recorded moves again, otherwise the first
// difference in words. As learning can change later choices, games have to be replayed in the
// order they were played, with `learn` as it was then.
std::optional<std::string> replayGame(Learner& learner, const PlayedGame& game, bool learn) {
    for (const auto& [position, cell] : learnersMoves(game)) {
        const explain::Choice choice =
            explain::choiceOn(position, learner.pool, learner.cellTables);
        if (choice.taken != cell) {
            return "on " + explain::positionText(position) + " the learner takes " +
                   cellName(choice.taken) + ", not " + cellName(cell);
        }
    }
    // Learning waits until all the moves are checked, since in play the learner does not change
    // during a game. After a mismatch it has learned nothing from this one.
    if (learn) {
        learnFrom(learner, game);
    }
    return std::nullopt;
}

// How a session shows itself: line by line, or one screen redrawn in place.
class PlaySession::View {
public:
    virtual ~View() = default;
    // Called once, before the rest. Each game then starts with gameBegins, and each turn of the
    // person's with board and ask; end comes last, even when a game is broken off.
    virtual void begin(const std::string& heading) = 0;
    virtual void gameBegins(int number, bool personOpens) = 0;
    // The board, with the person to move.
    virtual void board(const Board& board) = 0;
    // The person's next line, none at the end of the input.
    virtual std::optional<cli::InputLine> ask() = 0;
    // Lines to show, each with its line end.
    virtual void say(const std::string& text) = 0;
    // For a game that was played out, with `tally` already counting it. An abandoned one is told
    // through say.
    virtual void gameEnded(int number, const Board& board, const std::string& result,
                           const Tally& tally) = 0;
    virtual void end(const Tally& tally) = 0;
};

namespace {

// Reads the person's line while Ctrl-C ends the wait: none then, as at the end of input.
std::optional<cli::InputLine> readPersonsLine(const cli::Environment& environment,
                                              const cli::Interrupts& interrupts) {
    // Ctrl-C may have come while nothing was being read, and it should not take another line to
    // notice it.
    if (interrupts.interrupted()) {
        return std::nullopt;
    }
    const cli::Interrupts::Unrestarted unrestarted(interrupts);
    std::optional<cli::InputLine> read = cli::readLine(environment.in, LongestLine);
    // A line that was being read when Ctrl-C came is dropped rather than taken as a move.
    return interrupts.interrupted() ? std::nullopt : read;
}

// The session line by line, as a transcript: what a pipe of moves reads back.
class LineView final : public PlaySession::View {
public:
    LineView(const cli::Environment& environment, const cli::Interrupts& interrupts)
        : environment_(environment), interrupts_(interrupts), out_(environment.out) {}

    void begin(const std::string& heading) override {
        out_ << heading << "\nYou play C against the learner's A.\n";
    }
    void gameBegins(int number, bool personOpens) override {
        out_ << "\nGame " << number << ": " << (personOpens ? "you open." : "the learner opens.")
             << "\n";
    }
    void board(const Board& board) override { out_ << "\n" << explain::namedBoard(board, "  "); }
    std::optional<cli::InputLine> ask() override {
        out_ << "Your move (a1 to c3, 1 to 9, or q to quit): " << std::flush;
        // If the output has failed, no line is read and the session ends, as at the end of the
        // input.
        const std::optional<cli::InputLine> read =
            out_ ? readPersonsLine(environment_, interrupts_) : std::nullopt;
        if (!read) {
            out_ << "\n";
            return std::nullopt;
        }
        // Typed moves stand on the terminal already; moves from a pipe are shown, so that
        // the session reads as a whole, with every byte that is not printable escaped.
        if (!environment_.inputIsTerminal) {
            out_ << (read->tooLong ? cli::printable(read->text.substr(0, 40)) + "..."
                                   : cli::printable(read->text))
                 << "\n";
        }
        return read;
    }
    void say(const std::string& text) override { out_ << text; }
    void gameEnded(int, const Board& board, const std::string& result,
                   const Tally& tally) override {
        out_ << "\n"
             << explain::namedBoard(board, "  ") << result << " So far you " << tally.text()
             << ".\n";
    }
    void end(const Tally& tally) override { out_ << "\nYou " << tally.text() << ".\n"; }

private:
    const cli::Environment& environment_;
    const cli::Interrupts& interrupts_;
    std::ostream& out_;
};

// The session on one screen of 80 x 24, redrawn in place before every prompt: the heading,
// the game and the tally, the board with the last finished game beside it, the last
// messages and the prompt.
class ScreenView final : public PlaySession::View {
public:
    ScreenView(const cli::Environment& environment, const cli::Interrupts& interrupts, bool colour)
        : environment_(environment), interrupts_(interrupts), colour_(colour) {}

    void begin(const std::string& heading) override {
        heading_ = heading;
        say("Give your moves as cells, a1 to c3; help lists the other commands.\n");
    }
    void gameBegins(int number, bool personOpens) override {
        game_ = format("Game %d: %s. You play C, the learner A.", number,
                       personOpens ? "you open" : "the learner opens");
        board_ = EmptyBoard;
    }
    // Nothing is drawn until ask or end, so the calls between prompts just change what the next
    // drawing shows.
    void board(const Board& board) override { board_ = board; }
    std::optional<cli::InputLine> ask() override {
        draw("Your move (a1 to c3, 1 to 9, help, or q to quit): ");
        return environment_.out ? readPersonsLine(environment_, interrupts_) : std::nullopt;
    }
    void say(const std::string& text) override {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            messages_.push_back(line);
        }
        while (messages_.size() > 40) {
            messages_.pop_front();
        }
    }
    void gameEnded(int number, const Board& board, const std::string& result,
                   const Tally& tally) override {
        finished_ = board;
        finishedTitle_ = format("Game %d: ", number) + result;
        tally_ = tally.text();
        board_ = EmptyBoard;
        say(finishedTitle_ + "\n");
    }
    void end(const Tally& tally) override {
        tally_ = tally.text();
        say("The session is over: you " + tally.text() + ".\n");
        draw("");
        environment_.out << "\n" << std::flush;
    }

private:
    void draw(const std::string& prompt) {
        std::vector<std::string> rows;
        std::istringstream heading(heading_);
        for (std::string line; std::getline(heading, line);) {
            rows.push_back(line);
        }
        rows.emplace_back();
        rows.push_back(game_);
        rows.push_back("So far you " + tally_ + ".");
        // Stands above the finished board, at the same column. Before the first finished game the
        // row is blank but still there, so the layout does not shift.
        rows.push_back(finished_ ? beside("", FinishedColumn, finishedTitle_) : "");
        const std::vector<std::string> board = screenBoard(board_, colour_);
        std::vector<std::string> finished;
        if (finished_) {
            finished = screenBoard(*finished_, colour_);
        }
        for (std::size_t i = 0; i < board.size(); ++i) {
            rows.push_back(
                beside(board[i], FinishedColumn, i < finished.size() ? finished[i] : ""));
        }
        rows.emplace_back();
        // Eleven rows stand below the heading, so a heading of three lines leaves 23 - 14 = 9 for
        // messages. The subtraction is unsigned: the rows so far may number at most 23, or the
        // room would wrap to a huge number.
        const std::size_t room = ScreenRows - 1 - rows.size();
        const std::size_t shown = std::min(room, messages_.size());
        for (std::size_t i = messages_.size() - shown; i < messages_.size(); ++i) {
            rows.push_back(messages_[i]);
        }
        // Fills up to 23 rows, each with its line end, which puts the prompt on row 24.
        rows.resize(ScreenRows - 1);
        // Moves the cursor to the top left and clears the screen; the new drawing follows in the
        // same write.
        std::string text = "\x1b[H\x1b[2J";
        for (const std::string& row : rows) {
            text += row + "\n";
        }
        environment_.out << text << prompt << std::flush;
    }

    const cli::Environment& environment_;
    const cli::Interrupts& interrupts_;
    bool colour_;
    std::string heading_;
    std::string game_;
    std::string tally_ = "won 0, drew 0 and lost 0 of 0 games";
    Board board_ = EmptyBoard;
    std::optional<Board> finished_;
    std::string finishedTitle_;
    std::deque<std::string> messages_;
};

}  // namespace

// The view keeps references to `environment` and `interrupts`, so both have to outlive the
// session. `games` are those of the record, and new games are added after them.
PlaySession::PlaySession(const cli::Environment& environment, Learner& learner,
                         PlaySettings settings, const cli::Interrupts& interrupts,
                         std::vector<PlayedGame> games)
    : environment_(environment), learner_(learner), settings_(settings), games_(std::move(games)) {
    if (settings_.screen) {
        view_ = std::make_unique<ScreenView>(environment, interrupts, settings_.colour);
    } else {
        view_ = std::make_unique<LineView>(environment, interrupts);
    }
}

// Defined here, where View is complete, because deleting the view needs the full type.
PlaySession::~PlaySession() = default;

void PlaySession::run() {
    std::string heading = explain::learnerHeading(settings_.second, settings_.blocks, learner_);
    if (!games_.empty()) {
        heading += wrap("It has played the " + countOf(games_.size(), "game") + " of the record" +
                        (settings_.learn ? " and learned from those you finished." : "."));
    }
    if (settings_.learn) {
        heading += "It learns from every game you finish.\n";
    }
    view_->begin(heading);
    // After a record of 3 games the first new one is game 4. playGame does the work and says
    // whether to go on, so the body is empty.
    for (int number = static_cast<int>(games_.size()) + 1; playGame(number); ++number) {
    }
    view_->end(tally_);
}

bool PlaySession::playGame(int number) {
    PlayedGame game{.personOpened = personOpens(settings_.first, number), .moves = {}, .end = {}};
    lastWhy_.clear();
    view_->gameBegins(number, game.personOpened);
    while (judge(boardAfter(game)) == ResultOpen) {
        if (!personToMove(game)) {
            learnersMove(game);
            continue;
        }
        switch (personsTurn(game)) {
            case Turn::Moved:
                break;
            case Turn::Ended:
                // A game broken off this way goes into neither games_ nor the tally.
                return false;
            case Turn::Abandoned:
                game.end = PlayedGame::End::Abandoned;
                // An abandoned game is kept as well, so that the games in the list stay in step
                // with their numbers.
                games_.push_back(game);
                ++tally_.abandoned;
                view_->say(
                    format("Game %d abandoned: it counts as neither won nor lost.\n", number));
                return static_cast<bool>(environment_.out);
        }
    }
    const Board end = boardAfter(game);
    // The loop ends only on a board that is no longer open, so endOf has a value here.
    game.end = *endOf(end);
    switch (game.end) {
        case PlayedGame::End::Won:
            ++tally_.won;
            break;
        case PlayedGame::End::Lost:
            ++tally_.lost;
            break;
        default:
            ++tally_.drawn;
    }
    // Listed and counted before it is shown, as the view prints the tally. Learning and the check
    // against perfect play come after the result.
    games_.push_back(game);
    view_->gameEnded(number, end, endText(game.end), tally_);
    gameEnded(game);
    return static_cast<bool>(environment_.out);
}

// Asks until there is a move, a wish to leave or an abandoned game. Other commands and mistakes
// are answered and the person is asked again; of these, undo alone changes the moves.
PlaySession::Turn PlaySession::personsTurn(PlayedGame& game) {
    view_->board(boardAfter(game));
    for (;;) {
        const std::optional<cli::InputLine> read = view_->ask();
        if (!read) {
            return Turn::Ended;
        }
        const std::string& line = read->text;
        const Board board = boardAfter(game);
        // Tested first, because the text kept is only the start of the line and might read as a
        // cell.
        if (read->tooLong) {
            view_->say(
                format("A line longer than %zu bytes is not a cell: give a1 to c3, or 1 to "
                       "9.\n",
                       LongestLine));
        } else if (const std::optional<TableCell> cell = explain::parseCell(line)) {
            if (markAt(board, *cell) == MarkEmpty) {
                game.moves.push_back(*cell);
                return Turn::Moved;
            }
            view_->say(cellName(*cell) + " is taken.\n");
        } else if (isWord(line, {"q"})) {
            return Turn::Ended;
        } else if (isWord(line, {"help", "?"})) {
            view_->say(CommandsHelp);
        } else if (isWord(line, {"hint"})) {
            view_->say(hintText(board));
        } else if (isWord(line, {"why"})) {
            view_->say(lastWhy_.empty() ? "The learner has not moved in this game yet.\n"
                                        : lastWhy_);
        } else if (isWord(line, {"undo"})) {
            // On the person's turn, 4 moves opened by the person hold (4 + 1) / 2 = 2 of theirs,
            // and 3 opened by the learner hold 3 / 2 = 1. The learner's opening move alone gives
            // 0, so it cannot be taken back.
            const std::size_t personsMoves = (game.moves.size() + (game.personOpened ? 1 : 0)) / 2;
            if (personsMoves == 0) {
                view_->say(game.personOpened
                               ? "Nothing to take back: you have not moved in this game.\n"
                               : "Nothing to take back: the learner opened, and you have not "
                                 "moved since.\n");
                continue;
            }
            // On the person's turn the last move is the learner's and the one before it theirs,
            // and a count above 0 means that both exist. Dropping the two together leaves the
            // person to move.
            const TableCell answer = game.moves.back();
            game.moves.pop_back();
            const TableCell yours = game.moves.back();
            game.moves.pop_back();
            view_->say("Taken back: your " + cellName(yours) + " and the learner's " +
                       cellName(answer) + ".\n");
            // The scores of the learner's move before, if it made one.
            const auto moves = learnersMoves(game);
            lastWhy_ = moves.empty() ? std::string() : whyText(moves.back().first);
            view_->board(boardAfter(game));
        } else if (isWord(line, {"new"})) {
            return Turn::Abandoned;
        } else {
            view_->say(cli::quoted(line) +
                       " is not a cell: give a1 to c3, 1 to 9, help, hint, why, undo, new "
                       "or q.\n");
        }
    }
}

// Works the scores out again after an undo. The learner does not change within a game, so they are
// those that it moved by.
std::string PlaySession::whyText(const Board& board) {
    const explain::Choice choice = explain::choiceOn(board, learner_.pool, learner_.cellTables);
    return scoresText(board, choice,
                      explain::decisionOf(choice, learner_.cellTables, learner_.pool));
}

// Expects an open game with the learner to move. `board` is taken before the move is added, so the
// scores are of the position it faced.
void PlaySession::learnersMove(PlayedGame& game) {
    const Board board = boardAfter(game);
    const explain::Choice choice = explain::choiceOn(board, learner_.pool, learner_.cellTables);
    const explain::Decision decision =
        explain::decisionOf(choice, learner_.cellTables, learner_.pool);
    game.moves.push_back(choice.taken);
    std::string told = "The learner takes " + cellName(choice.taken) + " (score " +
                       explain::scoreText(choice.takenCell().score);
    told += decision.runnerUp ? "; next best " + cellName(decision.runnerUp->cell) + ", " +
                                    explain::scoreText(decision.runnerUp->score) + ")."
                              : ", the only cell left).";
    view_->say(told + "\n");
    lastWhy_ = scoresText(board, choice, decision);
}

void PlaySession::gameEnded(const PlayedGame& game) {
    if (settings_.learn) {
        learnFrom(learner_, game);
    }
    // Every move of the learner's that perfect play says was worse than another cell.
    std::vector<std::string> thrown;
    std::string command;
    for (const auto& [position, cell] : learnersMoves(game)) {
        // Starts from the lowest outcome. The comparisons here rest on loss, draw and win standing
        // in rising order.
        Outcome best = OutcomeLoss;
        for (int t = 0; t < CellCount; ++t) {
            if (markAt(position, TableCell(t)) == MarkEmpty) {
                best = std::max(best, perfectOutcome(position, toBoard(TableCell(t))));
            }
        }
        const Outcome taken = perfectOutcome(position, toBoard(cell));
        // A loss where each cell loses is no mistake, nor is a draw where no cell wins. Past this
        // test `best` is a win or a draw, which is why the text below names just these two.
        if (taken >= best) {
            continue;
        }
        thrown.push_back("its " + cellName(cell) + " on " + explain::positionText(position) +
                         " threw " + (best == OutcomeWin ? "a win" : "a draw") + " away");
        // Only the first such move gets a command. With second 7 and blocks 100 it begins
        // "tictactoe-lab explain 7 --blocks 100 --board", unless 100 is RunTestBlocks, when the
        // blocks are left out.
        if (command.empty()) {
            command =
                format("tictactoe-lab explain %u", settings_.second) +
                (settings_.blocks == RunTestBlocks ? std::string()
                                                   : format(" --blocks %d", settings_.blocks)) +
                " --board " + explain::positionText(position);
        }
    }
    if (thrown.empty()) {
        return;
    }
    std::string text = "Against perfect play, ";
    for (std::size_t i = 0; i < thrown.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == thrown.size() ? " and " : ", ") + thrown[i];
    }
    // A learner that has learned from the session is no longer the one that explain trains.
    text += settings_.learn ? "." : "; " + command + " shows why.";
    view_->say(wrap(text));
}

}  // namespace ttt::lab
