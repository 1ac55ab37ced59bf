#pragma once

#include <atomic>

namespace ttt {

namespace detail {
inline std::atomic<bool> baselineOnly{false};
}  // namespace detail

// Whether this processor runs AVX2, asked once. The widest loops of the learner have a form
// for it beside the build's baseline, and run that form where the processor has it, unless
// a BaselineOnly lives.
inline bool processorHasAvx2() {
#if defined(__x86_64__)
    static const bool has = __builtin_cpu_supports("avx2") != 0;
    return has && !detail::baselineOnly.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

// While a BaselineOnly lives, the widest loops take their baseline's form on any processor,
// as the baseline processor does: a test runs both forms on the same data so.
class BaselineOnly {
public:
    BaselineOnly() { detail::baselineOnly.store(true); }
    ~BaselineOnly() { detail::baselineOnly.store(false); }
    BaselineOnly(const BaselineOnly&) = delete;
    BaselineOnly& operator=(const BaselineOnly&) = delete;
};

}  // namespace ttt
