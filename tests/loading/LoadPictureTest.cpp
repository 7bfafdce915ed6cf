/*
 * Opens pictures through LoadPicture and compares the returned picture and the message boxes it
 * raised with what a plain FreeImage load, or a fixed text, says they should be. The inputs are
 * saved random pictures, cut or hand-made files, and things that are not files at all; shell
 * scripts take the decoder's place where its failure is the subject. The fixture's folder holds
 * the files, and its parallel lists shown and types record the boxes, so a test with several loads
 * clears shown between them. Decoder path, deadlines and budget must be set before the load they
 * are meant for. The helpers that read /proc find the decoder processes, so that tests can wait
 * for, kill or count them.
 */
#include "LoaderFixture.h"

#include "loading/FreeImageMessages.h"
#include "loading/LoadPicture.h"
#include "loading/OpenPolicy.h"

#include <gmock/gmock.h>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <fcntl.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <thread>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;
using testing::StartsWith;

// The load as it would run inside the viewer: the peer that LoadPicture must match.
BitmapHandle DirectLoad(const std::string& path, std::vector<std::string>* messages = nullptr) {
    // FreeImage takes a plain function pointer, so the lambda below may not capture anything. A
    // static variable is reachable without a capture and carries the caller's vector to it; with
    // null the messages are dropped.
    static std::vector<std::string>* sink = nullptr;
    sink = messages;
    FreeImage_SetOutputMessage([](FREE_IMAGE_FORMAT format, const char* message) {
        if (sink) {
            sink->push_back(FormatFreeImageMessage(format, message));
        }
    });
    // Content decides first and the name only when the content says nothing. A missing gone.png
    // has no content to read, yet its name gives PNG, so FreeImage_Load still runs and reports the
    // failed open.
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
    if (format == FIF_UNKNOWN) {
        format = FreeImage_GetFIFFromFilename(path.c_str());
    }
    FIBITMAP* picture = format != FIF_UNKNOWN && FreeImage_FIFSupportsReading(format)
                            ? FreeImage_Load(format, path.c_str(), 0)
                            : nullptr;
    // The handler is taken away before returning, because sink still points at the caller's
    // vector, which may not live as long as the handler would.
    FreeImage_SetOutputMessage(nullptr);
    return BitmapHandle(picture);
}

// Builds only the two headers of a BMP, 14 + 40 = 54 bytes, with no pixels after them. A file of
// 54 bytes can thus claim a picture of any size, which is what the budget tests need.
std::vector<BYTE> BmpHeader(std::int32_t width, std::int32_t height, std::uint16_t bpp) {
    std::vector<BYTE> bytes(54, 0);
    // Writes the lowest byte first, as BMP wants, whatever the machine's byte order: 30000 is
    // 0x7530 and becomes 0x30, 0x75, 0, 0.
    auto put = [&](std::size_t at, std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes[at + i] = static_cast<BYTE>(value >> (8 * i));
        }
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    // The file size and the offset of the pixels are both 54, since the file ends where its pixels
    // would start.
    put(2, 54, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(width), 4);
    put(22, static_cast<std::uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, bpp, 2);
    return bytes;
}

// Hands the path back as a string so that the call can stand directly inside LoadPicture or
// ReadBytes. A failed save marks the test failed but does not stop it.
std::string SavedPicture(FIBITMAP* picture, FREE_IMAGE_FORMAT format,
                         const std::filesystem::path& path) {
    EXPECT_TRUE(FreeImage_Save(format, picture, path.c_str(), 0)) << path;
    return path.string();
}

// Version 3 of the capability interface splits each set into two 32-bit words. CAP_SETPCAP is 8,
// so its word is 8 / 32 = 0 and its bit 1 << 8. A failed capget counts as not holding the
// capability.
bool HoldsCapability(int capability) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct sets[2]{};
    return syscall(SYS_capget, &header, sets) == 0 &&
           (sets[capability / 32].effective & (1u << (capability % 32))) != 0;
}

