#include "lab/play_terminal.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <sstream>

#include "cli/format.h"
#include "cli/line_input.h"
#include "explain/learner_text.h"
#include "explain/notation.h"
#include "play/session_text.h"

namespace ttt::lab {

using cli::format;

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

bool isWord(const std::string& line, std::initializer_list<std::string_view> words) {
    std::string lower(cli::trimmed(line));
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(words.begin(), words.end(), lower) != words.end();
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
            const int k = toBoard(t).index;
            const bool inLine = won && std::find(won->begin(), won->end(), k) != won->end();
            std::string cell = std::string(inLine ? "*" : " ") +
                               std::string(MarkGlyphs[markAt(board, t)]) + (inLine ? "*" : " ");
            if (inLine && colour) {
                cell = "\x1b[1;30;48;5;215m" + cell + "\x1b[0m";
            }
            line += (column > 0 ? "|" : "") + cell;
        }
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
            i = line.find('m', i);
        } else {
            ++shown;
        }
    }
    return line + std::string(column > shown ? column - shown : 1, ' ') + right;
}

// Reads the person's line while Ctrl-C ends the wait: none then, as at the end of input.
std::optional<cli::InputLine> readPersonsLine(const cli::Environment& environment,
                                              const cli::Interrupts& interrupts) {
    if (interrupts.interrupted()) {
        return std::nullopt;
    }
    const cli::Interrupts::Unrestarted unrestarted(interrupts);
    std::optional<cli::InputLine> read = cli::readLine(environment.in, LongestLine);
    return interrupts.interrupted() ? std::nullopt : read;
}

// How a session shows itself: line by line, or one screen redrawn in place.
class View {
public:
    virtual ~View() = default;
    virtual void begin(const std::string& heading) = 0;
    virtual void gameBegins(int number, bool personOpens) = 0;
    // The board, with the person to move.
    virtual void board(const Board& board) = 0;
    // The person's next line, none at the end of the input.
    virtual std::optional<cli::InputLine> ask() = 0;
    // Lines to show, each with its line end.
    virtual void say(const std::string& text) = 0;
    virtual void gameEnded(int number, const Board& board, const std::string& result,
                           const play::Tally& tally) = 0;
    virtual void end(const play::Tally& tally) = 0;
};

// The session line by line, as a transcript: what a pipe of moves reads back.
class LineView final : public View {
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
                   const play::Tally& tally) override {
        out_ << "\n"
             << explain::namedBoard(board, "  ") << result << " So far you " << tally.text()
             << ".\n";
    }
    void end(const play::Tally& tally) override { out_ << "\nYou " << tally.text() << ".\n"; }

private:
    const cli::Environment& environment_;
    const cli::Interrupts& interrupts_;
    std::ostream& out_;
};

// The session on one screen of 80 x 24, redrawn in place before every prompt: the heading,
// the game and the tally, the board with the last finished game beside it, the last
// messages and the prompt.
class ScreenView final : public View {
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
    void board(const Board& board) override { board_ = board; }
    std::optional<cli::InputLine> ask() override {
        for (;;) {
            draw("Your move (a1 to c3, 1 to 9, help, or q to quit): ");
            std::optional<cli::InputLine> read =
                environment_.out ? readPersonsLine(environment_, interrupts_) : std::nullopt;
            // Brought back by fg, the session draws its screen again at once and waits on.
            if (!read && resumes_.resumed() && !interrupts_.interrupted()) {
                environment_.in.clear();
                continue;
            }
            return read;
        }
    }
    void say(const std::string& text) override {
        // Every message keeps within the screen's width, so that the screen keeps its rows.
        std::vector<std::string> message;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream wrapped(line.size() > cli::LineWidth ? cli::wrap(line) : line);
            for (std::string part; std::getline(wrapped, part);) {
                message.push_back(part.substr(0, cli::LineWidth));
            }
        }
        if (message.empty()) {
            return;
        }
        messages_.push_back(std::move(message));
        while (messages_.size() > MessagesKept) {
            messages_.pop_front();
        }
    }
    void gameEnded(int number, const Board& board, const std::string& result,
                   const play::Tally& tally) override {
        finished_ = board;
        finishedTitle_ = format("Game %d: ", number) + result;
        tally_ = tally.text();
        board_ = EmptyBoard;
        say(finishedTitle_ + "\n");
    }
    void end(const play::Tally& tally) override {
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
        // The latest messages that fit, each whole, so that a table keeps its heads; of a
        // message longer than the room, its end.
        const std::size_t room = ScreenRows - 1 - rows.size();
        std::size_t first = messages_.size();
        std::size_t used = 0;
        while (first > 0 && used + messages_[first - 1].size() <= room) {
            used += messages_[--first].size();
        }
        if (first == messages_.size() && first > 0) {
            const std::vector<std::string>& latest = messages_.back();
            rows.insert(rows.end(), latest.end() - static_cast<std::ptrdiff_t>(room), latest.end());
        }
        for (std::size_t m = first; m < messages_.size(); ++m) {
            rows.insert(rows.end(), messages_[m].begin(), messages_[m].end());
        }
        rows.resize(ScreenRows - 1);
        std::string text = "\x1b[H\x1b[2J";
        for (const std::string& row : rows) {
            text += row + "\n";
        }
        environment_.out << text << prompt << std::flush;
    }

    const cli::Environment& environment_;
    const cli::Interrupts& interrupts_;
    cli::ResumeWatch resumes_;
    bool colour_;
    std::string heading_;
    std::string game_;
    std::string tally_ = "won 0, drew 0 and lost 0 of 0 games";
    Board board_ = EmptyBoard;
    std::optional<Board> finished_;
    std::string finishedTitle_;
    // The messages said, each its lines; the latest few.
    static constexpr std::size_t MessagesKept = 40;
    std::deque<std::vector<std::string>> messages_;
};

