/*
 * Drives SafeWriteFile with callbacks that write, fail or look around, inside a fresh temporary
 * folder for each test. Most tests put an old file in place, replace it, and then check the
 * returned error number (0 for success), the content under the target's name and the names left in
 * the folder, which would betray a forgotten temporary file. Further tests cover permission bits,
 * owner, symbolic links, long names and a full disk; the last two kinds of setup, another owner
 * and a small disk, are skipped where the machine does not allow them.
 */
#include "loading/SafeWrite.h"
#include "support/SmallFileSystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::MatchesRegex;

// The callback keeps its own copy of the content. True means that the stream took all the bytes,
// not that they reached the disk, since nothing is flushed here.
std::function<bool(std::FILE*)> Writes(const std::string& content) {
    return [content](std::FILE* file) {
        return std::fwrite(content.data(), 1, content.size(), file) == content.size();
    };
}

class SafeWrite : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvel-write-XXXXXX");
        // mkdtemp replaces the X's inside the string itself, so the folder's name is known only
        // after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        // The error_code overload reports a failed removal without throwing out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string PathOf(const std::string& name) const { return folder + "/" + name; }
    static void Put(const std::string& path, const std::string& content) {
        std::ofstream(path, std::ios::binary) << content;
    }

    std::string folder;
};

TEST_F(SafeWrite, TheOldFileStaysUntilTheNewOneIsWholeThenTheNewOneTakesItsName) {
    const std::string target = PathOf("picture.bmp");
    Put(target, "old picture");
    std::string targetWhileWriting;
    std::vector<std::string> namesWhileWriting;
    const int error = SafeWriteFile(target, [&](std::FILE* file) {
        // The writer is the one place from which both files can be seen together, so it looks
        // before writing anything.
        targetWhileWriting = ReadWholeFile(target);
        namesWhileWriting = NamesIn(folder);
        return Writes("new picture")(file);
    });
    EXPECT_EQ(error, 0);
    EXPECT_EQ(targetWhileWriting, "old picture");
    // The temporary file lies beside the target and so on the same file system, which a rename
    // needs. ElementsAre checks the order too: the name with the leading dot comes first.
    EXPECT_THAT(namesWhileWriting,
                ElementsAre(MatchesRegex("\\.picture\\.bmp\\.[A-Za-z0-9]{6}"), "picture.bmp"));
    EXPECT_EQ(ReadWholeFile(target), "new picture");
    EXPECT_THAT(NamesIn(folder), ElementsAre("picture.bmp"));
}

TEST_F(SafeWrite, AWriterThatFailsLeavesTheOldFileAndNoTemporaryFile) {
    const std::string target = PathOf("picture.bmp");
    Put(target, "old picture");
    const int error = SafeWriteFile(target, [](std::FILE* file) {
        std::fputs("half a pict", file);
        return false;
    });
    // The writer can say no more than false, so the error is the general EIO.
    EXPECT_EQ(error, EIO);
    EXPECT_EQ(ReadWholeFile(target), "old picture");
    EXPECT_THAT(NamesIn(folder), ElementsAre("picture.bmp"));
}

TEST_F(SafeWrite, AWriterThatFailsOnANewNameLeavesNothingBehind) {
    EXPECT_EQ(SafeWriteFile(PathOf("new.bmp"), [](std::FILE*) { return false; }), EIO);
    EXPECT_TRUE(NamesIn(folder).empty());
}

struct RefusedRow {
    const char* name;
    const char* path;  // in the test's folder, which holds the folder "pictures"
    int error;
};

const RefusedRow kRefusedRows[] = {
    {"MissingFolder", "no-such-folder/copy.bmp", ENOENT},
    {"AFolderAtThePath", "pictures", EISDIR},
    {"APathEndingInASlash", "pictures/", EISDIR},
};

class SafeWriteRefuses : public SafeWrite, public testing::WithParamInterface<RefusedRow> {};

