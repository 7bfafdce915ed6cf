/*
 * Decides which decoder program to start from where the running program lies. The path from
 * /proc/self/exe is classed as installed, in the build tree or elsewhere, and DecoderForProgram
 * turns that into a decoder's path. The checks look at the file system on each call; nothing is
 * cached.
 */
#include "loading/ProgramPlace.h"

#include <unistd.h>

#include <climits>

namespace {

constexpr const char* kDecoderName = "korvel-decode";

std::string FolderOf(const std::string& path) {
    // Keeps the trailing slash. Without any slash, npos + 1 wraps to 0 and the folder is empty.
    return path.substr(0, path.rfind('/') + 1);
}

bool Runnable(const std::string& path) {
    return !path.empty() && access(path.c_str(), X_OK) == 0;
}

bool Inside(const std::string& path, const std::string& folder) {
    if (folder.empty()) {
        return false;
    }
    // The closing slash keeps /src/build2/app from counting as inside /src/build.
    const std::string prefix = folder.back() == '/' ? folder : folder + '/';
    return path.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::string RunningProgramPath() {
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return {};
    }
    // readlink writes no terminator, so the length must be passed on.
    return std::string(self, static_cast<std::size_t>(length));
}

std::string InstalledDecoderPath(const std::string& programPath) {
    return FolderOf(programPath) + KORVEL_DECODER_FROM_PROGRAM;
}

ProgramPlace PlaceOfProgram(const std::string& programPath, const std::string& buildTree) {
    // An empty path would make the installed decoder's path relative to the working directory.
    if (programPath.empty()) {
        return ProgramPlace::kElsewhere;
    }
    if (Runnable(InstalledDecoderPath(programPath))) {
        return ProgramPlace::kInstalled;
    }
    return Inside(programPath, buildTree) ? ProgramPlace::kBuildTree : ProgramPlace::kElsewhere;
}

ProgramPlace RunningProgramPlace() {
    return PlaceOfProgram(RunningProgramPath(), KORVEL_BUILD_TREE);
}

std::string DecoderForProgram(const std::string& programPath, const std::string& buildTree,
                              const std::string& builtDecoder) {
    if (programPath.empty()) {
        return builtDecoder;
    }
    const ProgramPlace place = PlaceOfProgram(programPath, buildTree);
    const std::string installed = InstalledDecoderPath(programPath);
    if (place == ProgramPlace::kInstalled) {
        return installed;
    }
    // A decoder beside the program comes before the built one, even inside the build tree.
    if (const std::string beside = FolderOf(programPath) + kDecoderName; Runnable(beside)) {
        return beside;
    }
    if (place == ProgramPlace::kBuildTree) {
        return builtDecoder;
    }
    // Last resort: this path has already failed the Runnable test.
    return installed;
}

std::string RunningProgramDecoder() {
    return DecoderForProgram(RunningProgramPath(), KORVEL_BUILD_TREE, KORVEL_BUILT_DECODER);
}
