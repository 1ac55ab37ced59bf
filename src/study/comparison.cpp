/*
 * Sorts the runs of several CSV files into groups, compares them and words the result.
 * readComparison takes one run at a time, finds or opens its group by key, feeds the group's block
 * statistics and keeps just the last-block figures in `finals`. Once all files are read it sorts
 * `finals` by start second, which both the pairing in lastBlockDifference and the range count in
 * groupsText rely on. comparisonText then joins the groups, the block tables and the tests. Group
 * 0, shown as group 1, is the base that the others are measured against.
 */
#include "study/comparison.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "cli/format.h"
#include "study/report.h"
#include "study/run_reader.h"

namespace ttt::study {

using cli::countOf;
using cli::format;

namespace {

// What groups the runs of a file: the file and all the settings, or one setting's value.
struct GroupKey {
    // Stays 0 when a setting groups the runs, so that runs of different files can share a group.
    std::size_t file = 0;
    TrainingSettings settings;
    bool operator==(const GroupKey&) const = default;
};

// Two runs share a group exactly when their keys are equal, so whatever must not split a group has
// to be left at its default here.
GroupKey keyOf(const Setting* by, std::size_t file, const TrainingSettings& settings) {
    if (by == nullptr) {
        return {.file = file, .settings = settings};
    }
    // Only the field of `by` is copied into otherwise default settings. Runs that differ elsewhere
    // thus get equal keys and meet in one group, where readComparison refuses them with a message
    // instead of quietly making more groups.
    GroupKey key{.file = 0, .settings = {}};
    by->field(key.settings) = by->valueIn(settings);
    return key;
}

// What names a group's runs: the setting of --by, or all of them.
std::string settingNamed(const Setting* by, const TrainingSettings& settings) {
    return by != nullptr ? settingPhrase(*by, settings) : settingsNamed(settings);
}

// A label cut to fit a line after its letter.
std::string fitted(const std::string& label) {
    // groupsText puts five characters before the label, a number padded to three and two spaces,
    // so a label of this length ends one short of the line width.
    constexpr std::size_t Longest = cli::LineWidth - 6;
    // The front is cut, not the end, because without `by` the label starts with the file's name
    // and ends with the settings. The three dots count towards the length.
    return label.size() <= Longest ? label : "..." + label.substr(label.size() - (Longest - 3));
}

}  // namespace

// `keys`, `placesOf` and `comparison.groups` run in parallel: index g means the same group in all
// three, so a new group must be added to each of them in the same step.
Comparison readComparison(const std::vector<std::string>& paths, const Setting* by) {
    Comparison comparison;
    std::vector<GroupKey> keys;
    // Where each group's runs stand, by second: a second stands once in a group.
    std::vector<std::unordered_map<std::uint32_t, std::string>> placesOf;
    // Zero blocks means that no run has been read yet. It is declared outside the loop over the
    // files so that the first run of the first file sets the measure for the runs of all of them.
    RunReader::FirstRun first;
    std::string firstName;
    StudyCoverage coverage;
    for (std::size_t file = 0; file < paths.size(); ++file) {
        // A file may hold several studies of the same seconds, joined: the groups they make
        // are told apart by their settings.
        RunReader reader(paths[file], RunReader::Order::Any);
        if (file == 0) {
            firstName = reader.name();
        } else {
            // Compares with the quality of the files before, so it has to come before the
            // assignment below, which would otherwise make the two agree.
            checkSameQuality(reader, firstName, comparison.quality);
        }
        comparison.quality = reader.quality();
        // Rows of the other formats do not name their study, so the file is noted as one whose
        // missing runs cannot be found.
        if (reader.csvFormat() != CsvFormat::Study) {
            coverage.addUnnamed(reader.name());
        }
        while (std::optional<RunRecord> run = reader.nextRun(first)) {
            coverage.add(*run);
            // Must happen before a group is made, since the group's StudyStatistics is sized by
            // `first.blocks`.
            if (first.blocks == 0) {
                first = {.blocks = static_cast<std::int32_t>(run->blocks.size()),
                         .place = reader.runPlace()};
                comparison.blocks = first.blocks;
            }
            const GroupKey key = keyOf(by, file, run->settings);
            // A linear search is enough, as there are at most MostGroups keys to look through.
            auto found = std::find(keys.begin(), keys.end(), key);
            if (found == keys.end()) {
                // Checked only when a new key turns up: the 26th group is still added, and a run
                // that would open a 27th is refused, while further runs of the known groups are
                // welcome.
                if (keys.size() == MostGroups) {
                    throw CsvFault(
                        reader.runPlace() +
                        format(": a group beyond the %zu that compare shows", MostGroups));
                }
                keys.push_back(key);
                placesOf.emplace_back();
                // Adding to `keys` may move its storage and leave the old iterator dangling, so it
                // is taken anew.
                found = keys.end() - 1;
                comparison.groups.push_back(ComparedGroup{
                    .label = by == nullptr ? reader.name() + ", " + settingNamed(by, run->settings)
                                           : settingNamed(by, run->settings),
                    .settings = run->settings,
                    .place = reader.runPlace(),
                    .statistics = StudyStatistics(first.blocks, comparison.quality),
                    .finals = {}});
            }
            const auto g = static_cast<std::size_t>(found - keys.begin());
            ComparedGroup& group = comparison.groups[g];
            // Can fail only with `by`, since without it the key holds all the settings. A group
            // mixing other settings would blame `by` for differences that it did not cause.
            if (run->settings != group.settings) {
                throw CsvFault(reader.runPlace() + ": a run of " + settingsNamed(run->settings) +
                               ", but the group of " + group.label + " began at " + group.place +
                               " with " + settingsNamed(group.settings) +
                               "; --by groups runs that differ in that setting only");
            }
            // emplace leaves an earlier entry as it is, so `before` still gives the place where
            // the second first stood. Counting a second twice would weigh one run double and break
            // the pairing by seconds.
            if (const auto [before, fresh] = placesOf[g].emplace(run->second, reader.runPlace());
                !fresh) {
                throw CsvFault(
                    reader.runPlace() +
                    format(": start second %u stands twice in the group of ", run->second) +
                    group.label + ", at " + before->second + " first");
            }
            group.statistics.add(*run);
            // `blocks.back()` is the last test block, whose percentage is the running figure over
            // the whole run. The quality list is touched only when the files hold quality figures,
            // as it is empty otherwise.
            group.finals.push_back(
                {.second = run->second,
                 .percent = run->blocks.back().percentNotLost,
                 .randomLoss = comparison.quality ? run->quality.back().randomLoss : 0});
        }
        comparison.rows += reader.rows();
    }
    // Without `by` the file number is part of the key, so two files of equal settings pass; with
    // `by` they fall into one group and are refused here.
    if (comparison.groups.size() < 2) {
        throw CsvFault("compare needs two groups of runs at least, but the runs are all of " +
                       comparison.groups.front().label);
    }
    for (ComparedGroup& group : comparison.groups) {
        // Files may list their runs in any order, and the seconds are unique within a group, so
        // this gives one definite order.
        std::sort(group.finals.begin(), group.finals.end(),
                  [](const auto& a, const auto& b) { return a.second < b.second; });
    }
    // Missing runs do not stop the comparison here; they are handed on for the caller to refuse or
    // to note.
    comparison.completeness = coverage.completeness();
    return comparison;
}

// `g` must be a valid index into the groups. With 0 the first group would be compared with itself.
std::optional<MeanDifference> lastBlockDifference(const Comparison& comparison, std::size_t g,
                                                  bool randomLoss) {
    const auto& first = comparison.groups.front().finals;
    const auto& other = comparison.groups[g].finals;
    // One run gives no spread to estimate an error from, so neither test could be made.
    if (first.size() < 2 || other.size() < 2) {
        return std::nullopt;
    }
    const auto valuesOf = [&](const std::vector<ComparedGroup::Final>& finals) {
        std::vector<double> values;
        values.reserve(finals.size());
        for (const ComparedGroup::Final& final : finals) {
            // The random loss is held in tenths, so 125 becomes 12.5 and both measures reach the
            // tests in percent.
            values.push_back(randomLoss ? final.randomLoss / 10.0 : final.percent);
        }
        return values;
    };
    // With both ends given, std::equal also demands equal lengths. Seconds 1, 2, 3 against 1, 2, 3
    // are paired; against 1, 2 or 2, 3, 4 they are not, even though some seconds are shared.
    const bool paired =
        std::equal(first.begin(), first.end(), other.begin(), other.end(),
                   [](const auto& a, const auto& b) { return a.second == b.second; });
    // The paired test matches values by position, which is sound because both lists are in order
    // of the same seconds.
    return paired ? pairedTTest(valuesOf(first), valuesOf(other))
                  : welchTTest(valuesOf(first), valuesOf(other));
}

namespace {

std::string groupsText(const Comparison& comparison) {
    std::string text =
        format("Comparing %zu groups of runs of %s:\n", comparison.groups.size(),
               countOf(static_cast<std::uint64_t>(comparison.blocks), "test block").c_str());
    for (std::size_t g = 0; g < comparison.groups.size(); ++g) {
        const ComparedGroup& group = comparison.groups[g];
        const auto& finals = group.finals;
        // Starts at one because a group is created together with its first run and so is not
        // empty, which the calls of front() and back() below also need.
        std::uint64_t ranges = 1;
        for (std::size_t r = 1; r < finals.size(); ++r) {
            // A new range begins wherever a second does not follow the one before it: 10, 11, 12,
            // 20, 21 gives two ranges.
            ranges += finals[r].second != finals[r - 1].second + 1 ? 1 : 0;
        }
        std::string seconds = describeRuns({.runs = finals.size(),
                                            .blocks = comparison.blocks,
                                            .first = finals.front().second,
                                            .last = finals.back().second,
                                            .ranges = ranges,
                                            .settings = group.settings})
                                  .seconds;
        if (ranges > 1) {
            seconds += format(" in %llu ranges", static_cast<unsigned long long>(ranges));
        }
        text += format("%3s  %s\n     %s, %s\n", groupName(g).c_str(), fitted(group.label).c_str(),
                       countOf(finals.size(), "run").c_str(), seconds.c_str());
    }
    return text;
}

// Per block, each group's median and mean, and its mean's difference from the first
// group's, of the percentage not lost or, with `randomLoss`, of a random opponent's wins.
std::string blocksText(const Comparison& comparison, bool randomLoss) {
    std::string text = randomLoss ? "% of games that a random opponent wins"
                                  : "% of test games not lost, the running figure";
    text += ", across each group's runs:\nblock  group   median     mean   mean - 1\n";
    for (std::int32_t b = 0; b < comparison.blocks; ++b) {
        double firstMean = 0.0;
        for (std::size_t g = 0; g < comparison.groups.size(); ++g) {
            const StudyStatistics& statistics = comparison.groups[g].statistics;
            // The random loss is kept in tenths of a percent and the percentage not lost in whole
            // ones, so only the former is divided.
            const double median = randomLoss ? statistics.randomLossSpread(b).median / 10.0
                                             : statistics.spread(b).median;
            const double mean =
                randomLoss ? statistics.meanRandomLoss(b) / 10.0 : statistics.meanPercent(b);
            // The block's number stands on its first group's line only; the lines of the other
            // groups leave the column blank.
            const std::string block = g == 0 ? std::to_string(b + 1) : std::string();
            text +=
                format("%5s  %5s  %7.1f  %7.2f", block.c_str(), groupName(g).c_str(), median, mean);
            if (g == 0) {
                // Group 0 comes first in each block, so the mean is set before the other groups
                // subtract it. The difference is taken before rounding and may be 0.01 off that of
                // the printed means.
                firstMean = mean;
                text += "\n";
            } else {
                text += format("  %+9.2f\n", mean - firstMean);
            }
        }
    }
    return text;
}

// Four decimals would show a p of 0.00003 as 0.0000, as if it were exactly zero.
std::string formattedP(double p) {
    return p < 0.0001 ? std::string("p < 0.0001") : format("p = %.4f", p);
}

// At the last block, each group's difference from the first, with its test.
std::string testsText(const Comparison& comparison) {
    std::string text = format(
        "At block %d, each group against group 1: the difference of its mean, with its\n"
        "95 %% "
        "confidence interval and the p-value of its test:\n",
        comparison.blocks);
    const std::size_t firstRuns = comparison.groups.front().finals.size();
    for (std::size_t g = 1; g < comparison.groups.size(); ++g) {
        for (const bool randomLoss : {false, true}) {
            // Without quality figures `randomLoss` was filled with zeros, and a test of those
            // would look like a result.
            if (randomLoss && !comparison.quality) {
                continue;
            }
            const char* what = randomLoss ? "% a random opponent wins" : "% of test games not lost";
            const std::optional<MeanDifference> d = lastBlockDifference(comparison, g, randomLoss);
            if (!d) {
                text +=
                    format("  %s - 1, %s: too few runs for a test\n", groupName(g).c_str(), what);
                continue;
            }
            const std::size_t runs = comparison.groups[g].finals.size();
            // A paired test has the same number of runs on both sides, so one count says it all;
            // Welch's needs both.
            const std::string design =
                d->test == "paired t-test"
                    ? format("paired t-test over %zu start seconds", runs)
                    : format("Welch's t-test of %zu and %zu runs", firstRuns, runs);
            // A difference of zero without variation, as when a file is compared with itself, does
            // not come here but gets the ordinary line below.
            if (!d->varies && d->difference != 0.0) {
                // Every run differs by the same: no error to test the difference against.
                text += format(
                    "  %s - 1, %s: %+.2f, and the runs do not vary: no interval\n"
                    "      and no test (%s)\n",
                    groupName(g).c_str(), what, d->difference, design.c_str());
                continue;
            }
            text += format("  %s - 1, %s: %+.2f, from %+.2f to %+.2f, %s\n      %s\n",
                           groupName(g).c_str(), what, d->difference, d->low, d->high,
                           formattedP(d->p).c_str(), design.c_str());
        }
    }
    return text;
}

}  // namespace

// The quality table appears only when the files hold such figures, just as testsText leaves out
// their tests.
std::string comparisonText(const Comparison& comparison, const std::string& closing) {
    std::string text = groupsText(comparison) + "\n" + blocksText(comparison, false) + "\n";
    if (comparison.quality) {
        text += blocksText(comparison, true) + "\n";
    }
    return text + testsText(comparison) + "\n" + closing;
}

}  // namespace ttt::study
