#include "study/coverage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ttt::study {
namespace {

RunRecord runOf(std::uint32_t second, const StudyIdentity& study,
                const TrainingSettings& settings = ProgramSettings) {
    return RunRecord{.second = second,
                     .subjects = 7000,
                     .settings = settings,
                     .study = study,
                     .blocks = {},
                     .quality = {}};
}

std::vector<std::string> missingOf(const StudyCoverage& coverage) {
    std::vector<std::string> texts;
    for (const MissingRuns& missing : coverage.completeness().missing) {
        texts.push_back(missingText(missing));
    }
    return texts;
}

// The runs found, in any order and some twice, leave exactly the stretches that no run
// covers, named with the shards they fill or lie in.
TEST(StudyCoverage, NamesEveryStretchOfRunsMissingWhateverTheOrder) {
    // 10 runs from 100 in 3 shards: 100 to 103, 104 to 106, 107 to 109.
    const StudyIdentity study{.first = 100, .runs = 10, .shards = 3};
    struct Case {
        std::vector<std::uint32_t> seconds;
        std::vector<std::string> missing;
    };
    const Case cases[] = {
        {{100, 101, 102, 103, 104, 105, 106, 107, 108, 109}, {}},
        {{109, 100, 105, 101, 107, 102, 106, 103, 108, 104, 104, 100}, {}},
        {{104, 105, 106, 107, 108, 109},
         {"runs 100 to 103 of the study of 10 runs from 100 are missing, 4 runs: shard 0 of 3 "
          "(--shard 0/3)"}},
        {{100, 101, 102, 103, 107, 108, 109},
         {"runs 104 to 106 of the study of 10 runs from 100 are missing, 3 runs: shard 1 of 3 "
          "(--shard 1/3)"}},
        {{100, 101, 102, 103},
         {"runs 104 to 109 of the study of 10 runs from 100 are missing, 6 runs: shards 1 to 2 "
          "of 3 (--shard 1/3 to 2/3)"}},
        {{102, 100, 101, 103, 104, 105, 106, 107, 109},
         {"run 108 of the study of 10 runs from 100 is missing: part of shard 2 of 3"}},
        {{101, 109},
         {"run 100 of the study of 10 runs from 100 is missing: part of shard 0 of 3",
          "runs 102 to 108 of the study of 10 runs from 100 are missing, 7 runs: parts of "
          "shards 0 to 2 of 3"}},
    };
    for (const Case& c : cases) {
        StudyCoverage coverage;
        for (const std::uint32_t second : c.seconds) {
            coverage.add(runOf(second, study));
        }
        EXPECT_EQ(missingOf(coverage), c.missing) << testing::PrintToString(c.seconds);
    }
}

// Studies are told apart by their first second, their runs and their settings: several
// whole studies are whole together, and one of other settings over the same seconds is a
// study of its own, named with them. Runs of files that do not name their study count for
// none.
TEST(StudyCoverage, TellsStudiesApartByTheirSecondsRunsAndSettings) {
    const TrainingSettings random{
        .opponent = {.randomPercent = Opponent::Random}, .attempts = 8000, .interval = 120};
    StudyCoverage coverage;
    for (std::uint32_t second = 0; second < 4; ++second) {
        coverage.add(runOf(second, {.first = 0, .runs = 4, .shards = 1}));
        coverage.add(runOf(second + 4, {.first = 4, .runs = 4, .shards = 2}));
        coverage.add(runOf(second, {.first = 0, .runs = 4, .shards = 1}, random));
    }
    coverage.add(runOf(7, {}));
    EXPECT_EQ(missingOf(coverage), std::vector<std::string>{});
    coverage.add(runOf(0, {.first = 0, .runs = 25'000, .shards = 1}, random));
    EXPECT_EQ(missingOf(coverage),
              std::vector<std::string>{"runs 1 to 24999 of the study of 25,000 runs from 0 "
                                       "(opponent random) are missing, 24,999 runs"});
}

}  // namespace
}  // namespace ttt::study
