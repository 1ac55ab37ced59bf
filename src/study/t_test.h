#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace ttt::study {

// The two-sided p-value of Student's t with `df` degrees of freedom (df > 0, not
// necessarily whole): the probability that |T| is at least |t|.
double studentTwoSidedP(double t, double df);

// The t that Student's distribution with `df` degrees of freedom exceeds with probability
// `tail` (0 < tail < 0.5): 2.228 for the 97.5 % point of 10 degrees.
double studentQuantileAbove(double tail, double df);

// A difference of means, b minus a, with its 95 % confidence interval and the two-sided
// p-value of the test of no difference. When the differences do not vary at all there is no
// error to test against (`varies` is false): the interval shrinks to the difference, and p
// is 1 for no difference and 0, which means nothing, for any other.
struct MeanDifference {
    std::string_view test;  // "paired t-test" or "Welch's t-test"
    double difference = 0.0;
    double low = 0.0;
    double high = 0.0;
    double t = 0.0;
    double df = 0.0;
    double p = 1.0;
    bool varies = true;
};

// The paired t-test of b[i] - a[i] over n pairs, n at least 2.
MeanDifference pairedTTest(std::span<const double> a, std::span<const double> b);

// Welch's t-test of two independent samples of at least 2 values each, whose variances may
// differ: the degrees of freedom of Welch and Satterthwaite.
MeanDifference welchTTest(std::span<const double> a, std::span<const double> b);

}  // namespace ttt::study
