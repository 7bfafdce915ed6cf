// The one instruction-set switch of the program: the sets that the fast paths are compiled for,
// and the one they run with. The area kernels, the pixel gather's shuffles and the filtered
// passes all read it, so a test that chooses a set chooses it for all of them.
//
// Every set computes the same bytes: each lane does the arithmetic that the plain code does for
// one element, in the same order.
#pragma once

#include <optional>
#include <vector>

// Only x86 processors may run AVX2. Elsewhere a function marked KORVEL_AVX2 is plain code that
// is never chosen, and the intrinsics files compile to nothing.
#if defined(__x86_64__) || defined(__i386__)
#define KORVEL_X86 1
// One function compiled for AVX2; the rest of the program keeps the baseline set.
#define KORVEL_AVX2 __attribute__((target("avx2")))
#else
#define KORVEL_X86 0
#define KORVEL_AVX2
#endif

enum class InstructionSet { kPlain, kAvx2 };

// The widest set this processor runs, unless a test has chosen one.
InstructionSet ActiveInstructionSet();

inline bool RunsAvx2() {
    return ActiveInstructionSet() == InstructionSet::kAvx2;
}

// The sets this processor runs, the plain one first.
std::vector<InstructionSet> SupportedInstructionSets();

// For tests that compare every set: every fast path runs with `set` (one of the supported sets)
// until it is called again with nullopt.
void ChooseInstructionSet(std::optional<InstructionSet> set);

const char* InstructionSetName(InstructionSet set);
