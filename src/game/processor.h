#pragma once

namespace ttt {

// Whether this processor runs AVX2, asked once. The widest loops of the learner have a form
// for it beside the build's baseline, and run that form where the processor has it.
inline bool processorHasAvx2() {
#if defined(__x86_64__)
    static const bool has = __builtin_cpu_supports("avx2") != 0;
    return has;
#else
    return false;
#endif
}

}  // namespace ttt
