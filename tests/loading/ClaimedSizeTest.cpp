/*
 * Builds the headers of small JPEG and JPEG 2000 files in memory and checks which width, height
 * and bits per pixel ReadClaimedSize finds in them, or that it finds none. The builders join
 * segments and boxes with a vector `operator+`, and each table row holds the finished bytes. The
 * test serves these through a read callback, so it needs no file on disk. The table is put
 * together from the constants above it during static initialisation, so they must stay defined
 * before it.
 */
#include "loading/ClaimedSize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes BigEndian(std::uint64_t value, int size) {
    Bytes bytes;
    for (int i = size - 1; i >= 0; --i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    return bytes;
}

// The length counts its own two bytes, the precision, both sizes, the component count and three
// bytes per component: 17 for three components. Height comes before width.
Bytes JpegFrame(std::uint8_t marker, std::uint32_t width, std::uint32_t height,
                std::uint8_t components) {
    Bytes frame = {0xFF, marker};
    frame = frame + BigEndian(8 + 3 * components, 2) + Bytes{8} + BigEndian(height, 2) +
            BigEndian(width, 2) + Bytes{components};
    for (std::uint8_t c = 0; c < components; ++c) {
        frame = frame + Bytes{c, 0x11, 0};
    }
    return frame;
}

const Bytes kSoi = {0xFF, 0xD8};
// An APP1 segment of 300 bytes, a table before the frame, fill bytes before a marker.
const Bytes kApp1 = Bytes{0xFF, 0xE1} + BigEndian(300, 2) + Bytes(298, 0xFF);
const Bytes kHuffmanTable = Bytes{0xFF, 0xC4} + BigEndian(3, 2) + Bytes{0};

// `width` and `height` are the far corner on the reference grid, not the picture's size: 1000 x
// 800 with the origin at (200, 100) claims 800 x 700. Depths are stored less one, so 7 means 8
// bits.
Bytes Codestream(std::uint32_t width, std::uint32_t height, std::uint32_t left, std::uint32_t top,
                 const Bytes& depths) {
    Bytes bytes = Bytes{0xFF, 0x4F, 0xFF, 0x51} + BigEndian(38 + 3 * depths.size(), 2) +
                  BigEndian(0, 2) + BigEndian(width, 4) + BigEndian(height, 4) +
                  BigEndian(left, 4) + BigEndian(top, 4) + BigEndian(width, 4) +
                  BigEndian(height, 4) + BigEndian(0, 8) + BigEndian(depths.size(), 2);
    for (std::uint8_t depth : depths) {
        bytes = bytes + Bytes{depth, 1, 1};
    }
    return bytes;
}

// The length includes the 8 bytes of length and type. `type` must have four characters, hence the
// spaces in "jP  ".
Bytes Box(const char* type, const Bytes& body) {
    Bytes type4(type, type + 4);
    return BigEndian(8 + body.size(), 4) + type4 + body;
}

struct ClaimedCase {
    const char* name;
    FREE_IMAGE_FORMAT format;
    int flags;
    Bytes file;
    // Empty where no size is to be had, such as a height of 0 or an origin at the right edge,
    // which leaves a width of 100 - 100 = 0.
    std::optional<ClaimedSize> claimed;
};

const ClaimedCase kCases[] = {
    {"BaselineColour", FIF_JPEG, 0, kSoi + JpegFrame(0xC0, 640, 480, 3), ClaimedSize{640, 480, 24}},
    {"ProgressiveGreyBehindSegmentsAndFill", FIF_JPEG, 0,
     kSoi + kApp1 + kHuffmanTable + Bytes{0xFF} + JpegFrame(0xC2, 22500, 33300, 1),
     ClaimedSize{22500, 33300, 8}},
    {"CmykAsColour", FIF_JPEG, 0, kSoi + JpegFrame(0xC1, 10, 20, 4), ClaimedSize{10, 20, 24}},
    {"CmykKept", FIF_JPEG, JPEG_CMYK, kSoi + JpegFrame(0xC1, 10, 20, 4), ClaimedSize{10, 20, 32}},
    {"HeightLeftToALaterMarker", FIF_JPEG, 0, kSoi + JpegFrame(0xC0, 10, 0, 3), std::nullopt},
    {"CutBeforeTheFrame", FIF_JPEG, 0, kSoi + Bytes(kApp1.begin(), kApp1.begin() + 100),
     std::nullopt},
    {"NotAJpeg", FIF_JPEG, 0, Bytes{0x89, 'P', 'N', 'G'}, std::nullopt},
    {"CodestreamWithAnOrigin", FIF_J2K, 0, Codestream(1000, 800, 200, 100, {7, 7, 7}),
     ClaimedSize{800, 700, 24}},
    {"CodestreamDeepAndWide", FIF_J2K, 0, Codestream(50, 40, 0, 0, {7, 11, 7, 7, 7}),
     ClaimedSize{50, 40, 64}},
    {"CodestreamEmpty", FIF_J2K, 0, Codestream(100, 100, 100, 0, {7}), std::nullopt},
    {"Jp2", FIF_JP2, 0,
     Box("jP  ", {0x0D, 0x0A, 0x87, 0x0A}) + Box("ftyp", Bytes(12, 0)) + Box("jp2h", Bytes(30, 0)) +
         Box("jp2c", Codestream(300, 200, 0, 0, {7})),
     ClaimedSize{300, 200, 8}},
    {"Jp2WithoutCodestream", FIF_JP2, 0, Box("jP  ", {0x0D, 0x0A, 0x87, 0x0A}), std::nullopt},
    {"OtherFormat", FIF_PNG, 0, kSoi + JpegFrame(0xC0, 640, 480, 3), std::nullopt},
};

class ClaimedSizes : public testing::TestWithParam<ClaimedCase> {};

TEST_P(ClaimedSizes, AreReadFromTheHeaderAlone) {
    const Bytes& file = GetParam().file;
    const auto read = [&file](std::uint64_t offset, void* into, std::size_t size) {
        // Tested first because the unsigned subtraction below would wrap for an offset past the
        // end. A read that runs over the end is cut short: 8 bytes asked for at offset 2 of a
        // 4-byte file give 2.
        if (offset >= file.size()) {
            return std::size_t{0};
        }
        const std::size_t count = std::min<std::size_t>(size, file.size() - offset);
        std::memcpy(into, file.data() + offset, count);
        return count;
    };
    EXPECT_EQ(ReadClaimedSize(GetParam().format, GetParam().flags, read), GetParam().claimed);
}

INSTANTIATE_TEST_SUITE_P(Rows, ClaimedSizes, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
