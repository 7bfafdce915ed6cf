/*
 * Answers which instruction set runs: a choice stored in one atomic wins, otherwise the
 * processor's own ability decides.
 */
#include "kernels/InstructionSet.h"

#include <atomic>

namespace {

// -1: no set chosen, the widest supported one runs.
std::atomic<int> g_chosen{-1};

bool ProcessorRunsAvx2() {
#if KORVEL_X86
    // The processor is asked once, at the first call; later calls read the stored answer.
    static const bool runs = __builtin_cpu_supports("avx2");
    return runs;
#else
    return false;
#endif
}

}  // namespace

InstructionSet ActiveInstructionSet() {
    // Relaxed order is enough because no other data is published along with this value.
    const int chosen = g_chosen.load(std::memory_order_relaxed);
    if (chosen >= 0) {
        return static_cast<InstructionSet>(chosen);
    }
    return ProcessorRunsAvx2() ? InstructionSet::kAvx2 : InstructionSet::kPlain;
}

std::vector<InstructionSet> SupportedInstructionSets() {
    std::vector<InstructionSet> sets{InstructionSet::kPlain};
    if (ProcessorRunsAvx2()) {
        sets.push_back(InstructionSet::kAvx2);
    }
    return sets;
}

void ChooseInstructionSet(std::optional<InstructionSet> set) {
    g_chosen.store(set ? static_cast<int>(*set) : -1, std::memory_order_relaxed);
}

const char* InstructionSetName(InstructionSet set) {
    return set == InstructionSet::kAvx2 ? "AVX2" : "plain";
}
