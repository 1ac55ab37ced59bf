/*
 * Sets the time limit on each test before any runs.
 */
#include <gtest/gtest.h>

#include "support/time_limit.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ttt::support::limitEachTest();
    return RUN_ALL_TESTS();
}
