// The one way a test runs a comparison of the fast paths with their plain oracles on every
// instruction set this processor runs: the area kernels, the pixel gather and the filtered
// passes all follow the set chosen here.
#pragma once

#include "kernels/InstructionSet.h"

#include <gtest/gtest.h>

#include <string>

// Runs every fast path with one set for as long as it lives; the widest set runs after it.
class ChosenInstructionSet {
  public:
    explicit ChosenInstructionSet(InstructionSet set) { ChooseInstructionSet(set); }
    ~ChosenInstructionSet() { ChooseInstructionSet(std::nullopt); }
    ChosenInstructionSet(const ChosenInstructionSet&) = delete;
    ChosenInstructionSet& operator=(const ChosenInstructionSet&) = delete;
};

// Runs `body` once with each supported set, the plain one first, its failures traced with the
// set's name; a fatal failure ends the runs.
template <class Body>
void OnEveryInstructionSet(Body&& body) {
    for (const InstructionSet set : SupportedInstructionSets()) {
        const ChosenInstructionSet chosen(set);
        SCOPED_TRACE(std::string(InstructionSetName(set)) + " instruction set");
        body();
        if (testing::Test::HasFatalFailure()) {
            return;
        }
    }
}