// Gives up, for this process and every program it starts, what lets root read any file.
bool DropFileReadingPrivileges() {
    const int privileges[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH};
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct sets[2]{};
    if (syscall(SYS_capget, &header, sets) != 0) {
        return false;
    }
    for (const int privilege : privileges) {
        // A program started by root gets its capabilities back from the bounding set, so clearing
        // the process's own sets would not bind the decoder. Dropping from the bounding set itself
        // needs CAP_SETPCAP.
        if (prctl(PR_CAPBSET_DROP, privilege, 0, 0, 0) != 0) {
            return false;
        }
        const std::uint32_t bit = 1u << (privilege % 32);
        // Effective may not hold a bit that permitted lacks, or capset fails, so both are cleared
        // together. Inheritable goes too, because root's exec would turn it into permitted again.
        sets[privilege / 32].effective &= ~bit;
        sets[privilege / 32].permitted &= ~bit;
        sets[privilege / 32].inheritable &= ~bit;
    }
    return syscall(SYS_capset, &header, sets) == 0;
}

// ---- the decoder processes ------------------------------------------------------------

// The decoders this process has started that have not been reaped yet.
std::vector<pid_t> DecoderChildren() {
    // The exe links in /proc hold resolved paths, so the configured path must have its symbolic
    // links resolved before the two can be equal.
    const std::filesystem::path decoder = std::filesystem::canonical(KORVEL_DECODER);
    std::vector<pid_t> children;
    std::error_code ignored;
    // The kernel lists children under the thread that started them. Reading only the main thread's
    // list would miss a decoder started from another thread.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ignored)) {
        std::ifstream list(task.path() / "children");
        for (pid_t child; list >> child;) {
            const auto exe = std::filesystem::path("/proc") / std::to_string(child) / "exe";
            // Before its exec a new child still shows the test's own program here and is not
            // counted. A script in the decoder's place shows its interpreter and is not counted
            // either. A failed read gives an empty path, which matches nothing.
            if (std::filesystem::read_symlink(exe, ignored) == decoder) {
                children.push_back(child);
            }
        }
    }
    return children;
}

// Polls until at least count decoders are there or ten seconds have passed. It returns what it
// last saw in both cases, so callers must check the size themselves.
std::vector<pid_t> AwaitDecoderChildren(std::size_t count) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<pid_t> children = DecoderChildren();
    while (children.size() < count && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        children = DecoderChildren();
    }
    return children;
}

// True for a process that is gone and for one that has ended but is not yet reaped, whose state is
// Z. Without a stat file the line stays empty, no parenthesis is found, and that counts as ended.
bool HasEnded(pid_t child) {
    std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The program's name stands in parentheses and may itself contain some, so the last one is
    // searched for. In "812 (sh) Z 1" the state is two characters after it.
    const std::size_t name = line.rfind(')');
    return name == std::string::npos || line.substr(name + 2, 1) == "Z";
}

// Does not need the child to be reaped, as HasEnded accepts state Z. After ten seconds it returns
// without reporting anything.
void AwaitEnd(pid_t child) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!HasEnded(child) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Starts the early decode of the picture at path and waits until its decoder has ended; then
// removes the file, so that only the early decode's answer still holds the picture.
void DecodeEarlyThenRemove(const std::string& path) {
    // Earlier opens may have left a decoder waiting. Remembering those lets the wait ask for one
    // more and the erase below leave only the new one.
    const std::vector<pid_t> before = DecoderChildren();
    StartEarlyDecode(path, 0);
    std::vector<pid_t> early = AwaitDecoderChildren(before.size() + 1);
    std::erase_if(early, [&](pid_t child) { return std::ranges::count(before, child) != 0; });
    // A fatal assertion returns from this helper only, not from the test that called it; callers
    // therefore wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(early.size(), 1u);
    AwaitEnd(early[0]);
    std::filesystem::remove(path);
}

// ---- hand-made files -------------------------------------------------------------------

// A socket file that stays in the folder after its descriptor is closed.
std::string BoundSocket(const std::filesystem::path& path) {
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address was zeroed and the last byte is never written, so the path stays terminated. A
    // path too long for sun_path would be cut, and the socket would appear under another name.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(listener);
    return path.string();
}

// Half the file keeps the PNG signature at its start, so the format is still recognised and the
// failure comes from reading the data.
std::string TruncatedPng(const std::filesystem::path& folder) {
    BitmapHandle picture = MakeRandomPicture(64, 64, 24, 5);
    std::vector<BYTE> bytes = ReadBytes(SavedPicture(picture.get(), FIF_PNG, folder / "whole.png"));
    bytes.resize(bytes.size() / 2);
    return WriteBytes(folder, "cut.png", bytes);
}