TEST_P(SafeWriteRefuses, WithoutCallingTheWriterOrLeavingAFile) {
    // Made for every row, even the one that does not use it, so the listings below are the same
    // for all.
    ASSERT_TRUE(std::filesystem::create_directory(PathOf("pictures")));
    bool called = false;
    EXPECT_EQ(SafeWriteFile(PathOf(GetParam().path),
                            [&](std::FILE*) {
                                called = true;
                                return true;
                            }),
              GetParam().error);
    EXPECT_FALSE(called);
    EXPECT_THAT(NamesIn(folder), ElementsAre("pictures"));
    EXPECT_TRUE(NamesIn(PathOf("pictures")).empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, SafeWriteRefuses, testing::ValuesIn(kRefusedRows),
                         [](const auto& info) { return std::string(info.param.name); });

struct ModeRow {
    const char* name;
    // An int because mode_t may be unsigned and could not hold -1 as a negative number.
    int oldMode;  // -1: the target does not exist yet
    mode_t umask;
    mode_t mode;
};

// A new file gets 0666 less the umask: 022 gives 0644, 077 gives 0600 and 002 gives 0664. A
// replaced file keeps its old bits, so 0604 survives a umask of 077 that would make a new file
// 0600.
const ModeRow kModeRows[] = {
    {"NewFileUnderUmask022", -1, 022, 0644},
    {"NewFileUnderUmask077", -1, 077, 0600},
    {"NewFileUnderUmask002", -1, 002, 0664},
    {"ReplacedFileKeeps0640", 0640, 022, 0640},
    {"ReplacedFileKeeps0604WhateverTheUmask", 0604, 077, 0604},
    {"ReplacedFileKeeps0666WhateverTheUmask", 0666, 022, 0666},
};

class SafeWriteMode : public SafeWrite, public testing::WithParamInterface<ModeRow> {
  protected:
    void TearDown() override {
        // The umask belongs to the whole process, so leaving it changed would alter later tests.
        umask(saved);
        SafeWrite::TearDown();
    }
    // umask can be read only by setting it; this sets 022 and keeps the previous value for
    // TearDown.
    mode_t saved = umask(022);
};

TEST_P(SafeWriteMode, IsANewFilesOrTheReplacedFilesOwn) {
    const ModeRow& row = GetParam();
    const std::string target = PathOf("picture.bmp");
    if (row.oldMode >= 0) {
        Put(target, "old picture");
        // chmod ignores the umask, so the old file gets exactly the row's bits.
        ASSERT_EQ(chmod(target.c_str(), static_cast<mode_t>(row.oldMode)), 0);
    }
    umask(row.umask);
    ASSERT_EQ(SafeWriteFile(target, Writes("new picture")), 0);
    struct stat written {};
    ASSERT_EQ(stat(target.c_str(), &written), 0);
    // The mask drops the file type and keeps the permission, set-id and sticky bits.
    EXPECT_EQ(written.st_mode & 07777, row.mode) << std::oct << (written.st_mode & 07777);
}

INSTANTIATE_TEST_SUITE_P(Rows, SafeWriteMode, testing::ValuesIn(kModeRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SafeWrite, ThroughASymbolicLinkReplacesTheFileItLeadsToAndKeepsTheLink) {
    ASSERT_TRUE(std::filesystem::create_directory(PathOf("real")));
    const std::string real = PathOf("real/picture.bmp");
    Put(real, "old picture");
    const std::string link = PathOf("link.bmp");
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    ASSERT_EQ(SafeWriteFile(link, Writes("new picture")), 0);
    // A rename onto the link's own name would have left a plain file here and the old picture in
    // the other folder.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadWholeFile(real), "new picture");
    EXPECT_THAT(NamesIn(folder), ElementsAre("link.bmp", "real"));
    EXPECT_THAT(NamesIn(PathOf("real")), ElementsAre("picture.bmp"));
}

// The temporary name is eight bytes longer than the target's; a name near the limit must not
// make every save of that file fail.
TEST_F(SafeWrite, ANameAtTheLengthLimitIsStillReplaced) {
    // 251 and 4 make 255 bytes, the usual limit for one name; eight more would be 263.
    const std::string name = std::string(251, 'p') + ".bmp";
    const std::string target = PathOf(name);
    Put(target, "old picture");
    // Put reports no error, so this makes sure that the long name could be created at all.
    ASSERT_EQ(ReadWholeFile(target), "old picture");
    EXPECT_EQ(SafeWriteFile(target, Writes("new picture")), 0);
    EXPECT_EQ(ReadWholeFile(target), "new picture");
    EXPECT_THAT(NamesIn(folder), ElementsAre(name));
}

TEST_F(SafeWrite, AReplacedFileKeepsItsOwner) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file to another user";
    }
    const std::string target = PathOf("picture.bmp");
    Put(target, "old picture");
    // User and group differ so that a mix-up of the two would show.
    ASSERT_EQ(chown(target.c_str(), 4321, 4322), 0);
    ASSERT_EQ(SafeWriteFile(target, Writes("new picture")), 0);
    struct stat written {};
    ASSERT_EQ(stat(target.c_str(), &written), 0);
    EXPECT_EQ(written.st_uid, 4321u);
    EXPECT_EQ(written.st_gid, 4322u);
}

// The last buffer reaches the disk only when the stream is flushed, after every write has
// seemingly gone well; FreeImage's own saving never looks at that.
TEST_F(SafeWrite, AFullDiskFoundOnlyAtTheLastFlushLeavesTheOldFile) {
    ASSERT_TRUE(std::filesystem::create_directory(PathOf("small")));
    SmallFileSystem disk(PathOf("small"));
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.Reason();
    }
    const std::string target = disk.Folder() + "/picture.bmp";
    // The old picture must be written before the disk is filled, while there is still room.
    Put(target, "old picture");
    disk.FillUp("filler");
    bool wrote = false;
    const int error = SafeWriteFile(target, [&](std::FILE* file) {
        // 3000 bytes fit into the usual stdio buffer, so fwrite succeeds although the disk is
        // full.
        wrote = Writes(std::string(3000, 'n'))(file);
        return wrote;
    });
    EXPECT_TRUE(wrote);
    // The cause comes through as ENOSPC, not as the EIO of a writer that returned false.
    EXPECT_EQ(error, ENOSPC);
    EXPECT_EQ(ReadWholeFile(target), "old picture");
    EXPECT_THAT(NamesIn(disk.Folder()), ElementsAre("filler", "picture.bmp"));
}

}  // namespace
