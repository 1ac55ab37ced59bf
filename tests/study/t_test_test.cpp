#include "study/t_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ttt::study {
namespace {

// Student's t against its tables: the 97.5 % points, and the p-values that follow from a
// closed form (one degree of freedom is Cauchy's, P(|T| > 1) = 1/2; for two,
// P(|T| > t) = 1 - t / sqrt(t^2 + 2)).
TEST(TTest, StudentsDistributionMatchesItsTables) {
    const std::vector<std::pair<double, double>> points = {{1, 12.706205}, {2, 4.302653},
                                                           {5, 2.570582},  {10, 2.228139},
                                                           {30, 2.042272}, {1e6, 1.959966}};
    for (const auto& [df, t] : points) {
        EXPECT_NEAR(studentQuantileAbove(0.025, df), t, 5e-5 * t) << df;
        EXPECT_NEAR(studentTwoSidedP(t, df), 0.05, 2e-5) << df;
    }
    EXPECT_NEAR(studentTwoSidedP(1.0, 1.0), 0.5, 1e-12);
    EXPECT_NEAR(studentTwoSidedP(-1.0, 1.0), 0.5, 1e-12);
    EXPECT_EQ(studentTwoSidedP(0.0, 7.0), 1.0);
    for (const double t : {0.5, 1.5, 3.4641016, 10.0}) {
        EXPECT_NEAR(studentTwoSidedP(t, 2.0), 1.0 - t / std::sqrt(t * t + 2.0), 1e-12) << t;
    }
}

// The sleep data of Student (1908), as R's t.test gives them: the extra hours of sleep of
// ten patients under two drugs.
const std::vector<double> DrugOne = {0.7, -1.6, -0.2, -1.2, -0.1, 3.4, 3.7, 0.8, 0.0, 2.0};
const std::vector<double> DrugTwo = {1.9, 0.8, 1.1, 0.1, -0.1, 4.4, 5.5, 1.6, 4.6, 3.4};

TEST(TTest, GivesThePublishedValuesOfSmallSamples) {
    struct Case {
        MeanDifference result;
        MeanDifference expected;
    };
    const std::vector<Case> cases = {
        // t.test(extra ~ group, data = sleep, paired = TRUE)
        {pairedTTest(DrugTwo, DrugOne),
         {"paired t-test", -1.58, -2.4598858, -0.7001142, -4.0621, 9, 0.002833}},
        // t.test(extra ~ group, data = sleep)
        {welchTTest(DrugTwo, DrugOne),
         {"Welch's t-test", -1.58, -3.3654832, 0.2054832, -1.8608, 17.776, 0.07939}},
        // By hand: differences 1, 2, 3 have mean 2 and standard error 1 / sqrt(3); with two
        // degrees of freedom p = 1 - t / sqrt(t^2 + 2) and the 97.5 % point is 4.302653.
        {pairedTTest(std::vector<double>{1, 2, 3}, std::vector<double>{2, 4, 6}),
         {"paired t-test", 2.0, 2.0 - 2.484138, 2.0 + 2.484138, 3.4641016, 2,
          1.0 - 3.4641016 / std::sqrt(14.0)}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result.test, c.expected.test);
        EXPECT_NEAR(c.result.difference, c.expected.difference, 1e-9);
        EXPECT_NEAR(c.result.low, c.expected.low, 5e-6);
        EXPECT_NEAR(c.result.high, c.expected.high, 5e-6);
        EXPECT_NEAR(c.result.t, c.expected.t, 5e-5);
        EXPECT_NEAR(c.result.df, c.expected.df, 5e-4);
        EXPECT_NEAR(c.result.p, c.expected.p, 5e-6);
    }
}

// Samples that do not vary leave no error to divide by: the interval is the difference
// itself, p is 1 for no difference, and any other difference has no test.
TEST(TTest, SamplesThatDoNotVaryGiveADefinedResult) {
    const std::vector<double> same = {40, 55, 70};
    const MeanDifference itself = pairedTTest(same, same);
    EXPECT_EQ(itself.difference, 0.0);
    EXPECT_EQ(itself.low, 0.0);
    EXPECT_EQ(itself.high, 0.0);
    EXPECT_EQ(itself.p, 1.0);
    EXPECT_FALSE(itself.varies);
    const MeanDifference shifted = pairedTTest(same, std::vector<double>{45, 60, 75});
    EXPECT_EQ(shifted.difference, 5.0);
    EXPECT_EQ(shifted.low, 5.0);
    EXPECT_FALSE(shifted.varies) << "no test to give";
    EXPECT_TRUE(pairedTTest(same, std::vector<double>{45, 60, 76}).varies);
    const MeanDifference flat = welchTTest(std::vector<double>{3, 3}, std::vector<double>{3, 3, 3});
    EXPECT_EQ(flat.p, 1.0);
    EXPECT_EQ(welchTTest(std::vector<double>{3, 3}, std::vector<double>{4, 4}).p, 0.0);
}

// Near the point where the incomplete beta function switches to its other continued
// fraction, Student's distribution keeps to its closed forms of one and two degrees of
// freedom: the Cauchy distribution, 1 - 2 atan(t) / pi, and 1 - t / sqrt(t^2 + 2). The switch
// comes at t = 1 for one degree and at t = sqrt(1.5) for two.
TEST(TTest, StudentsDistributionKeepsToItsClosedFormsAcrossTheSwitch) {
    const double pi = std::acos(-1.0);
    for (const double t : {0.5, 0.99, 0.999999, 1.0, 1.000001, 1.01, 2.0, 10.0, 1000.0}) {
        EXPECT_NEAR(studentTwoSidedP(t, 1), 1.0 - 2.0 * std::atan(t) / pi, 1e-12) << t;
    }
    const double turn = std::sqrt(1.5);
    for (const double t :
         {0.5, turn - 1e-3, turn - 1e-9, turn, turn + 1e-9, turn + 1e-3, 3.0, 50.0}) {
        EXPECT_NEAR(studentTwoSidedP(t, 2), 1.0 - t / std::sqrt(t * t + 2.0), 1e-12) << t;
    }
}

}  // namespace
}  // namespace ttt::study
