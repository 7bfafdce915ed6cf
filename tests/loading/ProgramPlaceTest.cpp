/*
 * Checks which place a program path counts as (installed, build tree or elsewhere) and which
 * decoder path goes with it. The parameterised cases lay out small scripts under a temporary
 * folder and put the same program path to PlaceOfProgram and DecoderForProgram, so both answers
 * are held against one layout. The remaining tests need no layout: they cover the path arithmetic,
 * an empty program path and the running test program.
 */
#include "loading/ProgramPlace.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A folder of the test's own with programs and decoders laid out in it.
class ProgramPlaceTest : public testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        m_root = fs::temp_directory_path() / ("korvel-place-" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root);
    }
    void TearDown() override { fs::remove_all(m_root); }

    std::string File(const std::string& relative, bool runnable = true) const {
        const fs::path path = m_root / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "#!/bin/sh\n";
        // A file fresh from ofstream has no execute bit, so the mode set here decides whether it
        // can run.
        chmod(path.c_str(), runnable ? 0755 : 0644);
        return path.string();
    }
    std::string Path(const std::string& relative) const { return (m_root / relative).string(); }

  private:
    fs::path m_root;
};

TEST_F(ProgramPlaceTest, TheInstalledDecoderLiesInTheTreesLibexecFolder) {
    EXPECT_EQ(fs::path(InstalledDecoderPath("/opt/k/bin/korvel")).lexically_normal(),
              fs::path("/opt/k/libexec/korvel/korvel-decode"));
}

// Kept apart from ProgramPlace because kElsewhere alone does not settle the decoder: it goes with
// the one beside the program in one case and with the installed path in others.
enum class Chosen { kInstalled, kBeside, kBuilt };

struct PlaceCase {
    const char* name;
    const char* program;
    const char* decoder;  // laid out when not empty
    bool decoderRunnable;
    ProgramPlace place;
    Chosen chosen;
};

class ProgramPlaces : public ProgramPlaceTest, public testing::WithParamInterface<PlaceCase> {};

TEST_P(ProgramPlaces, DecideTheDecoder) {
    const PlaceCase& c = GetParam();
    const std::string program = File(c.program);
    if (*c.decoder) {
        File(c.decoder, c.decoderRunnable);
    }
    const std::string buildTree = Path("build");
    // No case creates this file, so the build tree case shows that the path is handed back without
    // a decoder being there.
    const std::string built = Path("build/loading/korvel-decode");
    EXPECT_EQ(PlaceOfProgram(program, buildTree), c.place);
    // The installed path is expected even when nothing runnable lies there, as in
    // DecoderThatCannotRun and NextToTheBuildTree.
    std::string expected = InstalledDecoderPath(program);
    if (c.chosen == Chosen::kBeside) {
        expected = fs::path(program).replace_filename("korvel-decode").string();
    } else if (c.chosen == Chosen::kBuilt) {
        expected = built;
    }
    EXPECT_EQ(DecoderForProgram(program, buildTree, built), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramPlaces,
    testing::Values(PlaceCase{"Installed", "usr/bin/korvel", "usr/libexec/korvel/korvel-decode",
                              true, ProgramPlace::kInstalled, Chosen::kInstalled},
                    // A tree installed into a folder of the build tree, as a package build stages
                    // it, is an installed tree all the same.
                    PlaceCase{"InstalledInsideTheBuildTree", "build/stage/bin/korvel",
                              "build/stage/libexec/korvel/korvel-decode", true,
                              ProgramPlace::kInstalled, Chosen::kInstalled},
                    PlaceCase{"BuildTree", "build/app/korvel", "", true, ProgramPlace::kBuildTree,
                              Chosen::kBuilt},
                    PlaceCase{"DecoderThatCannotRun", "usr/bin/korvel",
                              "usr/libexec/korvel/korvel-decode", false, ProgramPlace::kElsewhere,
                              Chosen::kInstalled},
                    PlaceCase{"BesideTheProgram", "unpacked/korvel", "unpacked/korvel-decode", true,
                              ProgramPlace::kElsewhere, Chosen::kBeside},
                    // A sibling of the build tree whose name starts the same is not inside it.
                    PlaceCase{"NextToTheBuildTree", "build-copy/app/korvel", "", true,
                              ProgramPlace::kElsewhere, Chosen::kInstalled}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramPlace, WithoutAProgramPathTheBuiltDecoderIsUsed) {
    EXPECT_EQ(PlaceOfProgram("", "/b"), ProgramPlace::kElsewhere);
    // Unlike a known program elsewhere, one without a path gets the built decoder.
    EXPECT_EQ(DecoderForProgram("", "/b", "/b/loading/korvel-decode"), "/b/loading/korvel-decode");
}

TEST(ProgramPlace, TheTestsRunFromTheBuildTree) {
    EXPECT_EQ(RunningProgramPlace(), ProgramPlace::kBuildTree);
}

}  // namespace
