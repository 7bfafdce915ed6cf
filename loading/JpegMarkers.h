// The markers of a JPEG file that korvel's readers of its segments tell apart, and the rules
// that sort them. A marker is 0xFF and the byte after it; more 0xFF bytes may stand before
// that byte as fill.
#pragma once

#include <cstdint>

namespace jpeg_marker {

constexpr std::uint8_t kPrefix = 0xFF;
constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kFirstRestart = 0xD0;
constexpr std::uint8_t kLastRestart = 0xD7;
constexpr std::uint8_t kFirstApplication = 0xE0;
constexpr std::uint8_t kLastApplication = 0xEF;
constexpr std::uint8_t kAdobe = 0xEE;  // APP14
constexpr std::uint8_t kComment = 0xFE;

constexpr bool IsRestart(std::uint8_t marker) {
    return marker >= kFirstRestart && marker <= kLastRestart;
}

// Markers without a length, but for the end of image, which ends the reading: the restart
// markers, TEM and the start of image.
constexpr bool StandsAlone(std::uint8_t marker) {
    return IsRestart(marker) || marker == kStartOfImage || marker == 0x01;
}

// The start of a frame: every marker from 0xC0 to 0xCF but the Huffman tables (0xC4), the
// one JPEG reserves (0xC8) and the arithmetic conditioning (0xCC).
constexpr bool StartsFrame(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// A progressive frame, of Huffman or arithmetic coding, sequential or differential.
constexpr bool StartsProgressiveFrame(std::uint8_t marker) {
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

}  // namespace jpeg_marker