// One row of the table: make creates the file in the test's folder and returns the path to open,
// and loads says whether a picture must come back.
struct HandMadeCase {
    const char* name;
    std::function<std::string(const std::filesystem::path& folder)> make;
    bool loads;
    // What the message boxes say, in order; each entry is a prefix of its box's text.
    std::vector<std::string> shownPrefixes;
};

// Names become parts of test names, so they must be unique and made of letters, digits or
// underscores. In the first row 30000 x 30000 x 4 bytes are 3433.2 MiB, which the message rounds
// up to 3434.
const HandMadeCase kHandMadeCases[] = {
    {"HugeBmpHeaderIsRefusedByTheBudget",
     [](const auto& folder) { return WriteBytes(folder, "huge.bmp", BmpHeader(30000, 30000, 32)); },
     false,
     {"The picture is too large to open: 30000 x 30000 pixels at 32 bits per pixel are 900 "
      "megapixels and 3434 MiB of pixel data; the limit is 256 megapixels and 1024 MiB."}},
    {"TruncatedPngGivesFreeImagesMessage",
     TruncatedPng,
     false,
     {"PNG Read error: invalid or corrupted PNG file"}},
    {"MissingFile",
     [](const auto& folder) { return (folder / "gone.png").string(); },
     false,
     {"PNG FreeImage_Load: failed to open file "}},
    {"EmptyFileWithoutAKnownExtension",
     [](const auto& folder) { return WriteBytes(folder, "empty", {}); },
     false,
     {}},
    {"EmptyFileWithABmpExtension",
     [](const auto& folder) { return WriteBytes(folder, "empty.bmp", {}); },
     false,
     {}},
    {"Directory",
     [](const auto& folder) {
         std::filesystem::create_directory(folder / "folder.png");
         return (folder / "folder.png").string();
     },
     false,
     {}},
    {"UnknownContentAndExtensionIsSilent",
     [](const auto& folder) {
         return WriteBytes(folder, "notes.txt", {'h', 'i', '\n'});
     },
     false,
     {}},
    {"PipeIsNotOpened",
     [](const auto& folder) {
         // Nobody writes to this pipe. An ordinary blocking open for reading would wait for a
         // writer, so a load that tried it would hang rather than fail.
         const std::string path = (folder / "pipe.png").string();
         EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
         return path;
     },
     false,
     {"This is a named pipe (FIFO), not a file: pictures are opened only from files."}},
    {"LinkToADeviceIsNotOpened",
     [](const auto& folder) {
         // The expected text names the device, not the link: the check has to look at what the
         // link leads to. Reading /dev/zero would never reach an end.
         std::filesystem::create_symlink("/dev/zero", folder / "zero.xpm");
         return (folder / "zero.xpm").string();
     },
     false,
     {"This is a character device, not a file: pictures are opened only from files."}},
    {"SocketIsNotOpened",
     [](const auto& folder) { return BoundSocket(folder / "socket.png"); },
     false,
     {"This is a socket, not a file: pictures are opened only from files."}},
    // libtiff's own warnings and errors explain a failure, FreeImage's message last.
    {"BrokenTiffSaysWhyThroughLibtiff",
     [](const auto& folder) {
         return WriteBytes(folder, "broken.tif",
                           {'I', 'I', 42, 0, 8, 0, 0, 0, 2, 0, 1, 1, 3, 0, 1, 0, 0, 0, 4,
                            0,   0,   0,  0, 1, 3, 0, 1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0});
     },
     false,
     {"TIFF TIFFReadDirectoryCheckOrder: Warning, Invalid TIFF directory; tags are not sorted in "
      "ascending order",
      "TIFF MissingRequired: TIFF directory is missing required \"StripOffsets\" field",
      "TIFF Error while opening TIFF: data is invalid"}},
    // Beside a picture they are noise.
    {"TiffLoadsWithoutAWord",
     [](const auto& folder) {
         BitmapHandle picture = MakeRandomPicture(5, 3, 24, 9);
         return SavedPicture(picture.get(), FIF_TIFF, folder / "fine.tif");
     },
     true,
     {}},
    {"WrongExtensionIsReadByContent",
     [](const auto& folder) {
         // FreeImage_Save follows the format argument and ignores the name, so this is PNG data
         // under a .bmp name.
         BitmapHandle picture = MakeRandomPicture(5, 3, 24, 9);
         return SavedPicture(picture.get(), FIF_PNG, folder / "really-a-png.bmp");
     },
     true,
     {}},
};

