#include "cli/progress.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

namespace ttt::cli {
namespace {

// The lines drawn, without the carriage returns and erasures around them.
std::string drawn(const std::string& terminal) {
    std::string lines;
    for (std::size_t at = terminal.find('\r'); at != std::string::npos;
         at = terminal.find('\r', at + 1)) {
        const std::size_t end = terminal.find("\x1b[K", at);
        if (end > at + 1) {
            lines += terminal.substr(at + 1, end - at - 1) + "\n";
        }
    }
    return lines;
}

TEST(Progress, DrawsTheBarAndTheTimeLeftAtMostTenTimesASecond) {
    std::ostringstream terminal;
    {
        Progress progress(40, &terminal);
        progress.update(0, 0.0);
        progress.update(10, 3.0);
        progress.update(11, 3.05);  // too soon after the last
        progress.update(30, 90.0);
        progress.update(40, 90.01);  // the last is always drawn
    }
    EXPECT_EQ(drawn(terminal.str()),
              "0 of 40 runs [..............................] 0:00 elapsed, --:-- left\n"
              "10 of 40 runs [#######.......................] 0:03 elapsed, 0:09 left\n"
              "30 of 40 runs [######################........] 1:30 elapsed, 0:30 left\n"
              "40 of 40 runs [##############################] 1:30 elapsed, 0:00 left\n");
    EXPECT_TRUE(terminal.str().ends_with("\x1b[K\r\x1b[K")) << "the end clears the line";
}

TEST(Progress, ALongStudyShortensTheBarToFitTheLine) {
    std::ostringstream terminal;
    Progress progress(1'000'000, &terminal);
    progress.update(999'999, 40'000.0);
    const std::string line = drawn(terminal.str());
    EXPECT_EQ(line,
              "999999 of 1000000 runs [#########################.] 11:06:40 elapsed, 0:00 "
              "left\n");
    EXPECT_LE(line.size() - 1, 79u);
}

// Without a terminal to draw on, updating and clearing the line write nowhere: not to the
// program's own streams either, which the test holds while the line lives.
TEST(Progress, DrawsNothingWithoutATerminal) {
    std::ostringstream out;
    std::ostringstream errors;
    std::streambuf* const realOut = std::cout.rdbuf(out.rdbuf());
    std::streambuf* const realErrors = std::cerr.rdbuf(errors.rdbuf());
    {
        Progress progress(5, nullptr);
        progress.update(1, 1.0);
        progress.update(5, 2.0);
        progress.clear();
    }
    std::cout.rdbuf(realOut);
    std::cerr.rdbuf(realErrors);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(errors.str(), "");
}

}  // namespace
}  // namespace ttt::cli
