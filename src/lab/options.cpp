/*
 * Turns the program's arguments into a Command variant, and builds the help and hint texts.
 * parseCommandLine picks the command from the first argument and gives the rest to parseStudy or
 * parseReplay, which walk them with an Arguments cursor: take() an argument, test it for "--",
 * then ask for its value. Problems leave through failWith as a UsageError that carries the help
 * topic, so a parser that returns has a command within its ranges. The limit on start seconds is
 * checked apart in lastStartSecond, because the default first second comes from the clock and is
 * known only when firstStartSecond is called.
 */
#include "lab/options.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace ttt::lab {

namespace {

std::string quoted(std::string_view text) {
    std::string quoted = "'";
    quoted += text;
    quoted += '\'';
    return quoted;
}

// The topic sets both the prefix of the message and the help that the error points to: Replay
// gives "tictactoe-lab replay: ...". As the function never returns, callers need no return after
// it.
[[noreturn]] void failWith(HelpTopic topic, const std::string& message) {
    throw UsageError(topic, commandName(topic) + ": " + message);
}

// `text` as a whole number from min to max; `name` is what the user gave it as.
std::uint64_t wholeNumber(HelpTopic topic, std::string_view name, std::string_view text,
                          std::uint64_t min, std::uint64_t max) {
    // The sign is split off so that "-5" is reported as out of range and not as no number at all.
    // "-0" counts as 0 and passes where min is 0.
    const bool negative = text.starts_with('-');
    const std::string_view digits = negative ? text.substr(1) : text;
    // std::all_of is true for an empty range, so "" and "-" need the separate test. Signs such as
    // "+5", spaces, "5.0" and "0x10" are refused here.
    const bool whole = !digits.empty() && std::all_of(digits.begin(), digits.end(),
                                                      [](char c) { return c >= '0' && c <= '9'; });
    if (!whole) {
        failWith(topic, quoted(name) + " must be a whole number, not " + quoted(text));
    }
    std::uint64_t number = 0;
    // Digits beyond 64 bits make from_chars report an error and leave number at 0. Without the
    // test of ec such a text would pass as 0 wherever min is 0.
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (result.ec != std::errc{} || (negative && number != 0) || number < min || number > max) {
        failWith(topic, quoted(name) + " must be from " + std::to_string(min) + " to " +
                            std::to_string(max) + ", not " + quoted(text));
    }
    return number;
}

// The arguments of one command, read option by option.
class Arguments {
public:
    // Only views are kept, here and in seen_, so the caller's arguments must outlive this object.
    Arguments(HelpTopic topic, std::span<const std::string_view> args)
        : topic_(topic), args_(args) {}

    bool done() const { return next_ >= args_.size(); }

    // The next argument; an option "--name=value" comes apart here.
    std::string_view take() {
        // Requires that done() is false; the index is not checked here.
        std::string_view arg = args_[next_++];
        // Cleared for each argument, or the value of an earlier "--runs=5" would be taken for that
        // of the next option.
        hasAttachedValue_ = false;
        if (arg.starts_with("--") && !optionsEnded_) {
            // The first "=" splits, so "--csv=a=b" gives the option "--csv" and the value "a=b".
            // Arguments with a single dash stay whole: "-h=1" is not read as "-h".
            if (const auto equals = arg.find('='); equals != std::string_view::npos) {
                attachedValue_ = arg.substr(equals + 1);
                hasAttachedValue_ = true;
                arg = arg.substr(0, equals);
            }
        }
        return arg;
    }

    // "--" ends the options: what follows is taken as it stands.
    bool endOptions(std::string_view arg) {
        // Just the first "--" is consumed; a second one is an ordinary argument.
        if (arg == "--" && !optionsEnded_) {
            optionsEnded_ = true;
            return true;
        }
        return false;
    }
    bool optionsEnded() const { return optionsEnded_; }

