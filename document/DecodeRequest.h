// What the loader asks of the decoder process, carried on its command line.
#pragma once

#include "document/PictureBudget.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct DecodeRequest {
    std::string path;
    int flags = 0;
    PictureBudget budget;
    std::uint64_t addressSpaceBytes = 0;
    std::uint64_t processorSeconds = 0;

    // The path comes last and is never parsed as an option, whatever it starts with.
    std::vector<std::string> ToArguments() const;
    static std::optional<DecodeRequest> FromArguments(int argc, const char* const* argv);
};

// The descriptor on which the decoder finds the memory file for its answer.
constexpr int kAnswerDescriptor = 3;

// Exit statuses of the decoder. The answer itself says whether the picture loaded.
constexpr int kDecoderAnswered = 0;
constexpr int kDecoderBadRequest = 2;
constexpr int kDecoderCannotAnswer = 3;
constexpr int kDecoderOutOfMemory = 4;
