/*
 * Answers which instruction set the passes run with: a stored choice wins, otherwise the
 * processor's own widest. The choice is shared by every thread.
 */
#include "resize/InstructionSet.h"

#include <atomic>

namespace {

// -1: no set chosen, the widest supported one runs.
std::atomic<int> g_chosen{-1};

bool RunsAvx2() {
    // The static keeps the processor's answer, so it is asked for once.
    static const bool runs = __builtin_cpu_supports("avx2");
    return runs;
}

}  // namespace

InstructionSet ActiveInstructionSet() {
    const int chosen = g_chosen.load(std::memory_order_relaxed);
    if (chosen >= 0) {
        return static_cast<InstructionSet>(chosen);
    }
    return RunsAvx2() ? InstructionSet::kAvx2 : InstructionSet::kPlain;
}

std::vector<InstructionSet> SupportedInstructionSets() {
    std::vector<InstructionSet> sets{InstructionSet::kPlain};
    if (RunsAvx2()) {
        sets.push_back(InstructionSet::kAvx2);
    }
    return sets;
}

void ChooseInstructionSet(std::optional<InstructionSet> set) {
    // Relaxed order is enough here, as the number guards no other data.
    g_chosen.store(set ? static_cast<int>(*set) : -1, std::memory_order_relaxed);
}
