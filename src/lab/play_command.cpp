/*
 * Defines the play command: its option table, its help and playSession, which does the work. The
 * options arrive parsed in PlayOptions; playSession settles the record's target and reads the
 * record to load before the costly training, so that a bad path or a mismatched record fails
 * early. It then trains the learner, replays the loaded games on it and hands that same learner to
 * the session. keepRecord writes the games while the session goes on or once after it, depending
 * on the kind of target.
 */
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "cli/colour.h"
#include "cli/command.h"
#include "cli/command_file.h"
#include "cli/format.h"
#include "cli/interrupt.h"
#include "cli/output_file.h"
#include "driver/program.h"
#include "driver/training.h"
#include "explain/learner_options.h"
#include "lab/lab.h"
#include "lab/play_terminal.h"
#include "play/record.h"
#include "play/session.h"

namespace ttt::lab {

using cli::CommandHelp;
using cli::CommandLine;
using cli::countOf;
using cli::Environment;
using cli::fieldOf;
using cli::format;
using cli::OutputTarget;
using cli::quoted;
using cli::UsageError;

namespace {

// The defaults hold for options that are not given. An empty optional keeps "not given" apart from
// any text the user could type.
struct PlayOptions {
    std::uint32_t second = 0;
    std::uint32_t blocks = RunTestBlocks;
    TrainingSettings settings;
    std::optional<std::string> first;
    bool learn = false;
    bool plain = false;
    std::optional<std::string> recordPath;
    std::optional<std::string> loadPath;
    std::optional<std::string> colour;
};

// openerOf tests for these same words. A word added here alone would be taken there as alternate.
constexpr std::array<std::string_view, 3> OpenerWords{"you", "learner", "alternate"};

// Each entry ties an option to a member of PlayOptions through fieldOf, so a new option needs both
// a member and an entry. The two switches, --learn and --plain, have an empty value name and a
// bool behind them.
const CommandLine<PlayOptions> Line{
    "play",
    explain::withSettings<PlayOptions>(
        {explain::learnersSecond<PlayOptions>(), explain::learnersBlocks<PlayOptions>()},
        {
            {.name = "--first",
             .valueName = "WHO",
             .field = fieldOf<&PlayOptions::first>(),
             .help = "who opens each game: you, learner, or alternate, you the odd games and "
                     "the learner the even ones, as in a test block (default alternate)",
             .words = OpenerWords},
            {.name = "--learn",
             .valueName = {},
             .field = fieldOf<&PlayOptions::learn>(),
             .help = "let the learner learn from every game you finish, as it learns in "
                     "training: -1 when it lost, +1 otherwise"},
            {.name = "--record",
             .valueName = "FILE",
             .field = fieldOf<&PlayOptions::recordPath>(),
             .help = "write the session's games into FILE as text, one game a line, after "
                     "those of --load; a file keeps each game as it ends"},
            {.name = "--load",
             .valueName = "FILE",
             .field = fieldOf<&PlayOptions::loadPath>(),
             .help = "play the games of a record first, silently, and learn from them with "
                     "--learn: a taught learner rebuilt"},
            {.name = "--plain",
             .valueName = {},
             .field = fieldOf<&PlayOptions::plain>(),
             .help = "on a terminal too, show the session line by line instead of on one screen"},
            {.name = "--color",
             .valueName = "WHEN",
             .field = fieldOf<&PlayOptions::colour>(),
             .help = "mark the winning line in colour on the screen: auto (unless NO_COLOR is "
                     "set), always or never (default auto)",
             .words = cli::ColourWords},
        })};

// The 80 x 24 in the description repeats the numbers that playSession tests, so the two must
// change together. The doubled backslashes in the last example print as \n, for the shell's printf
// to interpret.
const CommandHelp Help{
    .description =
        "Trains the learner of SECOND as tictactoe-learner does when started in that second, "
        "for B test blocks, and lets you play the teacher's side, C, against it (A). The "
        "learner plays its greedy move, and learns nothing more unless --learn is given. "
        "When standard input and output are a terminal of at least 80 x 24, the session "
        "keeps one screen, redrawn in place; otherwise it goes line by line.",
    .notes =
        "Give each move on a line of its own, as a cell name, a1 to c3 (a, b, c from the "
        "left, 1, 2, 3 from the top), or as a digit 1 to 9 counted row by row from the top "
        "left. At the prompt, help lists the commands, hint gives each empty cell's outcome "
        "for you under perfect play, why shows the learner's scores for its last move, undo "
        "takes back your last move and the learner's answer, and new abandons the game. q, "
        "Ctrl-C, the end of the input, or SIGTERM or SIGHUP (a terminal closed) ends the "
        "session with its tally and its record. Moves may come from a pipe, one a line.",
    .examples = {"tictactoe-lab play 1767225619",
                 "tictactoe-lab play 1767225619 --learn --record taught.txt",
                 "printf 'b2\\na1\\n' | tictactoe-lab play 7"},
};

// An empty optional equals no word, so a missing --first passes both comparisons and becomes
// Alternate, the default that the help promises.
play::Opener openerOf(const std::optional<std::string>& word) {
    if (word == "you") {
        return play::Opener::Person;
    }
    return word == "learner" ? play::Opener::Learner : play::Opener::Alternate;
}

// The record of --load, read and checked against this learner. Throws UsageError or
// FileError.
std::vector<Game> loadedGames(const std::string& path, const play::RecordedLearner& learner) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw cli::FileError("cannot read " + quoted(path) + ": " + std::strerror(errno));
    }
    // One byte more than the limit is asked for, so an oversized file shows itself without being
    // read whole. A file of exactly LargestRecord bytes leaves the last byte unfilled and passes;
    // one byte more fills the buffer and is refused.
    std::string text(play::LargestRecord + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A shorter file ends the read early, which is the usual case; gcount says how many bytes
    // came, and the zeros behind them are cut off.
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > play::LargestRecord) {
        throw cli::FileError("--load " + quoted(path) + " is larger than any record");
    }
    play::Record record;
    try {
        record = play::readRecord(text, cli::printable(path));
    } catch (const play::RecordFault& fault) {
        // The fault becomes a FileError with its text unchanged, so a record that cannot be parsed
        // is reported like a file that cannot be opened.
        throw cli::FileError(fault.what());
    }
    const play::RecordedLearner& was = record.learner;
    // Second, blocks and settings are what trainedLearner is given, so a difference in one of them
    // means that the games were played against another learner. The first difference found is the
    // one reported.
    if (was.second != learner.second || was.blocks != learner.blocks) {
        throw UsageError(
            "play", format("--load %s is of second %u after %s", quoted(path).c_str(), was.second,
                           countOf(static_cast<std::uint64_t>(was.blocks), "test block").c_str()));
    }
    if (was.settings != learner.settings) {
        const std::string settings = settingsText(was.settings);
        throw UsageError("play", "--load " + quoted(path) + " was played against a learner " +
                                     (settings.empty() ? "of the program's settings"
                                                       : "trained with " + settings) +
                                     "; give the same settings here");
    }
    // Compared too, because the flag decides whether the learner changes from game to game, and
    // with that what it answers in later ones.
    if (was.learning != learner.learning) {
        throw UsageError("play", "--load " + quoted(path) +
                                     (was.learning ? " was played with --learn; give it here too"
                                                   : " was played without --learn; leave it out"));
    }
    // games is a member of a local, which a return would copy; the move hands the vector over
    // instead.
    return std::move(record.games);
}

