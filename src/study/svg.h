#pragma once

#include <string>

#include "study/comparison.h"
#include "study/report.h"
#include "study/statistics.h"

namespace ttt::study {

// The learning curve of a study as a self-contained SVG of 800 x 500: the running
// percentage not lost against the test games played, as the median with a 25-75 % and a
// 10-90 % band; below it, per block, the share of runs that lost no game in the block;
// axes with ticks and labels, a legend, and a title with the runs, seconds and blocks.
// An interrupted study says so beside its runs.
std::string learningCurveSvg(const StudyStatistics& statistics, const RunsStudied& runs,
                             bool interrupted);

// A comparison as a self-contained SVG 800 wide: per group its median curve with its
// 25-75 % band, in colours that readers with colour blindness tell apart and each curve
// ending in its group's letter, of the percentage not lost and, in studies of quality,
// below it, of the percentage of games that a random opponent wins; a legend of the groups.
std::string comparisonSvg(const Comparison& comparison);

}  // namespace ttt::study
