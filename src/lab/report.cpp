/*
 * Turns the results of a study into text, in two forms: a summary for a terminal and CSV rows for
 * a file. summaryText builds the first by joining the line on what was run, the table of blocks,
 * the histogram and the two marked runs, and leaves these out when no run was completed. The
 * functions return strings and print nothing, so the caller chooses the stream. The headings and
 * the formats of their rows are separate strings, matched by hand, so they have to change
 * together.
 */
#include "lab/report.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <ctime>

#include "lab/format.h"

namespace ttt::lab {

namespace {

std::string secondWithTime(std::uint32_t second) {
    return std::to_string(second) + " (" + utcTime(second) + " UTC)";
}

// What was run, in one line: "321 runs of 10 test blocks, start seconds 1767225600 to
// 1767225920 (2026-01-01 00:00:00 to 00:05:20 UTC)". The last time keeps its date only
// where it differs from the first's.
std::string whatWasRun(std::uint32_t runs, std::int32_t blocks, std::uint32_t first) {
    const std::string text = countOf(runs, "run") + " of " +
                             countOf(static_cast<std::uint32_t>(blocks), "test block") + ", ";
    if (runs == 1) {
        return text + "start second " + secondWithTime(first);
    }
    // Both ends belong to the range, hence the 1 taken off. runs must be at least 1, or the
    // subtraction wraps round; summaryText sees to that by handling 0 itself.
    const std::uint32_t last = first + (runs - 1);
    const std::string from = utcTime(first);
    std::string to = utcTime(last);
    // The date is the first 10 characters of what utcTime returns, and the time starts at 11, past
    // the space. A change to that layout has to be followed here.
    if (to.substr(0, 10) == from.substr(0, 10)) {
        to = to.substr(11);
    }
    return text + "start seconds " + std::to_string(first) + " to " + std::to_string(last) + " (" +
           from + " to " + to + " UTC)";
}

// The final percentages in bins of ten, the last bin 100 alone.
constexpr int HistogramBins = 11;
constexpr int BarWidth = 40;

std::string histogram(const StudyStatistics& statistics) {
    std::array<std::uint64_t, HistogramBins> bins{};
    const PercentCounts& counts = statistics.finalCounts();
    // Integer division puts 0 to 9 in bin 0 and 90 to 99 in bin 9, while 100 / 10 gives bin 10,
    // which no other percentage reaches.
    for (int percent = 0; percent <= 100; ++percent) {
        bins[percent / 10] += counts[percent];
    }
    // The bars are scaled to this count and divided by it, so there must be at least one run in
    // the statistics.
    const std::uint64_t largest = *std::max_element(bins.begin(), bins.end());
    std::string text = format("Final percentage not lost, after %d test games:\n",
                              statistics.games(statistics.blocks() - 1));
    // Widths are rounded up: with a largest bin of 1000, a bin of 1 gives (40 + 999) / 1000 = 1
    // mark, an empty one 999 / 1000 = 0, and the largest the full 40.
    for (int bin = 0; bin < HistogramBins; ++bin) {
        const std::string label = bin == 10 ? "100 %" : format("%d-%d %%", 10 * bin, 10 * bin + 9);
        // Any run at all shows as at least one mark.
        const auto width = static_cast<std::size_t>((bins[bin] * BarWidth + largest - 1) / largest);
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
        // Blocks count from 0 in the statistics and from 1 in the table. lossFreeShare is a
        // fraction, so 0.25 prints as 25.0 %.
        text += format("%5d  %5d  %4d  %4d  %4d  %6d  %4d  %4d  %4d  %11.2f  %7.1f %%\n", block + 1,
                       statistics.games(block), s.min, s.p10, s.p25, s.median, s.p75, s.p90, s.max,
                       statistics.meanLosses(block), 100.0 * statistics.lossFreeShare(block));
    }
    return text;
}

std::string runMark(const char* what, const RunMark& mark) {
    return format("%s %s, %d %% not lost: tictactoe-lab replay %" PRIu32 "\n", what,
                  secondWithTime(mark.second).c_str(), mark.percent, mark.second);
}

}  // namespace

std::string countOf(std::uint64_t count, const std::string& noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string utcTime(std::uint32_t second) {
    const std::time_t time = second;
    std::tm parts{};
    // gmtime_r fills the caller's own struct, where gmtime would use a static one shared between
    // threads.
    gmtime_r(&time, &parts);
    std::array<char, 32> text{};
    // 32 bits of seconds end in the year 2106, so the text is 19 characters long and fits the
    // buffer; strftime would return 0 if it did not.
    const std::size_t length = std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S", &parts);
    return {text.data(), length};
}

std::string summaryText(const StudyStatistics& statistics, const StudyOutcome& outcome) {
    std::string text;
    if (outcome.interrupted) {
        text += format("Interrupted after %" PRIu32 " of %" PRIu32 " runs.\n", outcome.completed,
                       outcome.plan.runs);
    }
    // This case also guards the branch below, which dereferences the worst and the best run and
    // divides by the histogram's largest bin.
    if (outcome.completed == 0) {
        text += "No run was completed.\n";
    } else {
        text += whatWasRun(outcome.completed, outcome.plan.blocks, outcome.plan.first) + "\n\n";
        text += blockTable(statistics) + "\n" + histogram(statistics) + "\n";
        // Both labels are 10 characters long, the second filled up with a space, so that the two
        // lines align.
        text += runMark("Worst run:", *statistics.worst());
        text += runMark("Best run: ", *statistics.best());
        text += "\n";
    }
    const double rate = outcome.seconds > 0.0 ? outcome.completed / outcome.seconds : 0.0;
    text += format("%.2f s on %s, %.1f runs per second\n", outcome.seconds,
                   countOf(outcome.plan.jobs, "thread").c_str(), rate);
    return text;
}

std::string csvHeader() {
    return "start_second,subjects,block,block_losses,total_losses,total_games,percent_not_lost,"
           "cycles\n";
}

std::string csvRows(const RunRecord& record) {
    std::string rows;
    // The fields follow the column order of csvHeader, with blocks numbered from 1. A record
    // without blocks gives no rows.
    for (std::size_t b = 0; b < record.blocks.size(); ++b) {
        const BlockReport& report = record.blocks[b];
        rows += format("%" PRIu32 ",%" PRIu32 ",%zu,%d,%d,%d,%d,%d\n", record.second,
                       record.subjects, b + 1, report.blockLosses, report.totalLosses,
                       report.totalGames, report.percentNotLost, report.cycles);
    }
    return rows;
}

}  // namespace ttt::lab
