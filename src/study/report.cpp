/*
 * Turns the gathered statistics of a study into the plain text shown to a reader. What was run
 * travels as a RunsStudied, which runsOf can build from a finished study, and describeRuns words
 * it as separate phrases. summaryText joins those phrases with the tables, the histogram and the
 * two marked runs, taking every figure from the StudyStatistics. Nothing is kept between calls, so
 * the caller must pass statistics and a RunsStudied that speak of the same runs.
 */
#include "study/report.h"

#include <algorithm>
#include <array>
#include <cinttypes>

#include "cli/format.h"

namespace ttt::study {

using cli::countOf;
using cli::format;
using cli::utcTime;
using cli::wrapPhrases;

namespace {

// The final percentages in bins of ten, the last bin 100 alone.
constexpr int HistogramBins = 11;
// The length of the fullest bin's bar; the other bars are scaled to it.
constexpr int BarWidth = 40;

std::string secondWithTime(std::uint32_t second) {
    return std::to_string(second) + " (" + utcTime(second) + " UTC)";
}

// Needs at least one counted run, since the bar widths are divided by the fullest bin's count;
// summaryText calls it only when there are runs.
std::string histogram(const StudyStatistics& statistics) {
    std::array<std::uint64_t, HistogramBins> bins{};
    const PercentCounts& counts = statistics.finalCounts();
    for (int percent = 0; percent <= 100; ++percent) {
        // Whole division picks the bin: 0 to 9 go to bin 0, 99 to bin 9, and 100 alone to bin 10.
        bins[percent / 10] += counts[percent];
    }
    const std::uint64_t largest = *std::max_element(bins.begin(), bins.end());
    std::string text = format("Final percentage not lost, after %d test games:\n",
                              statistics.games(statistics.blocks() - 1));
    for (int bin = 0; bin < HistogramBins; ++bin) {
        const std::string label = bin == 10 ? "100 %" : format("%d-%d %%", 10 * bin, 10 * bin + 9);
        // Any run at all shows as at least one mark.
        const auto width = static_cast<std::size_t>((bins[bin] * BarWidth + largest - 1) / largest);
        // The width is rounded up: with 1000 runs in the fullest bin, a bin of 3 gives (120 + 999)
        // / 1000 = 1 mark, and an empty one 999 / 1000 = 0.
        text += format("  %8s %8" PRIu64, label.c_str(), bins[bin]);
        if (width > 0) {
            text += "  " + std::string(width, '#');
        }
        text += '\n';
    }
    return text;
}

std::string blockTable(const StudyStatistics& statistics) {
    std::string text =
        "                running percentage not lost, across runs    block's    runs that\n"
        "block  games   min  10th  25th  median  75th  90th   max  mean losses  lost none\n";
    for (std::int32_t block = 0; block < statistics.blocks(); ++block) {
        const Spread s = statistics.spread(block);
        // Blocks are indexed from 0 but shown from 1. The field widths follow the header text
        // above, so a change to either needs the other.
        text += format("%5d  %5d  %4d  %4d  %4d  %6d  %4d  %4d  %4d  %11.2f  %7.1f %%\n", block + 1,
                       statistics.games(block), s.min, s.p10, s.p25, s.median, s.p75, s.p90, s.max,
                       statistics.meanLosses(block), 100.0 * statistics.lossFreeShare(block));
    }
    return text;
}

// Per block, how the share of games that a random opponent wins spreads across the runs,
// and the share of runs that no opponent beats.
std::string qualityTable(const StudyStatistics& statistics) {
    std::string text =
        "          % of games that a random opponent wins, across runs     runs that no\n"
        "block    min   10th   25th  median   75th   90th    max         opponent beats\n";
    for (std::int32_t block = 0; block < statistics.blocks(); ++block) {
        const Spread s = statistics.randomLossSpread(block);
        // The spread is in tenths of a percent, 431 printing as 43.1, while the share is a
        // fraction and is multiplied by 100.
        text += format("%5d%7.1f%7.1f%7.1f%8.1f%7.1f%7.1f%7.1f%20.1f %%\n", block + 1, s.min / 10.0,
                       s.p10 / 10.0, s.p25 / 10.0, s.median / 10.0, s.p75 / 10.0, s.p90 / 10.0,
                       s.max / 10.0, 100.0 * statistics.neverBeatenShare(block));
    }
    return text;
}

std::string runMark(const char* what, const RunMark& mark) {
    return wrapPhrases(
        {format("%s %s, %d %% not lost:", what, secondWithTime(mark.second).c_str(), mark.percent),
         format("tictactoe-lab replay %" PRIu32, mark.second)});
}

}  // namespace

RunsStudied runsOf(const StudyOutcome& outcome) {
    // The runs take consecutive seconds, so 5 completed from second 100 end at 104. With none
    // completed, the count is raised to 1, which keeps the unsigned subtraction from wrapping and
    // leaves the last second equal to the first.
    return RunsStudied{.runs = outcome.completed,
                       .blocks = outcome.plan.blocks,
                       .first = outcome.plan.first,
                       .last = outcome.plan.first + (std::max(outcome.completed, 1u) - 1),
                       .ranges = 1,
                       .settings = outcome.plan.settings};
}

RunsDescription describeRuns(const RunsStudied& runs) {
    RunsDescription description{
        .runs = countOf(runs.runs, "run") + " of " +
                countOf(static_cast<std::uint64_t>(runs.blocks), "test block"),
        .seconds = {},
        .times = {},
        .settings = {}};
    if (const std::string settings = settingsText(runs.settings); !settings.empty()) {
        description.settings = "trained with " + settings;
    }
    const std::string from = utcTime(runs.first);
    // A single run is named by its one second, so the last second and the number of ranges go
    // unused.
    if (runs.runs == 1) {
        description.seconds = "start second " + std::to_string(runs.first);
        description.times = "(" + from + " UTC)";
        return description;
    }
    std::string to = utcTime(runs.last);
    // When both times share their first ten characters, the day, the second time drops them and
    // the separator after them.
    if (to.substr(0, 10) == from.substr(0, 10)) {
        to = to.substr(11);
    }
    description.seconds =
        "start seconds " + std::to_string(runs.first) + " to " + std::to_string(runs.last);
    if (runs.ranges > 1) {
        description.runs += " in " + std::to_string(runs.ranges) + " ranges";
    }
    description.times = "(" + from + " to " + to + " UTC)";
    return description;
}

std::string summaryText(const StudyStatistics& statistics, const RunsStudied& runs,
                        std::string_view lead, std::string_view closing) {
    std::string text;
    // The count in `runs` alone decides this, and the other branch dereferences the worst and best
    // runs unchecked, so the statistics must hold a run whenever the count is not zero.
    if (runs.runs == 0) {
        text += "No run was completed.\n";
    } else {
        const RunsDescription description = describeRuns(runs);
        // The comma is added only when settings follow, so the sentence never ends on one.
        const std::string times = description.times + (description.settings.empty() ? "" : ",");
        text += wrapPhrases(
            {lead, description.runs + ",", description.seconds, times, description.settings});
        text += "\n";
        text += blockTable(statistics) + "\n";
        if (statistics.quality()) {
            text += qualityTable(statistics) + "\n";
        }
        text += histogram(statistics) + "\n";
        text += runMark("Worst run:", *statistics.worst());
        // The extra space makes this label as long as the one above, which lines up the two
        // seconds.
        text += runMark("Best run: ", *statistics.best());
        text += "\n";
    }
    return text + std::string(closing);
}

std::string rowsRead(std::uint64_t rows, std::size_t files) {
    return cli::countOf(rows, "row") + " read from " + cli::countOf(files, "file") + "\n";
}

}  // namespace ttt::study