// Shows what a command did, and tells `ended` of each game that ended.
void show(View& view, const play::Reply& reply, const play::SessionSettings& settings,
          const std::function<void()>& ended) {
    for (const play::Event& event : reply.events) {
        if (const auto* begun = std::get_if<play::GameBegun>(&event)) {
            view.gameBegins(begun->number, begun->personOpens);
        } else if (const auto* over = std::get_if<play::GameEnded>(&event)) {
            view.gameEnded(over->number, over->game.board(), play::endText(over->game),
                           over->tally);
            view.say(play::thrownText(*over, settings));
            ended();
        } else {
            view.say(play::messageText(event, settings));
            if (std::holds_alternative<play::GameAbandoned>(event)) {
                ended();
            }
        }
    }
}

}  // namespace

void playOnTerminal(play::Session& session, const cli::Environment& environment,
                    const cli::Interrupts& interrupts, TerminalLook look,
                    const std::function<void()>& ended) {
    std::unique_ptr<View> view;
    if (look.screen) {
        view = std::make_unique<ScreenView>(environment, interrupts, look.colour);
    } else {
        view = std::make_unique<LineView>(environment, interrupts);
    }
    const play::SessionSettings& settings = session.settings();
    view->begin(play::sessionHeading(session));
    play::Reply reply = session.start();
    show(*view, reply, settings, ended);
    bool turnBegins = reply.turnBegins;
    while (environment.out && !session.full()) {
        if (turnBegins) {
            view->board(session.game().board());
        }
        const std::optional<cli::InputLine> read = view->ask();
        if (!read) {
            break;
        }
        const std::string& line = read->text;
        if (read->tooLong) {
            reply = {};
            view->say(
                format("A line longer than %zu bytes is not a cell: give a1 to c3, or 1 to "
                       "9.\n",
                       LongestLine));
        } else if (const std::optional<TableCell> cell = explain::parseCell(line)) {
            reply = session.play(*cell);
        } else if (isWord(line, {"q"})) {
            break;
        } else if (isWord(line, {"help", "?"})) {
            reply = {};
            view->say(CommandsHelp);
        } else if (isWord(line, {"hint"})) {
            reply = session.hint();
        } else if (isWord(line, {"why"})) {
            reply = session.why();
        } else if (isWord(line, {"undo"})) {
            reply = session.undo();
        } else if (isWord(line, {"new"})) {
            reply = session.abandon();
        } else {
            // A long line is shown by its beginning.
            constexpr std::size_t Shown = 40;
            const std::string shown = cli::printable(line);
            reply = {};
            view->say("'" + (shown.size() > Shown ? shown.substr(0, Shown) + "..." : shown) +
                      "' is not a cell: give a1 to c3, 1 to 9, help, hint, why, undo, new "
                      "or q.\n");
        }
        show(*view, reply, settings, ended);
        turnBegins = reply.turnBegins;
    }
    view->end(session.tally());
}

}  // namespace ttt::lab