    // The value of the option just taken: behind its "=", or the next argument unless
    // that is an option itself.
    std::string_view value(std::string_view option) {
        // An attached value wins and leaves the next argument alone. It may begin with "--", as in
        // "--csv=--x", which the separate form refuses.
        if (hasAttachedValue_) {
            if (attachedValue_.empty()) {
                fail("option " + quoted(option) + " needs a value");
            }
            return attachedValue_;
        }
        // A single dash is allowed, so "--runs -5" reaches the range check and gets its more exact
        // message.
        if (done() || args_[next_].starts_with("--")) {
            fail("option " + quoted(option) + " needs a value");
        }
        // Stepping past the value keeps the parser's loop from meeting it as an argument of its
        // own.
        return args_[next_++];
    }

    // An option without a value must not be given one.
    void noValue(std::string_view option) {
        if (hasAttachedValue_) {
            fail("option " + quoted(option) + " takes no value");
        }
    }

    // Refuses an option given a second time.
    void once(std::string_view option) {
        // take() has already cut off the value, so "--runs=5 --runs 6" is caught as well.
        if (std::find(seen_.begin(), seen_.end(), option) != seen_.end()) {
            fail("option " + quoted(option) + " is given twice");
        }
        seen_.emplace_back(option);
    }

    // A whole number from min to max, as the value of `option`.
    std::uint64_t number(std::string_view option, std::uint64_t min, std::uint64_t max) {
        return wholeNumber(topic_, option, value(option), min, max);
    }

    [[noreturn]] void fail(const std::string& message) const { failWith(topic_, message); }

private:
    HelpTopic topic_;
    std::span<const std::string_view> args_;
    // Index of the first argument not yet taken; both take() and value() advance it.
    std::size_t next_ = 0;
    std::string_view attachedValue_;  // what followed "=" in the option just taken
    // Tells "--csv=" from "--csv": attachedValue_ keeps its old content and means something just
    // while this is true.
    bool hasAttachedValue_ = false;
    bool optionsEnded_ = false;
    std::vector<std::string_view> seen_;
};

bool isHelp(std::string_view arg) {
    return arg == "--help" || arg == "-h";
}

// Builds the options from their defaults and lets the first problem end the reading. Checks that
// concern two options together wait until after the loop, so the order of the options does not
// matter to them.
Command parseStudy(std::span<const std::string_view> args) {
    Arguments arguments(HelpTopic::Study, args);
    StudyOptions options;
    while (!arguments.done()) {
        const std::string_view arg = arguments.take();
        if (arguments.endOptions(arg)) {
            continue;
        }
        // A study takes no plain arguments, so whatever follows "--" is refused too.
        if (arguments.optionsEnded() || !arg.starts_with("-")) {
            arguments.fail("unexpected argument " + quoted(arg));
        }
        // Help returns at once: "--help --runs 0" shows it, while "--runs 0 --help" fails on the 0
        // first. Standing before once(), it is not recorded as seen.
        if (isHelp(arg)) {
            arguments.noValue(arg);
            return ShowHelp{HelpTopic::Study};
        }
        arguments.once(arg);
        if (arg == "--runs") {
            // The casts here and below lose nothing, because number() has already held the value
            // to a limit that fits the field.
            options.runs = static_cast<std::uint32_t>(arguments.number(arg, 1, MaxRuns));
        } else if (arg == "--first") {
            options.first = static_cast<std::uint32_t>(arguments.number(arg, 0, LastSecond));
        } else if (arg == "--blocks") {
            options.blocks = static_cast<std::int32_t>(arguments.number(arg, 1, MaxBlocks));
        } else if (arg == "--jobs") {
            options.jobs = static_cast<unsigned>(arguments.number(arg, 1, MaxJobs));
        } else if (arg == "--csv") {
            options.csvPath = std::string(arguments.value(arg));
        } else if (arg == "--svg") {
            options.svgPath = std::string(arguments.value(arg));
        } else {
            arguments.fail("unknown option " + quoted(arg));
        }
    }
    // Called for its exception alone; the result is dropped. Without --first the sum depends on
    // the clock, and firstStartSecond makes the same check later.
    if (options.first) {
        lastStartSecond(*options.first, options.runs);
    }
    // The paths are compared as the text the user typed.
    if (options.csvPath && options.svgPath && *options.csvPath == *options.svgPath) {
        arguments.fail("'--csv' and '--svg' name the same file " + quoted(*options.csvPath));
    }
    return options;
}

Command parseReplay(std::span<const std::string_view> args) {
    Arguments arguments(HelpTopic::Replay, args);
    ReplayOptions options;
    // A flag of its own, since 0 is a valid start second and cannot stand for "not given".
    bool haveSecond = false;
    while (!arguments.done()) {
        const std::string_view arg = arguments.take();
        if (arguments.endOptions(arg)) {
            continue;
        }
        // Each option test asks optionsEnded() first, so that after "--" even "--pace" is read as
        // SECOND and refused as no whole number.
        if (!arguments.optionsEnded() && isHelp(arg)) {
            arguments.noValue(arg);
            return ShowHelp{HelpTopic::Replay};
        }
        if (!arguments.optionsEnded() && arg == "--pace") {
            arguments.once(arg);
            options.paceMs = static_cast<int>(arguments.number(arg, 0, MaxPaceMs));
        } else if (!arguments.optionsEnded() && arg.starts_with("--")) {
            arguments.fail("unknown option " + quoted(arg));
        } else if (haveSecond) {
            arguments.fail("unexpected argument " + quoted(arg) + ": SECOND is given already");
        } else {
            options.second = static_cast<std::uint32_t>(
                wholeNumber(HelpTopic::Replay, "SECOND", arg, 0, LastSecond));
            haveSecond = true;
        }
    }
    // Tested after the loop, as --pace may stand before or after SECOND.
    if (!haveSecond) {
        arguments.fail("the start second to replay is missing");
    }
    return options;
}

}  // namespace

