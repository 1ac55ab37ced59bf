/*
 * Pins the exact bytes and the flushing of Console on an in-memory stream, and how much input
 * waitForCharacter consumes.
 */
#include "driver/console.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace ttt {
namespace {

// Counts the flushes that reach the buffer.
class CountingBuffer : public std::stringbuf {
public:
    int flushes = 0;

protected:
    // A flush of the stream arrives here as a sync of its buffer.
    int sync() override {
        ++flushes;
        return std::stringbuf::sync();
    }
};

TEST(Console, WritesCursorMovesTextNumbersAndLineEnds) {
    CountingBuffer buffer;
    std::ostream out(&buffer);
    Console console(out);
    // The column is passed first, but the escape sequence names the row first: (32, 10) becomes
    // 10;32.
    console.moveTo(32, 10);
    console.write("Score ");
    console.write(std::int64_t{1247});
    EXPECT_EQ(buffer.flushes, 0);
    console.lineEnd();
    EXPECT_EQ(buffer.flushes, 1);
    EXPECT_EQ(buffer.str(), "\x1b[10;32HScore 1247\n");
}

TEST(Console, WaitingSkipsBlanksAndLineEndsAndStopsAtTheFirstOtherCharacter) {
    struct Case {
        const char* input;
        const char* left;  // what stays unread
    };
    const Case cases[] = {
        {"x\n", "\n"}, {"  \t\n\r\nqrest", "rest"}, {"", ""}, {"   \n\n\t", ""}, {".", ""},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.input);
        waitForCharacter(in);
        std::string left;
        // With a null character as delimiter, getline also takes newlines, so left receives the
        // whole unread rest.
        std::getline(in, left, '\0');
        EXPECT_EQ(left, c.left) << '"' << c.input << '"';
    }
}

}  // namespace
}  // namespace ttt
