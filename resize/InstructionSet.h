// The instruction sets that the passes' inner loops are compiled for, and the one they run
// with. Every set computes the same bytes: each lane does the arithmetic that the plain code
// does for one byte, in the same order.
#pragma once

#include <optional>
#include <vector>

enum class InstructionSet { kPlain, kAvx2 };

// The widest set this processor runs, unless a test has chosen one.
InstructionSet ActiveInstructionSet();

// The sets this processor runs, the plain one first.
std::vector<InstructionSet> SupportedInstructionSets();

// For tests that compare every set: runs the passes with `set` (one of the supported sets)
// until it is called again with nullopt.
void ChooseInstructionSet(std::optional<InstructionSet> set);
