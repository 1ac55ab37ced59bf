/*
 * Tests whether two samples differ in mean, reporting a 95 % interval and a two-sided p-value. The
 * paired and the Welch test each reduce their samples to a difference, its standard error and
 * degrees of freedom, which one shared helper turns into the result. The p-value comes from the
 * regularized incomplete beta function, and the interval's width from inverting that same p by
 * bisection, so the two agree with each other. Sample sizes and parameter ranges are checked by
 * assertions alone.
 */
#include "study/t_test.h"

#include <cassert>
#include <cmath>
#include <vector>

namespace ttt::study {

namespace {

constexpr double Confidence = 0.95;

// The continued fraction of the incomplete beta function at x, by the modified Lentz
// method; it converges fast for x < (a + 1) / (a + b + 2).
double betaFraction(double a, double b, double x) {
    constexpr int MostTerms = 300;
    constexpr double Epsilon = 1e-15;
    // Stands in for a denominator that comes out as almost 0, so that the next division stays
    // finite.
    constexpr double Tiny = 1e-300;
    double c = 1.0;
    // The odd step for m = 0, where the coefficient reduces to -(a + b) * x / (a + 1); the loop
    // therefore starts at m = 1.
    double d = 1.0 - (a + b) * x / (a + 1.0);
    d = 1.0 / (std::fabs(d) < Tiny ? Tiny : d);
    double fraction = d;
    for (int m = 1; m <= MostTerms; ++m) {
        const double m2 = 2.0 * m;
        // The even step, then the odd one.
        for (const double coefficient :
             {m * (b - m) * x / ((a + m2 - 1.0) * (a + m2)),
              -(a + m) * (a + b + m) * x / ((a + m2) * (a + m2 + 1.0))}) {
            d = 1.0 + coefficient * d;
            d = 1.0 / (std::fabs(d) < Tiny ? Tiny : d);
            c = 1.0 + coefficient / c;
            c = std::fabs(c) < Tiny ? Tiny : c;
            fraction *= c * d;
        }
        if (std::fabs(c * d - 1.0) < Epsilon) {
            break;
        }
    }
    return fraction;
}

// The regularized incomplete beta function I_x(a, b), for 0 <= x <= 1.
double regularizedBeta(double a, double b, double x) {
    if (x <= 0.0) {
        return 0.0;
    }
    if (x >= 1.0) {
        return 1.0;
    }
    // Logarithms of gamma keep large degrees of freedom from overflowing, as gamma itself would;
    // the early returns above keep log away from 0.
    const double front = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) +
                                  a * std::log(x) + b * std::log1p(-x));
    if (x < (a + 1.0) / (a + b + 2.0)) {
        return front * betaFraction(a, b, x) / a;
    }
    // By the symmetry I_x(a, b) = 1 - I_(1-x)(b, a) the fraction runs where it converges fast: for
    // a = 5, b = 0.5, x = 0.9 the limit is 0.8, so it is taken at 0.1 instead.
    return 1.0 - front * betaFraction(b, a, 1.0 - x) / b;
}

double mean(std::span<const double> values) {
    double sum = 0.0;
    for (const double value : values) {
        sum += value;
    }
    return sum / static_cast<double>(values.size());
}

// The sample variance, with n - 1 in the denominator.
double variance(std::span<const double> values, double centre) {
    double sum = 0.0;
    for (const double value : values) {
        sum += (value - centre) * (value - centre);
    }
    // Needs at least two values, which both tests assert; a single one would divide 0 by 0.
    return sum / static_cast<double>(values.size() - 1);
}

// The test of a difference with its standard error and degrees of freedom.
MeanDifference tested(std::string_view test, double difference, double error, double df) {
    // These values stand as they are when the error is 0; otherwise the interval, t and p are
    // replaced below.
    MeanDifference result{.test = test,
                          .difference = difference,
                          .low = difference,
                          .high = difference,
                          .t = 0.0,
                          .df = df,
                          .p = difference == 0.0 ? 1.0 : 0.0,
                          .varies = error > 0.0};
    if (error > 0.0) {
        const double margin = studentQuantileAbove((1.0 - Confidence) / 2.0, df) * error;
        result.low = difference - margin;
        result.high = difference + margin;
        result.t = difference / error;
        result.p = studentTwoSidedP(result.t, df);
    }
    return result;
}

}  // namespace

double studentTwoSidedP(double t, double df) {
    assert(df > 0.0);
    // At t = 0 the argument is 1 and p is exactly 1; for df = 10 and t = 2.228 it is about 0.668
    // and p about 0.05.
    return regularizedBeta(df / 2.0, 0.5, df / (df + t * t));
}

double studentQuantileAbove(double tail, double df) {
    assert(tail > 0.0 && tail < 0.5 && df > 0.0);
    // The two-sided p falls as t grows: halve the bracket until it is exact to the last
    // bits. Bisection takes the same steps on every machine.
    double low = 0.0;
    double high = 1.0;
    // Doubles until the answer is bracketed: for df = 10 and tail = 0.025, p is about 0.34 at 1,
    // 0.073 at 2 and 0.0025 at 4, so the search starts on 0 to 4.
    while (studentTwoSidedP(high, df) > 2.0 * tail) {
        high *= 2.0;
    }
    for (int step = 0; step < 200 && high - low > 1e-12 * high; ++step) {
        const double middle = (low + high) / 2.0;
        (studentTwoSidedP(middle, df) > 2.0 * tail ? low : high) = middle;
    }
    return (low + high) / 2.0;
}

MeanDifference pairedTTest(std::span<const double> a, std::span<const double> b) {
    assert(a.size() == b.size() && a.size() >= 2);
    std::vector<double> differences(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        differences[i] = b[i] - a[i];
    }
    const double centre = mean(differences);
    const double n = static_cast<double>(differences.size());
    return tested("paired t-test", centre, std::sqrt(variance(differences, centre) / n), n - 1.0);
}

MeanDifference welchTTest(std::span<const double> a, std::span<const double> b) {
    assert(a.size() >= 2 && b.size() >= 2);
    const double meanA = mean(a);
    const double meanB = mean(b);
    const double na = static_cast<double>(a.size());
    const double nb = static_cast<double>(b.size());
    const double shareA = variance(a, meanA) / na;
    const double shareB = variance(b, meanB) / nb;
    const double error = std::sqrt(shareA + shareB);
    const double spread = shareA * shareA / (na - 1.0) + shareB * shareB / (nb - 1.0);
    // Two samples of 10 with equal variances give 4 / (2 / 9) = 18 degrees. Two constant samples
    // make spread 0, and na + nb - 2 avoids 0 / 0.
    const double df = spread > 0.0 ? (shareA + shareB) * (shareA + shareB) / spread : na + nb - 2.0;
    return tested("Welch's t-test", meanB - meanA, error, df);
}

}  // namespace ttt::study
