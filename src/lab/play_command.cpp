#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "cli/colour.h"
#include "cli/format.h"
#include "cli/interrupt.h"
#include "cli/output_file.h"
#include "driver/program.h"
#include "explain/explanation.h"
#include "lab/lab.h"
#include "lab/learner_options.h"
#include "lab/play_record.h"
#include "lab/play_session.h"

namespace ttt::lab {

using cli::Command;
using cli::CommandHelp;
using cli::CommandLine;
using cli::countOf;
using cli::Environment;
using cli::fieldOf;
using cli::format;
using cli::OutputTarget;
using cli::parseAndRun;
using cli::quoted;
using cli::UsageError;
using explain::trainedLearner;

namespace {

struct PlayOptions {
    std::uint32_t second = 0;
    std::uint32_t blocks = RunTestBlocks;
    std::optional<std::string> first;
    bool learn = false;
    bool plain = false;
    std::optional<std::string> recordPath;
    std::optional<std::string> loadPath;
    std::optional<std::string> colour;
    std::optional<std::string> opponent;
    std::uint32_t attempts = GenerationAttempts;
    std::uint32_t interval = TestInterval;
};

constexpr std::array<std::string_view, 3> OpenerWords{"you", "learner", "alternate"};

const CommandLine<PlayOptions> Line{
    "play",
    {
        learnersSecond<PlayOptions>(),
        learnersBlocks<PlayOptions>(),
        learnersOpponent<PlayOptions>(),
        learnersAttempts<PlayOptions>(),
        learnersInterval<PlayOptions>(),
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
                 "those of --load"},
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
    }};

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
        "Ctrl-C or the end of the input ends the session with its tally. Moves may come "
        "from a pipe, one a line.",
    .examples = {"tictactoe-lab play 1767225619",
                 "tictactoe-lab play 1767225619 --learn --record taught.txt",
                 "printf 'b2\\na1\\n' | tictactoe-lab play 7"},
};

Opener openerOf(const std::optional<std::string>& word) {
    if (word == "you") {
        return Opener::You;
    }
    return word == "learner" ? Opener::Learner : Opener::Alternate;
}

// The record of --load, read and checked against this learner. Throws UsageError or
// FileError.
std::vector<PlayedGame> loadedGames(const std::string& path, const RecordedLearner& learner) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw cli::FileError("cannot read " + quoted(path) + ": " + std::strerror(errno));
    }
    // A record holds a few lines a game; a file far larger is not one.
    constexpr std::size_t LargestRecord = 1 << 24;
    std::string text(LargestRecord + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > LargestRecord) {
        throw UsageError("play", "--load " + quoted(path) + " is larger than any record");
    }
    Record record;
    try {
        record = readRecord(text, cli::printable(path));
    } catch (const RecordFault& fault) {
        throw UsageError("play", fault.what());
    }
    const RecordedLearner& was = record.learner;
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
    if (was.learning != learner.learning) {
        throw UsageError("play", "--load " + quoted(path) +
                                     (was.learning ? " was played with --learn; give it here too"
                                                   : " was played without --learn; leave it out"));
    }
    return record.games;
}

int play(std::span<const std::string_view> args, const Environment& environment) {
    return parseAndRun(Line, Help, args, environment, [&](const PlayOptions& options) {
        const auto blocks = static_cast<std::int32_t>(options.blocks);
        const RecordedLearner recorded{.second = options.second,
                                       .blocks = blocks,
                                       .learning = options.learn,
                                       .settings = settingsOf(options, "play")};
        std::optional<OutputTarget> target;
        if (options.recordPath) {
            target = OutputTarget::resolve(*options.recordPath);
            if (target->kind() == OutputTarget::Kind::StandardOutput) {
                throw UsageError("play",
                                 "--record needs a file: standard output holds the "
                                 "session");
            }
            cli::refuseStandardOutputAgain("play", "--record", *target, environment.outDescriptor);
        }
        const std::vector<PlayedGame> loaded =
            options.loadPath ? loadedGames(*options.loadPath, recorded) : std::vector<PlayedGame>{};
        // From here Ctrl-C ends the session with its tally, even before the first prompt.
        std::atomic<bool> stop = false;
        const cli::Interrupts interrupts(stop);
        const std::unique_ptr<Learner> learner =
            trainedLearner(options.second, blocks, recorded.settings);
        for (std::size_t g = 0; g < loaded.size(); ++g) {
            if (const auto fault = replayGame(*learner, loaded[g], options.learn)) {
                throw UsageError(
                    "play",
                    format("--load %s, game %zu: ", quoted(*options.loadPath).c_str(), g + 1) +
                        *fault);
            }
        }
        const bool screen = !options.plain && environment.inputIsTerminal &&
                            environment.outputIsTerminal && environment.terminalColumns >= 80 &&
                            environment.terminalRows >= 24;
        const PlaySettings settings{
            .second = options.second,
            .blocks = blocks,
            .first = openerOf(options.first),
            .learn = options.learn,
            .screen = screen,
            .colour = screen && cli::coloursOutput(options.colour, environment)};
        PlaySession session(environment, *learner, settings, interrupts, loaded);
        session.run();
        if (target) {
            cli::CommandFile record(*target, environment.out, nullptr);
            record.write(recordText(recorded, session.games()));
            record.commit();
        }
        cli::finishOutput(environment.out);
        return 0;
    });
}

}  // namespace

const Command PlayCommand{
    .name = "play",
    .summary = "play against a trained learner",
    .run = play,
    .document = [] { return cli::CommandDoc{.table = Line.table(), .help = Help}; },
};

}  // namespace ttt::lab