Command parseCommandLine(std::span<const std::string_view> args) {
    if (args.empty()) {
        failWith(HelpTopic::General, "no command given");
    }
    const std::string_view command = args.front();
    // Valid because the empty case has already thrown.
    const auto rest = args.subspan(1);
    if (isHelp(command)) {
        // Help at this level stands alone: "--help study" is refused, while "study --help" goes to
        // parseStudy.
        if (!rest.empty()) {
            failWith(HelpTopic::General, "unexpected argument " + quoted(rest.front()));
        }
        return ShowHelp{HelpTopic::General};
    }
    if (command == "study") {
        return parseStudy(rest);
    }
    if (command == "replay") {
        return parseReplay(rest);
    }
    // Options belong behind their command, so "--runs 5 study" ends here with a message that says
    // so.
    if (command.starts_with("-")) {
        failWith(HelpTopic::General,
                 "unknown option " + quoted(command) + " (a command comes first)");
    }
    failWith(HelpTopic::General, "unknown command " + quoted(command));
}

std::uint32_t lastStartSecond(std::uint32_t first, std::uint32_t runs) {
    // Summed in 64 bits, as 32 would wrap past the limit unseen. With first 4294967290, 6 runs end
    // at 4294967295 and pass; 7 end at 4294967296 and are refused. runs must be at least 1, which
    // the parser ensures, or the subtraction could itself wrap.
    const std::uint64_t last = std::uint64_t{first} + runs - 1;
    if (last > LastSecond) {
        failWith(HelpTopic::Study, "the last start second, " + std::to_string(last) + " (--first " +
                                       std::to_string(first) + " and " + std::to_string(runs) +
                                       " runs), lies beyond " + std::to_string(LastSecond));
    }
    return static_cast<std::uint32_t>(last);
}

std::uint32_t firstStartSecond(const StudyOptions& options, std::time_t now) {
    // The sign is tested before the cast, which would turn a negative time into a huge number. The
    // clock does not matter when --first is given.
    if (!options.first && (now < 0 || static_cast<std::uint64_t>(now) > LastSecond)) {
        failWith(HelpTopic::Study,
                 "the clock stands outside the start seconds 0 to 4294967295; give --first");
    }
    // value_or evaluates its argument even when --first is set; the converted clock is then simply
    // discarded.
    const std::uint32_t first = options.first.value_or(static_cast<std::uint32_t>(now));
    // For a first second taken from the clock, this is the first check that the runs fit behind
    // it.
    lastStartSecond(first, options.runs);
    return first;
}

