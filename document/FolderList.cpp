/*
 * Finds the picture a step away from a given path, either in a list the user named or in the
 * path's folder. The folder is read afresh for every such step, filtered by what FreeImage can
 * read and sorted with NaturalLess; the binary search for the current name uses the same order and
 * would miss without it. CFolderList looks in its named list first and turns to the folder only
 * for a path that is not in it.
 */
#include "document/FolderList.h"

#include <FreeImage.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

char Lower(char c) {
    // The cast matters: tolower is undefined for negative values, which the bytes of non-ASCII
    // names can be where char is signed.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// -1, 0 or 1 as the natural order places a before b, beside it, or after it.
int NaturalCompare(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            // Whole digit runs are compared as text, first by length and then digit by digit, so a
            // number of any length cannot overflow. For "img2" and "img10" the lengths are 1 and
            // 2, which puts "img2" first.
            std::size_t endA = i, endB = j;
            while (endA < a.size() && IsDigit(a[endA])) {
                ++endA;
            }
            while (endB < b.size() && IsDigit(b[endB])) {
                ++endB;
            }
            // Leading zeros do not change a value.
            std::size_t startA = i, startB = j;
            // Stops before the last digit, so "000" still compares as "0".
            while (startA + 1 < endA && a[startA] == '0') {
                ++startA;
            }
            while (startB + 1 < endB && b[startB] == '0') {
                ++startB;
            }
            const std::size_t lengthA = endA - startA, lengthB = endB - startB;
            if (lengthA != lengthB) {
                return lengthA < lengthB ? -1 : 1;
            }
            if (const int order = a.compare(startA, lengthA, b, startB, lengthB); order != 0) {
                return order < 0 ? -1 : 1;
            }
            i = endA;
            j = endB;
            continue;
        }
        const char ca = Lower(a[i]), cb = Lower(b[j]);
        if (ca != cb) {
            return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb) ? -1 : 1;
        }
        ++i;
        ++j;
    }
    // One name begins with the other; the shorter comes first.
    if (i < a.size() || j < b.size()) {
        return i < a.size() ? 1 : -1;
    }
    return 0;
}

}  // namespace

bool NaturalLess(const std::string& a, const std::string& b) {
    const int order = NaturalCompare(a, b);
    // "img01" and "img1" are equal in natural order, so the bytes decide and "img01" comes first.
    // Only identical names then count as equal, which lets PictureBeside find an exact name.
    return order != 0 ? order < 0 : a < b;
}

bool IsReadablePictureName(const std::string& name) {
    // FreeImage takes a name without a dot for an extension of its own.
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) {
        return false;
    }
    const FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(name.c_str());
    return format != FIF_UNKNOWN && FreeImage_FIFSupportsReading(format);
}

std::vector<std::string> PicturesBeside(const std::string& path) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code error;
    // Empty for a bare file name. The current directory is then read, but the results stay bare
    // names, in the same form as path.
    const fs::path folder = fs::path(path).parent_path();
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error), end;
         !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.' || !IsReadablePictureName(name)) {
            continue;
        }
        // Kept apart from error, which ends the loop: an entry whose type cannot be read is only
        // skipped.
        std::error_code kind;
        if (it->is_regular_file(kind)) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end(), NaturalLess);
    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const std::string& name : names) {
        paths.push_back((folder / name).string());
    }
    return paths;
}

std::optional<std::string> PictureBeside(const std::string& path, int step) {
    namespace fs = std::filesystem;
    const std::vector<std::string> pictures = PicturesBeside(path);
    const std::string name = fs::path(path).filename().string();
    const auto byName = [](const std::string& full, const std::string& key) {
        return NaturalLess(fs::path(full).filename().string(), key);
    };
    const auto at = std::lower_bound(pictures.begin(), pictures.end(), name, byName);
    const bool present = at != pictures.end() && fs::path(*at).filename().string() == name;
    std::ptrdiff_t index = at - pictures.begin();
    // When the name is gone, at already points to its successor, so a forward step counts one
    // less. With a, c and e in the folder and d missing, index is 2: step 1 gives e and step -1
    // gives c.
    if (step > 0) {
        index += present ? step : step - 1;
    } else {
        index += step;
    }
    if (index < 0 || index >= static_cast<std::ptrdiff_t>(pictures.size())) {
        return std::nullopt;
    }
    return pictures[static_cast<std::size_t>(index)];
}

void CFolderList::Name(const std::vector<std::string>& pictures) {
    m_named.clear();
    for (const std::string& picture : pictures) {
        if (std::find(m_named.begin(), m_named.end(), picture) == m_named.end()) {
            m_named.push_back(picture);
        }
    }
}

bool CFolderList::Names(const std::string& path) const {
    return std::find(m_named.begin(), m_named.end(), path) != m_named.end();
}

std::optional<std::string> CFolderList::Beside(const std::string& path, int step) const {
    const auto at = std::find(m_named.begin(), m_named.end(), path);
    // Paths are compared as plain strings, so another spelling of a named file goes to the folder.
    if (at == m_named.end()) {
        return PictureBeside(path, step);
    }
    const std::ptrdiff_t index = (at - m_named.begin()) + step;
    // The ends of the named list do not lead on into the folder.
    if (index < 0 || index >= static_cast<std::ptrdiff_t>(m_named.size())) {
        return std::nullopt;
    }
    return m_named[static_cast<std::size_t>(index)];
}

// Ask Beside for a neighbour before this call: afterwards the path is no longer in the list, and a
// step from it would go through the folder.
void CFolderList::Remove(const std::string& path) {
    m_named.erase(std::remove(m_named.begin(), m_named.end(), path), m_named.end());
}