int playSession(const PlayOptions& options, const Environment& environment) {
    const auto blocks = static_cast<std::int32_t>(options.blocks);
    const play::SessionSettings settings{.second = options.second,
                                         .blocks = blocks,
                                         .training = options.settings,
                                         .first = openerOf(options.first),
                                         .learn = options.learn};
    // Serves both as the measure for --load and as the head of the record written, so a record
    // made here loads again under the same options.
    const play::RecordedLearner recorded{.second = options.second,
                                         .blocks = blocks,
                                         .learning = options.learn,
                                         .settings = options.settings};
    std::optional<OutputTarget> target;
    if (options.recordPath) {
        // Resolved before the training, so that an unusable target is refused without the wait.
        target = OutputTarget::resolve(*options.recordPath);
        if (target->kind() == OutputTarget::Kind::StandardOutput) {
            throw UsageError("play", "--record needs a file: standard output holds the session");
        }
        cli::refuseStandardOutputAgain("play", "--record", *target, environment.outDescriptor);
    }
    std::vector<Game> loaded =
        options.loadPath ? loadedGames(*options.loadPath, recorded) : std::vector<Game>{};
    // From here Ctrl-C, SIGTERM and SIGHUP (a terminal closed) end the session with its
    // tally and its record, even before the first prompt.
    std::atomic<bool> stop = false;
    cli::Interrupts interrupts(stop, true);
    const std::unique_ptr<Learner> learner =
        trainedLearner(options.second, blocks, options.settings);
    // The games run in their recorded order on the one learner: with --learn each may change the
    // answers in the next. The first that does not fit ends the command, counted from 1 for the
    // user, so index 0 is reported as game 1.
    for (std::size_t g = 0; g < loaded.size(); ++g) {
        if (const auto fault = play::replayGame(*learner, loaded[g], options.learn)) {
            throw UsageError(
                "play",
                format("--load %s, game %zu: ", quoted(*options.loadPath).c_str(), g + 1) + *fault);
        }
    }
    // One condition unmet is enough for line by line: a terminal of 80 x 23 gets no screen.
    const bool screen = !options.plain && environment.inputIsTerminal &&
                        environment.outputIsTerminal && environment.terminalColumns >= 80 &&
                        environment.terminalRows >= 24;
    // Colour depends on the screen, so "--color always" changes nothing in a session that goes
    // line by line.
    const TerminalLook look{.screen = screen,
                            .colour = screen && cli::coloursOutput(options.colour, environment)};
    // loaded is moved from here and must not be read again; later code takes the games from
    // session.games().
    play::Session session(*learner, settings, std::move(loaded));
    // A file of its own keeps every game as it ends, replaced whole each time; a pipe or a
    // terminal takes the record once, at the end.
    const bool inPlace = target && target->kind() == OutputTarget::Kind::InPlace;
    bool kept = false;
    // Writes all the session's games each time, not just the newest. It needs a target, which both
    // callers test first. kept is set after commit(), so a write that throws does not count.
    const auto keepRecord = [&] {
        cli::CommandFile record(*target, environment.out, &interrupts);
        record.write(play::recordText(recorded, session.games()));
        record.commit();
        kept = true;
    };
    playOnTerminal(session, environment, interrupts, look, [&] {
        if (target && !inPlace) {
            keepRecord();
        }
    });
    // A target written in place gets its one record here. A file gets it here only if the callback
    // has not written one, so --record still leaves a file when no game was kept during the
    // session.
    if (target && (inPlace || !kept)) {
        try {
            keepRecord();
        } catch (const cli::OpenAbandoned&) {
            // Opening a named pipe for writing waits for a reader. A signal during that wait ends
            // it without a record, and the result then comes from the signal instead of being 0.
            environment.errors << cli::programName("play") << ": --record "
                               << quoted(target->path())
                               << " was not written: no reader came before the signal\n";
            return cli::exitBySignal(interrupts.stoppedBy());
        }
    }
    // Comes after the record, since keepRecord is given the same output stream.
    cli::finishOutput(environment.out);
    return 0;
}

}  // namespace

// The table, the help and the function are template arguments here, which is why they are named
// objects at namespace scope and not locals.
const Command PlayCommand =
    cli::commandOf<Line, Help, playSession>("play", "play against a trained learner");

}  // namespace ttt::lab
