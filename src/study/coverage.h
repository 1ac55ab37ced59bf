#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "driver/settings.h"
#include "study/study.h"

namespace ttt::study {

// A stretch of start seconds of a study, first and last, of which no run was read.
struct MissingRuns {
    StudyIdentity study;
    TrainingSettings settings;
    SecondRange seconds;
};

// A study of which runs were read, and how many of its runs.
struct StudyRead {
    StudyIdentity study;
    TrainingSettings settings;
    std::uint64_t runs = 0;  // each start second once
};

// What the runs read show of the studies they were made for: the runs missing from each,
// and the files whose rows do not name their study, so that runs missing from them cannot
// be found; and the studies, in the order their first runs were read.
struct Completeness {
    std::vector<MissingRuns> missing;
    std::vector<std::string> unnamed;  // as messages name them
    std::vector<StudyRead> studies;
};

// The refusal of runs missing, in words: a stretch a line, the first eight and then how
// many more, and the way to read them all the same (--partial). Empty when none are.
std::string missingRunsRefusal(const Completeness& found);
// The runs missing of what was read all the same, a line each to stand before what it
// shows: "Partial: runs ... are missing, ...".
std::string partialNotes(const Completeness& found);

// The runs read of every study, a study known by its first second, its runs and its
// settings, to find the runs missing from each. The runs may come in any order, and a run
// may come twice; the memory grows with the stretches of seconds read, not with the runs.
class StudyCoverage {
public:
    // A run read; one of a file that does not name its study is passed over.
    void add(const RunRecord& run);
    // A file whose rows do not name their study, as messages name it.
    void addUnnamed(const std::string& name) { unnamed_.push_back(name); }

    // The runs missing, study by study in the order their first runs were read, and
    // second by second within a study.
    Completeness completeness() const;

private:
    struct Study {
        StudyIdentity identity;  // its shards as the first run read gave them
        TrainingSettings settings;
        std::map<std::uint32_t, std::uint32_t> read;  // stretches of seconds: first to last
    };
    std::vector<Study> studies_;
    std::size_t last_ = 0;  // the study of the run last read, which the next most often shares
    std::vector<std::string> unnamed_;
};

// The runs missing in words: "runs 1767233100 to 1767235599 of the study of 20,000 runs
// from 1767225600 are missing, 2,500 runs: shard 3 of 8 (--shard 3/8)", with the settings
// that are not the program's after the study's first second.
std::string missingText(const MissingRuns& missing);

}  // namespace ttt::study
