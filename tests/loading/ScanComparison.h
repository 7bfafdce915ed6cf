// korvel's scan decode beside libjpeg's decode of the same file, as the tests and the fuzzer
// compare them: each gives its coefficients or says why not, and Difference names the first
// coefficient where they part.
#pragma once

#include "LibjpegCoefficients.h"
#include "loading/decoder/JpegCoefficientRows.h"
#include "loading/decoder/JpegDecompression.h"
#include "loading/decoder/JpegFileSource.h"
#include "loading/decoder/JpegScanDecode.h"

#include <csetjmp>
#include <cstdio>
#include <string>
#include <thread>

inline bool ReadHeader(Decompression& decompression) {
    if (setjmp(decompression.errors.exit)) {
        return false;
    }
    jpeg_read_header(&decompression.info, TRUE);
    return true;
}

inline bool LibjpegRows(Decompression& decompression, DecodedCoefficients& rows) {
    if (setjmp(decompression.errors.exit)) {
        return false;
    }
    rows = RowsOfArrays(decompression.info, jpeg_read_coefficients(&decompression.info));
    return true;
}

// libjpeg's coefficients, when it decodes the file without an error or a warning.
inline bool Libjpeg(std::FILE* file, DecodedCoefficients& rows) {
    Decompression decompression;
    jpeg_stdio_src(&decompression.info, file);
    return ReadHeader(decompression) && LibjpegRows(decompression, rows) &&
           !decompression.errors.warned;
}

enum class Scan { kNotTaken, kRefused, kDecoded };

// The coefficients the decoder hands over, read as the band load reads them.
inline Scan Own(std::FILE* file, DecodedCoefficients& rows) {
    Decompression decompression;
    jpeg_decompress_struct& info = decompression.info;
    const JpegFileSource source(info, file);
    if (!ReadHeader(decompression)) {
        return Scan::kNotTaken;
    }
    CoefficientRing ring(info);
    JpegScanDecode scan;
    if (!scan.Prepare(info)) {
        return Scan::kNotTaken;
    }
    std::thread reader([&] { ReadRing(info, ring, rows); });
    const bool decoded = scan.Decode(ring) && !decompression.errors.warned;
    if (decoded) {
        ring.Finish();
    } else {
        ring.Abandon();
    }
    reader.join();
    return decoded ? Scan::kDecoded : Scan::kRefused;
}

// The first coefficient that differs, or nothing.
inline std::string Difference(const DecodedCoefficients& expected,
                              const DecodedCoefficients& actual) {
    if (expected.size() != actual.size()) {
        return "components differ";
    }
    for (std::size_t c = 0; c < expected.size(); ++c) {
        if (expected[c].size() != actual[c].size()) {
            return "component " + std::to_string(c) + ": rows differ";
        }
        for (std::size_t r = 0; r < expected[c].size(); ++r) {
            for (std::size_t i = 0; i < expected[c][r].size(); ++i) {
                if (expected[c][r][i] != actual[c][r][i]) {
                    return "component " + std::to_string(c) + ", block row " + std::to_string(r) +
                           ", block " + std::to_string(i / DCTSIZE2) + ", coefficient " +
                           std::to_string(i % DCTSIZE2) + ": libjpeg " +
                           std::to_string(expected[c][r][i]) + ", here " +
                           std::to_string(actual[c][r][i]);
                }
            }
        }
    }
    return {};
}