class HandMadeFiles : public LoaderFixture, public testing::WithParamInterface<HandMadeCase> {};

// Runs one row: makes its file, opens it, then compares the result and the boxes in order.
TEST_P(HandMadeFiles, LoadAsFreeImageWouldOrFailWithTheReason) {
    const HandMadeCase& row = GetParam();
    LoadedPictureHandle picture(LoadPicture(row.make(folder), 0));
    EXPECT_EQ(picture != nullptr, row.loads);
    // Must be fatal, since the loop below indexes both lists with the same i.
    ASSERT_EQ(shown.size(), row.shownPrefixes.size()) << testing::PrintToString(shown);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // Only the start is compared, because some messages go on with the path of the temporary
        // folder.
        EXPECT_THAT(shown[i], StartsWith(row.shownPrefixes[i]));
        EXPECT_EQ(types[i], MB_OK);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, HandMadeFiles, testing::ValuesIn(kHandMadeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- messages --------------------------------------------------------------------------

TEST_F(LoaderFixture, ReplaysFreeImagesMessagesAsTheInProcessLoadGivesThem) {
    BitmapHandle source = MakeRandomPicture(48, 32, 24, 3);
    const std::string jpeg = SavedPicture(source.get(), FIF_JPEG, PathOf("whole.jpg"));
    std::vector<BYTE> bytes = ReadBytes(jpeg);
    // Two thirds of the JPEG remain, so its headers survive and the coded data breaks off.
    bytes.resize(bytes.size() * 2 / 3);
    const std::string cutJpeg = WriteBytes(folder, "cut.jpg", bytes);
    const std::string cutPng = TruncatedPng(folder);

    for (const std::string& path : {cutJpeg, cutPng}) {
        std::vector<std::string> expected;
        BitmapHandle direct = DirectLoad(path, &expected);
        // If the direct load said nothing, two empty lists would compare equal and the test would
        // show nothing.
        ASSERT_FALSE(expected.empty()) << path;
        shown.clear();
        LoadedPictureHandle loaded(LoadPicture(path, 0));
        // Whether a cut file still gives a picture is left to FreeImage; the test only asks that
        // both loads agree.
        EXPECT_EQ(loaded != nullptr, direct != nullptr) << path;
        EXPECT_EQ(shown, expected) << path;
    }
}

// The picture itself is a good one, so the failure can come only from the decoder's path. The
// system's own error text has to appear in the message.
TEST_F(LoaderFixture, MissingDecoderIsAFailedOpenThatSaysSo) {
    SetDecoderPath(PathOf("no-such-decoder"));
    BitmapHandle source = MakeRandomPicture(4, 4, 24, 1);
    EXPECT_EQ(LoadedPictureHandle(
                  LoadPicture(SavedPicture(source.get(), FIF_BMP, PathOf("fine.bmp")), 0)),
              nullptr);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_THAT(shown[0], StartsWith("The picture decoder could not be started ("));
    EXPECT_THAT(shown[0], HasSubstr("No such file or directory"));
}

TEST_F(LoaderFixture, DecoderThatNeverFinishesIsStoppedAtTheDeadline) {
    // With exec the sleep takes the shell's place, so the process that gets stopped is the
    // sleeping one. Without it, killing the shell could leave the sleep running on its own.
    SetDecoderPath(StandIn("#!/bin/sh\nexec sleep 60\n"));
    SetDecodeDeadlines({std::chrono::milliseconds(300), std::chrono::seconds(5)});
    // No any.png exists. The script never reads it, and the message expected below is about the
    // decoder, not about the file.
    EXPECT_EQ(LoadedPictureHandle(LoadPicture(PathOf("any.png"), 0)), nullptr);
    EXPECT_THAT(shown, ElementsAre("The picture took longer than 0.3 s to decode; its decoder "
                                   "was stopped."));
}

TEST_F(LoaderFixture, PipeIsRefusedEvenWithAWriterOfferingAPicture) {
    const std::string pipe = PathOf("pipe.png");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::vector<BYTE> png =
        ReadBytes(SavedPicture(MakeRandomPicture(6, 5, 24, 8).get(), FIF_PNG, PathOf("small.png")));
    std::atomic<bool> stop{false};
    std::atomic<bool> written{false};
    // The writer gets in as soon as anyone opens the pipe to read it.
    std::thread writer([&] {
        while (!stop) {
            const int end = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            if (end >= 0) {
                written = write(end, png.data(), png.size()) > 0;
                close(end);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // This must not be a fatal assertion: returning before the join would destroy a running
    // std::thread, which ends the whole program.
    EXPECT_EQ(LoadedPictureHandle(LoadPicture(pipe, 0)), nullptr);
    stop = true;
    // The thread uses the locals by reference, and written is final only once it has ended, so the
    // join comes before the check.
    writer.join();
    EXPECT_FALSE(written);
    EXPECT_THAT(shown, ElementsAre("This is a named pipe (FIFO), not a file: pictures are opened "
                                   "only from files."));
}

TEST_F(LoaderFixture, DecoderStartedAheadThatDiedBeforeUseIsReplaced) {
    const std::string path =
        SavedPicture(MakeRandomPicture(6, 5, 24, 6).get(), FIF_PNG, PathOf("small.png"));
    // This open leaves a decoder waiting for the next one, and that is the process killed below.
    ASSERT_NE(LoadedPictureHandle(LoadPicture(path, 0)), nullptr);
    const std::vector<pid_t> ahead = AwaitDecoderChildren(1);
    ASSERT_EQ(ahead.size(), 1u) << "no decoder waits for the next open";
    ASSERT_EQ(kill(ahead[0], SIGKILL), 0);
    // Waiting for the end makes sure that the next open meets a dead decoder and not one still
    // dying.
    AwaitEnd(ahead[0]);

    EXPECT_NE(LoadedPictureHandle(LoadPicture(path, 0)), nullptr);
    EXPECT_THAT(shown, IsEmpty());
}

// The bytes of every row, without the padding.
std::vector<BYTE> RowBytes(FIBITMAP* picture) {
    std::vector<BYTE> bytes;
    for (unsigned y = 0; y < FreeImage_GetHeight(picture); ++y) {
        const BYTE* row = FreeImage_GetScanLine(picture, static_cast<int>(y));
        // FreeImage_GetLine counts the pixels' bytes without the padding to four: a row of 9
        // pixels at 24 bits has 27 bytes but takes 28 in memory. The padding's content is not part
        // of the picture and could differ.
        bytes.insert(bytes.end(), row, row + FreeImage_GetLine(picture));
    }
    return bytes;
}

// The header claims 40,000,000,000 pixels, more than 32 bits can count, and 160,000,000,000 bytes.
// The text is checked only up to the picture's size, as the limits after it come from
// MachinePictureBudget.
TEST_F(LoaderFixture, UnderTheMachinesBudgetAnAbsurdHeaderIsStillRefused) {
    SetPictureBudget(MachinePictureBudget());
    const std::string path = WriteBytes(folder, "absurd.bmp", BmpHeader(200000, 200000, 32));
    EXPECT_EQ(LoadedPictureHandle(LoadPicture(path, 0)), nullptr);
    EXPECT_THAT(shown, ElementsAre(StartsWith("The picture is too large to open: 200000 x 200000 "
                                              "pixels at 32 bits per pixel")));
}

TEST_F(LoaderFixture, AnEarlyDecodeIsTakenOverByTheOpenOfTheSamePicture) {
    const BitmapHandle made = MakeRandomPicture(9, 7, 24, 8);
    const std::string path = SavedPicture(made.get(), FIF_PNG, PathOf("early.png"));
    ASSERT_NO_FATAL_FAILURE(DecodeEarlyThenRemove(path));

    const LoadedPictureHandle loaded(LoadPicture(path, 0));
    // The file is already gone, so a picture here can only have come from the early decode.
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(RowBytes(loaded.get()), RowBytes(made.get()));
    EXPECT_THAT(shown, IsEmpty());
}

// The open of the command-line picture goes the policy's way from the early decode on: the
// picture comes with its display form, as from an open started later.
TEST_F(LoaderFixture, AnEarlyDecodeIsOpenedThroughTheOpenPolicyWithItsDisplayForm) {
    const BitmapHandle made = MakeRandomPicture(9, 7, 24, 11);
    const std::string path = SavedPicture(made.get(), FIF_PNG, PathOf("early-open.png"));
    ASSERT_NO_FATAL_FAILURE(DecodeEarlyThenRemove(path));

    LoadedPictureHandle taken;
    std::optional<DisplayForm> display;
    // The callback moves picture and display form into locals that outlive the call. If it were
    // never called, taken would stay null and the check below would catch it.
    const OpenOutcome outcome =
        OpenPictureFile(path, [&](LoadedPictureHandle picture, std::optional<DisplayForm> form) {
            taken = std::move(picture);
            display = std::move(form);
        });
    EXPECT_EQ(outcome, OpenOutcome::kShown);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(RowBytes(taken.get()), RowBytes(made.get()));
    EXPECT_TRUE(display.has_value());
    EXPECT_THAT(shown, IsEmpty());
}

// The decoders still running that were not running before.
std::vector<pid_t> NewRunningDecoders(const std::vector<pid_t>& before) {
    // Compares with a list taken earlier, so decoders left by other opens in this process do not
    // count. One that ends after being listed is left out as well.
    std::vector<pid_t> running = DecoderChildren();
    std::erase_if(running, [&](pid_t child) {
        return HasEnded(child) || std::ranges::count(before, child) != 0;
    });
    return running;
}

// A viewer started with a picture most often shows only that one: the open that takes the
// early decode over leaves no spare decoder behind; an open after it does.
TEST_F(LoaderFixture, TheOpenOfTheEarlyDecodeLeavesNoSpareDecoderAndALaterOpenDoes) {
    const BitmapHandle made = MakeRandomPicture(9, 7, 24, 12);
    const std::string path = SavedPicture(made.get(), FIF_PNG, PathOf("only.png"));
    const std::string later = SavedPicture(made.get(), FIF_PNG, PathOf("later.png"));
    const std::vector<pid_t> before = DecoderChildren();
    // There is no wait for the decoder here: the open may find the early decode still at work.
    StartEarlyDecode(path, 0);
    ASSERT_NE(LoadedPictureHandle(LoadPicture(path, 0)), nullptr);
    EXPECT_THAT(NewRunningDecoders(before), IsEmpty());

    // This picture was not decoded early, so it is an ordinary open, and exactly one new decoder
    // must remain after it.
    ASSERT_NE(LoadedPictureHandle(LoadPicture(later, 0)), nullptr);
    EXPECT_THAT(NewRunningDecoders(before), SizeIs(1));
}

TEST_F(LoaderFixture, AnEarlyDecodeOfAnotherPictureIsNotTakenForThisOne) {
    const BitmapHandle first = MakeRandomPicture(9, 7, 24, 9);
    // The sizes differ, 27 x 7 = 189 bytes of rows against 15 x 8 = 120, so one picture can't pass
    // for the other.
    const BitmapHandle second = MakeRandomPicture(5, 8, 24, 10);
    const std::string firstPath = SavedPicture(first.get(), FIF_PNG, PathOf("first.png"));
    const std::string secondPath = SavedPicture(second.get(), FIF_PNG, PathOf("second.png"));
    StartEarlyDecode(firstPath, 0);
    const LoadedPictureHandle loaded(LoadPicture(secondPath, 0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(RowBytes(loaded.get()), RowBytes(second.get()));
    // Opening the first picture afterwards must still work, whatever became of its early decode.
    const LoadedPictureHandle again(LoadPicture(firstPath, 0));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(RowBytes(again.get()), RowBytes(first.get()));
}

TEST_F(LoaderFixture, DecoderOutOfProcessorTimeSaysHowMuchItHad) {
    // The script sets its own soft limit of one second, at which the kernel sends SIGXCPU. The
    // colon is built into the shell, so the loop spends the time of the very process that is
    // limited.
    SetDecoderPath(StandIn("#!/bin/sh\nulimit -S -t 1\nwhile :; do :; done\n"));
    EXPECT_EQ(LoadedPictureHandle(LoadPicture(PathOf("any.png"), 0)), nullptr);
    EXPECT_THAT(shown, ElementsAre("The picture needed more than 1 s of processor time to "
                                   "decode; its decoder was stopped."));
}

TEST_F(LoaderFixture, CrashedDecoderIsAFailedOpenAndTheNextOpenLoads) {
    const std::string path =
        SavedPicture(MakeRandomPicture(6, 5, 24, 7).get(), FIF_PNG, PathOf("small.png"));
    // The shell sends the signal to itself, so the process that was started ends by SIGSEGV, as a
    // real crash would end it.
    SetDecoderPath(StandIn("#!/bin/sh\nkill -SEGV $$\n"));
    EXPECT_EQ(LoadedPictureHandle(LoadPicture(path, 0)), nullptr);
    EXPECT_THAT(shown, ElementsAre("The picture decoder crashed on this file (SIGSEGV, "
                                   "Segmentation fault)."));

    shown.clear();
    // The path is the only thing changed back; the second open then shows that the crash left
    // nothing behind that hinders a load.
    SetDecoderPath(KORVEL_DECODER);
    EXPECT_NE(LoadedPictureHandle(LoadPicture(path, 0)), nullptr);
    EXPECT_THAT(shown, IsEmpty());
}

TEST_F(LoaderFixture, BudgetIsTheProfilesToSet) {
    BitmapHandle source = MakeRandomPicture(100, 100, 24, 2);
    const std::string path = SavedPicture(source.get(), FIF_PNG, PathOf("small.png"));
    // The picture has 10000 pixels, one more than allowed, while its 30000 bytes are far below the
    // other limit, so the pixel count alone refuses it. The message rounds up, which is why such
    // small numbers read as 1 megapixel and 1 MiB.
    SetPictureBudget({.maxPixelBytes = 1 << 20, .maxPixels = 9999});
    EXPECT_EQ(LoadedPictureHandle(LoadPicture(path, 0)), nullptr);
    EXPECT_THAT(shown, ElementsAre("The picture is too large to open: 100 x 100 pixels at 24 bits "
                                   "per pixel are 1 megapixels and 1 MiB of pixel data; the limit "
                                   "is 1 megapixels and 1 MiB."));
    shown.clear();
    // Both limits now equal the picture exactly, 100 x 100 pixels and 100 x 100 x 3 bytes: a
    // picture at the limit is still opened.
    SetPictureBudget({.maxPixelBytes = 30000, .maxPixels = 10000});
    LoadedPictureHandle loaded(LoadPicture(path, 0));
    EXPECT_NE(loaded, nullptr);
    EXPECT_THAT(shown, IsEmpty());
}

// Root reads any file whatever its mode, so under root the load runs in a child of the test
// (a death test) that first gives up the capabilities that let it do so.
TEST_F(LoaderFixture, FileWithoutReadPermission) {
    const std::string path =
        SavedPicture(MakeRandomPicture(4, 4, 24, 4).get(), FIF_PNG, PathOf("locked.png"));
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    // Gives a bool instead of asserting, so that the child process can turn the outcome into its
    // exit status.
    const auto loadFails = [&] {
        LoadedPictureHandle picture(LoadPicture(path, 0));
        return !picture && shown.size() == 1 &&
               shown[0].starts_with("PNG FreeImage_Load: failed to open file ");
    };
    if (geteuid() != 0) {
        EXPECT_TRUE(loadFails()) << testing::PrintToString(shown);
        return;
    }
    // Without this capability the bounding set can't be reduced, and a decoder started by root
    // would read the file after all.
    if (!HoldsCapability(CAP_SETPCAP)) {
        GTEST_SKIP() << "root without CAP_SETPCAP cannot give up reading every file";
    }
    // In this style the child starts the test program anew and runs this test up to the statement
    // below, instead of going on from a bare fork, which is risky once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The privileges must go before the load, and the && keeps that order; a failure of either
    // gives status 1. Only the child loses them, so later tests keep theirs. _Exit ends it without
    // running destructors or exit handlers.
    EXPECT_EXIT({ std::_Exit(DropFileReadingPrivileges() && loadFails() ? 0 : 1); },
                testing::ExitedWithCode(0), "");
}

}  // namespace
