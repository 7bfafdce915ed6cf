// Where the running program stands, and so where its decoder and its desktop files are.
//
// An installed program finds korvel-decode at a fixed path relative to its own binary (the
// installed tree's layout, compiled in); it never looks the decoder up through PATH. A program
// run from the build tree that made it uses the decoder that this build made. Only there does
// the viewer write its own desktop entry into the user's home: an installed viewer has the
// system's.
#pragma once

#include <string>

enum class ProgramPlace {
    kInstalled,  // the decoder lies where the installed layout puts it
    kBuildTree,  // not installed, and the binary lies inside the build tree
    kElsewhere,
};

// The running program's binary, read from /proc/self/exe; empty when it cannot be read.
std::string RunningProgramPath();

// Where the decoder of an installed program at programPath lies.
std::string InstalledDecoderPath(const std::string& programPath);

// The place of a program at programPath, for a build made in buildTree.
ProgramPlace PlaceOfProgram(const std::string& programPath, const std::string& buildTree);

// The place of the running program, for this build.
ProgramPlace RunningProgramPlace();

// The decoder a program at programPath runs: the installed one, else korvel-decode beside the
// program, else, inside buildTree, builtDecoder. Where none is there, the installed path, so
// that a failed start names the place the decoder belongs. Without a program path, builtDecoder.
std::string DecoderForProgram(const std::string& programPath, const std::string& buildTree,
                              const std::string& builtDecoder);

// The decoder of the running program, for this build.
std::string RunningProgramDecoder();
