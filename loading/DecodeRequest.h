// What the loader asks of the decoder process, sent once the decoder has started.
#pragma once

#include "loading/PictureBudget.h"
#include "loading/PicturePages.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct DecodeRequest {
    std::string path;
    int flags = 0;
    // Of a file of pages (a multi-page TIFF, an icon, an animated GIF); 0 or the opening page
    // for any other.
    unsigned page = kOpeningPage;
    // Of a GIF's block after the first: where the file holds it, as the block before it said.
    std::uint64_t offset = 0;
    PictureBudget budget;
    std::uint64_t addressSpaceBytes = 0;
    std::uint64_t processorSeconds = 0;

    // Each field ends with a zero byte; the path comes last and may hold any other byte.
    std::string ToMessage() const;
    static std::optional<DecodeRequest> FromMessage(std::string_view message);
};

// The descriptors on which the decoder finds the memory file for its answer, and the socket on
// which the request comes, followed by the end of the stream.
constexpr int kAnswerDescriptor = 3;
constexpr int kRequestDescriptor = 4;

// No request, not even a path, is longer.
constexpr std::size_t kMaxRequestBytes = 64 * 1024;

// Exit statuses of the decoder. The answer itself says whether the picture loaded.
constexpr int kDecoderAnswered = 0;
constexpr int kDecoderNotNeeded = 1;  // the request stream ended before any request
constexpr int kDecoderBadRequest = 2;
constexpr int kDecoderCannotAnswer = 3;
constexpr int kDecoderOutOfMemory = 4;
