// The whole output of a run, pinned for start seconds spread over the clock's range. The
// digests were taken from the bytes of the program as a process, under a frozen clock, from
// a build whose output had been checked independently. Any change to the inside of the
// program must keep every byte of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string_view>

#include "support/fixtures.h"

namespace ttt {
namespace {

// 64-bit FNV-1a: small, and enough to tell two runs apart.
std::uint64_t digest(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325;
    for (const char byte : bytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x100000001b3;
    }
    return hash;
}

TEST(PinnedOutput, EveryByteOfARunStaysAsRecorded) {
    struct Case {
        std::time_t second;
        std::size_t length;
        std::uint64_t digest;
    };
    const Case cases[] = {
        {0, 80374, 0x2b45e9c128d087e9},           // 1970-01-01 00:00:00
        {1000000000, 73102, 0xca8fe3b4e7d665ca},  // 2001-09-09 01:46:40
        {1262304000, 78925, 0x4f7e2911346c765b},  // 2010-01-01 00:00:00
        {1500000000, 80059, 0x98308fadc2d12747},  // 2017-07-14 02:40:00
        {1767225600, 74317, 0x9718e84cc6205c12},  // 2026-01-01 00:00:00
        {2000000000, 80410, 0xa0e608a0c1ac1131},  // 2033-05-18 03:33:20
        {4000000000, 79951, 0x5eeab5436e7de2f6},  // 2096-10-02 07:06:40
        {4294967295, 80644, 0xadbb8248e21515ba},  // 2106-02-07 06:28:15
    };
    for (const Case& c : cases) {
        const support::ProgramRun run = support::runProgramAt(c.second);
        EXPECT_EQ(run.status, 0) << c.second;
        EXPECT_EQ(run.out.size(), c.length) << c.second;
        EXPECT_EQ(digest(run.out), c.digest) << c.second;
    }
}

}  // namespace
}  // namespace ttt