std::string commandName(HelpTopic topic) {
    // There is no default label, so compilers can warn when a topic is added. General breaks out
    // to the return at the end.
    switch (topic) {
        case HelpTopic::Study:
            return "tictactoe-lab study";
        case HelpTopic::Replay:
            return "tictactoe-lab replay";
        case HelpTopic::General:
            break;
    }
    return "tictactoe-lab";
}

std::string helpHint(HelpTopic topic) {
    return "Try '" + commandName(topic) + " --help' for more information.";
}

// The thread count is the one part filled in at run time. Ranges and defaults are written out as
// digits, so a change to MaxRuns, DefaultBlocks, MaxPaceMs or their like in the header must be
// repeated here.
std::string helpText(HelpTopic topic, unsigned hardwareThreads) {
    switch (topic) {
        case HelpTopic::Study:
            return "Usage: tictactoe-lab study [--runs N] [--first SECOND] [--blocks B] [--jobs "
                   "J]\n"
                   "                           [--csv FILE] [--svg FILE]\n"
                   "\n"
                   "Makes N whole runs of tictactoe-learner, for the start seconds SECOND,\n"
                   "SECOND+1, and so on, and prints per test block how the running percentage\n"
                   "of test games not lost spreads across the runs, the distribution of the\n"
                   "final percentage, and the worst and the best run.\n"
                   "\n"
                   "Options:\n"
                   "  --runs N        runs to make, 1 to 1000000 (default 100)\n"
                   "  --first SECOND  the first start second, in seconds since 1970-01-01\n"
                   "                  00:00:00 UTC, 0 to 4294967295 (default: the current second)\n"
                   "  --blocks B      test blocks per run, 1 to 1000 (default 10, the program's\n"
                   "                  own); more blocks train longer\n"
                   "  --jobs J        runs at once, 1 to 1024 (default: the hardware threads, " +
                   std::to_string(hardwareThreads) +
                   " here)\n"
                   "  --csv FILE      write every score report to FILE, one row per run and block\n"
                   "  --svg FILE      draw the learning curve into FILE\n"
                   "  -h, --help      show this help\n"
                   "\n"
                   "A value may also follow its option as --runs=500. The results do not depend\n"
                   "on J. Ctrl-C stops the study after the runs in flight and reports the runs\n"
                   "completed; a second Ctrl-C ends it at once.\n";
        case HelpTopic::Replay:
            return "Usage: tictactoe-lab replay SECOND [--pace MS]\n"
                   "\n"
                   "Writes exactly what tictactoe-learner writes when it starts in SECOND\n"
                   "(seconds since 1970-01-01 00:00:00 UTC, 0 to 4294967295), closing prompt\n"
                   "included, and then waits for a character as the program does.\n"
                   "\n"
                   "Options:\n"
                   "  --pace MS   after every training cycle that draws the board, show it and\n"
                   "              wait MS milliseconds, 0 to 10000 (default 0), so that the\n"
                   "              test games can be watched; the bytes stay the same\n"
                   "  -h, --help  show this help\n";
        case HelpTopic::General:
            break;
    }
    return "Usage: tictactoe-lab COMMAND [OPTIONS]\n"
           "\n"
           "Shows how tictactoe-learner learns. A run of the program is a pure function of\n"
           "the second it starts in, and every run the lab makes is the run the program\n"
           "makes when started in that second.\n"
           "\n"
           "Commands:\n"
           "  study    make many runs and show how the score grows as the learner trains\n"
           "  replay   write one run again, at a pace a person can watch\n"
           "\n"
           "Options:\n"
           "  -h, --help  show this help\n"
           "\n"
           "Run 'tictactoe-lab COMMAND --help' for the options of a command.\n"
           "Examples:\n"
           "  tictactoe-lab study --runs 1000 --first 1767225600 --svg curve.svg\n"
           "  tictactoe-lab replay 1767225600 --pace 150\n";
}

}  // namespace ttt::lab
