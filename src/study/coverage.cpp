/*
 * Finds which runs of a study were not read, and words the gaps. StudyCoverage::add files each
 * run's start second under its study as part of a stretch of neighbouring seconds, and
 * completeness() walks those stretches against the study's full span to list what lies between
 * them. The text functions work on that result alone: missingRunsRefusal for a caller that stops,
 * partialNotes for one that goes on.
 */
#include "study/coverage.h"

#include <algorithm>
#include <iterator>

#include "cli/format.h"

namespace ttt::study {

using cli::format;

namespace {

// "shard 3 of 8 (--shard 3/8)", "part of shard 3 of 8", "shards 3 to 5 of 8 (--shard 3/8
// to 5/8)": which shards a stretch of seconds lies in, and whether it fills them.
std::string shardsText(const StudyIdentity& study, const SecondRange& seconds) {
    const std::uint32_t from = shardOf(study, seconds.first);
    const std::uint32_t to = shardOf(study, seconds.last);
    const std::uint32_t count = study.shards;
    // True when the stretch starts where its first shard starts and ends where its last one ends.
    // Only then is the --shard option named, since running those shards fills exactly this gap.
    const bool whole = shardSeconds(study, from).first == seconds.first &&
                       shardSeconds(study, to).last == seconds.last;
    if (from == to) {
        return whole ? format("shard %u of %u (--shard %u/%u)", from, count, from, count)
                     : format("part of shard %u of %u", from, count);
    }
    return whole ? format("shards %u to %u of %u (--shard %u/%u to %u/%u)", from, to, count, from,
                          count, to, count)
                 : format("parts of shards %u to %u of %u", from, to, count);
}

}  // namespace

void StudyCoverage::add(const RunRecord& run) {
    if (!run.study.known()) {
        return;
    }
    // The number of shards is left out on purpose: the same study split in another way is still
    // one study, and the first run's split is kept for naming the gaps.
    const auto same = [&](const Study& study) {
        return study.identity.first == run.study.first && study.identity.runs == run.study.runs &&
               study.settings == run.settings;
    };
    // The size check also covers the very first run, when there is no study yet. Runs of one study
    // mostly come together, so the search below is seldom needed.
    if (last_ >= studies_.size() || !same(studies_[last_])) {
        last_ = 0;
        while (last_ < studies_.size() && !same(studies_[last_])) {
            ++last_;
        }
        if (last_ == studies_.size()) {
            studies_.push_back({.identity = run.study, .settings = run.settings, .read = {}});
        }
    }
    // The second joins the stretch before it, the one after it, both or neither.
    std::map<std::uint32_t, std::uint32_t>& read = studies_[last_].read;
    const std::uint32_t second = run.second;
    // The stretches neither overlap nor touch. `after` is the first one that starts beyond the
    // second, so only it and the one before it can hold or border the second.
    auto after = read.upper_bound(second);
    if (after != read.begin()) {
        const auto before = std::prev(after);
        // Already inside a stretch: a run read twice changes nothing.
        if (before->second >= second) {
            return;
        }
        if (before->second + 1 == second) {
            before->second = second;
            // The second closed the hole between two stretches. With 10 to 12 and 14 to 15 read,
            // 13 makes the first 10 to 13, then 10 to 15, and the second entry goes; left in, its
            // seconds would be counted twice.
            if (after != read.end() && after->first == second + 1) {
                before->second = after->second;
                read.erase(after);
            }
            return;
        }
    }
    std::uint32_t last = second;
    // A map's key cannot be changed in place, so a stretch that grows at its front is erased and
    // entered anew: 9 before 10 to 12 becomes 9 to 12.
    if (after != read.end() && after->first == second + 1) {
        last = after->second;
        after = read.erase(after);
    }
    read.emplace_hint(after, second, last);
}

Completeness StudyCoverage::completeness() const {
    Completeness found{.missing = {}, .unnamed = unnamed_, .studies = {}};
    for (const Study& study : studies_) {
        StudyRead& read = found.studies.emplace_back(
            StudyRead{.study = study.identity, .settings = study.settings, .runs = 0});
        for (const auto& [first, last] : study.read) {
            // Both ends belong to the stretch, hence the one added; in 64 bits the sum cannot
            // wrap.
            read.runs += std::uint64_t{last} - first + 1;
        }
        // The seconds from `first` up to `end`, not included, when there are any.
        const auto gap = [&](std::uint64_t first, std::uint64_t end) {
            if (first < end) {
                found.missing.push_back({.study = study.identity,
                                         .settings = study.settings,
                                         .seconds = {.first = static_cast<std::uint32_t>(first),
                                                     .last = static_cast<std::uint32_t>(end - 1)}});
            }
        };
        // `next` is the first second not yet accounted for. For a study of 10 runs from 100 with
        // 100 to 103 and 106 to 109 read, it goes from 100 to 104, which reports 104 to 105, and
        // then to 110, which leaves nothing at the end. It has 64 bits because one past the last
        // second might not fit in 32.
        std::uint64_t next = study.identity.first;
        for (const auto& [first, last] : study.read) {
            gap(next, first);
            next = std::uint64_t{last} + 1;
        }
        // Reports what is missing after the last stretch, or the whole study if it had none.
        gap(next, std::uint64_t{study.identity.first} + study.identity.runs);
    }
    return found;
}

std::string missingText(const MissingRuns& missing) {
    const StudyIdentity& study = missing.study;
    const SecondRange& seconds = missing.seconds;
    const std::uint32_t count = seconds.last - seconds.first + 1;
    std::string text = count == 1 ? format("run %u", seconds.first)
                                  : format("runs %u to %u", seconds.first, seconds.last);
    text += " of the study of " + cli::grouped(study.runs) + (study.runs == 1 ? " run" : " runs") +
            " from " + std::to_string(study.first);
    if (const std::string settings = settingsText(missing.settings); !settings.empty()) {
        text += " (" + settings + ")";
    }
    text += count == 1 ? " is missing" : " are missing, " + cli::grouped(count) + " runs";
    // A study of one shard has no part to name, so the text ends with the count.
    if (study.shards > 1) {
        text += ": " + shardsText(study, seconds);
    }
    return text;
}

std::string missingRunsRefusal(const Completeness& found) {
    if (found.missing.empty()) {
        return {};
    }
    constexpr std::size_t Shown = 8;
    std::string message;
    // The first stretch has no indent because it continues the line that the message starts on;
    // the later ones are set in by two. With ten stretches, eight are listed and the last line
    // counts 2 more.
    for (std::size_t m = 0; m < std::min(found.missing.size(), Shown); ++m) {
        message += (m == 0 ? "" : "\n  ") + missingText(found.missing[m]);
    }
    if (found.missing.size() > Shown) {
        const std::size_t more = found.missing.size() - Shown;
        message += "\n  and " + std::to_string(more) +
                   (more == 1 ? " more stretch" : " more stretches") + " of runs missing";
    }
    return message + "\n  (--partial reads the runs there are)";
}

std::string partialNotes(const Completeness& found) {
    std::string lines;
    for (const MissingRuns& missing : found.missing) {
        lines += cli::wrap("Partial: " + missingText(missing) + ".", cli::LineWidth, 2);
    }
    return lines;
}

}  // namespace ttt::study
