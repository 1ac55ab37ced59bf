#pragma once

#include <ctime>
#include <ostream>
#include <streambuf>

namespace ttt::bench {

// Takes every character and keeps none, so the formatting is still paid for.
class NullBuffer : public std::streambuf {
protected:
    int_type overflow(int_type character) override { return traits_type::not_eof(character); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

struct NullStream : std::ostream {
    NullStream() : std::ostream(&buffer) {}
    NullBuffer buffer;
};

// 2026-01-01 00:00:00 UTC: every benchmark works on the same pool.
inline constexpr std::time_t FixedSecond = 1767225600;

}  // namespace ttt::bench
