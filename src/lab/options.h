#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace ttt::lab {

// A start second as the clock gives it: seconds since 1970-01-01 00:00:00 UTC, which the
// learner's generator takes in 32 bits.
inline constexpr std::uint64_t LastSecond = 4294967295;

inline constexpr std::uint32_t DefaultRuns = 100;
inline constexpr std::uint32_t MaxRuns = 1'000'000;
inline constexpr std::int32_t DefaultBlocks = 10;
inline constexpr std::int32_t MaxBlocks = 1'000;
inline constexpr unsigned MaxJobs = 1'024;
inline constexpr int MaxPaceMs = 10'000;

struct StudyOptions {
    std::uint32_t runs = DefaultRuns;
    std::optional<std::uint32_t> first;  // none: the current second
    std::int32_t blocks = DefaultBlocks;
    std::optional<unsigned> jobs;  // none: the hardware threads
    std::optional<std::string> csvPath;
    std::optional<std::string> svgPath;
};

struct ReplayOptions {
    std::uint32_t second = 0;
    int paceMs = 0;
};

enum class HelpTopic { General, Study, Replay };

struct ShowHelp {
    HelpTopic topic = HelpTopic::General;
};

using Command = std::variant<ShowHelp, StudyOptions, ReplayOptions>;

// A command line that cannot be run. The message names the problem: the option, the
// value and what was expected. `topic` is the help that the hint points to.
class UsageError : public std::runtime_error {
public:
    UsageError(HelpTopic topic, const std::string& message)
        : std::runtime_error(message), topic_(topic) {}
    HelpTopic topic() const { return topic_; }

private:
    HelpTopic topic_;
};

// Reads the arguments that follow the program's name. Option values may follow as
// "--runs 500" or "--runs=500". Throws UsageError on anything it cannot run.
Command parseCommandLine(std::span<const std::string_view> args);

// The last start second of a study, which must not lie beyond LastSecond. Throws
// UsageError otherwise.
std::uint32_t lastStartSecond(std::uint32_t first, std::uint32_t runs);

// The first start second of a study: --first, or else `now`, the current second. Throws
// UsageError when the clock lies outside the start seconds, or the last start second
// beyond LastSecond.
std::uint32_t firstStartSecond(const StudyOptions& options, std::time_t now);

// The help of a topic, as --help prints it; `hardwareThreads` is the default of --jobs.
std::string helpText(HelpTopic topic, unsigned hardwareThreads);

// How the program names itself in messages about a topic, and the hint to its help.
std::string commandName(HelpTopic topic);
std::string helpHint(HelpTopic topic);

}  // namespace ttt::lab
