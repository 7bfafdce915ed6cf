/*
 * Checks the file through which a decoded picture is handed over: what DecodedPictureWriter
 * writes, ReadDecodedPicture must rebuild, and a damaged answer must be refused without a picture.
 * The tests write a well-formed answer into an in-memory file, change its header or bytes, and
 * read it back. Others check that reading seals the file against changes, that the bitmap's pixels
 * are mapped from it, and that the mapping goes when the picture is released. A writer is used in
 * a fixed order: Begin, then messages, then one of the Finish calls.
 */
#include "loading/DecodedPicture.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <functional>

namespace {

const PictureBudget kBudget{};

// Owns an in-memory file and closes it at the end of the test. Sealing has to be allowed at
// creation, since a memfd made without that flag accepts no seals later. The name "answer" matters
// too: AnswerMappings searches the process's mappings for it.
class AnswerFile {
  public:
    AnswerFile() : m_descriptor(memfd_create("answer", MFD_CLOEXEC | MFD_ALLOW_SEALING)) {}
    ~AnswerFile() { close(m_descriptor); }
    // A copy would close the same descriptor a second time.
    AnswerFile(const AnswerFile&) = delete;
    AnswerFile& operator=(const AnswerFile&) = delete;
    int descriptor() const { return m_descriptor; }
    // Asks the system on each call, so it reflects a truncation made by a corruption.
    std::uint64_t size() const {
        struct stat file;
        fstat(m_descriptor, &file);
        return static_cast<std::uint64_t>(file.st_size);
    }

  private:
    int m_descriptor;
};

// An 8-bit picture with a colour palette and a transparency table, and two messages.
BitmapHandle WriteAnswer(const AnswerFile& file) {
    // Five pixels of 8 bits fill a row of 8 bytes, as FreeImage pads rows to a multiple of 4, so
    // the pixels take 3 x 8 = 24 bytes.
    BitmapHandle picture = MakeRandomPicture(5, 3, 8, 42);
    RGBQUAD* palette = FreeImage_GetPalette(picture.get());
    for (int i = 0; i < 256; ++i) {
        // The channels run differently, so exchanged channels or shifted entries show up in a
        // comparison. The third one wraps: entry 100 gets 300 - 256 = 44.
        palette[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 3),
                      0};
    }
    // Only three of the 256 entries get a transparency value, so the count has to be carried apart
    // from the palette's size.
    BYTE table[3] = {0, 128, 255};
    FreeImage_SetTransparencyTable(picture.get(), table, 3);
    DecodedPictureWriter writer(file.descriptor());
    EXPECT_TRUE(writer.Begin());
    EXPECT_TRUE(writer.AddMessage(FIF_PNG, "first"));
    EXPECT_TRUE(writer.AddMessage(FIF_UNKNOWN, "second"));
    EXPECT_TRUE(writer.FinishPicture(picture.get()));
    return picture;
}

// Reads at a fixed position, so the descriptor's own file offset is neither used nor moved.
DecodedPictureHeader HeaderOf(const AnswerFile& file) {
    DecodedPictureHeader header;
    EXPECT_EQ(pread(file.descriptor(), &header, sizeof header, 0),
              static_cast<ssize_t>(sizeof header));
    return header;
}

void PutHeader(const AnswerFile& file, const DecodedPictureHeader& header) {
    ASSERT_EQ(pwrite(file.descriptor(), &header, sizeof header, 0),
              static_cast<ssize_t>(sizeof header));
}

using Corruption = std::function<void(const AnswerFile&, DecodedPictureHeader&)>;

// One way to damage a good answer. The function may change the file directly or the header copy it
// is given; the test writes that copy back afterwards. Rows that name no status expect kMalformed.
struct CorruptAnswer {
    const char* name;
    Corruption corrupt;
    AnswerStatus expected = AnswerStatus::kMalformed;
};

// Most rows change a single field and leave the rest consistent, so that the check for that field
// has to catch it.
const CorruptAnswer kCorruptAnswers[] = {
    {"Empty", [](const AnswerFile& f, auto&) { ASSERT_EQ(ftruncate(f.descriptor(), 0), 0); }},
    {"ShorterThanTheHeader",
     [](const AnswerFile& f, auto&) { ASSERT_EQ(ftruncate(f.descriptor(), 50), 0); }},
    {"WrongMagic", [](const AnswerFile&, auto& h) { h.magic ^= 1; }},
    {"OtherVersion", [](const AnswerFile&, auto& h) { h.version += 1; }},
    {"OtherHeaderSize", [](const AnswerFile&, auto& h) { h.headerSize += 8; }},
    {"UnknownOutcome", [](const AnswerFile&, auto& h) { h.outcome = 99; }},
    {"MoreMessagesThanRecords", [](const AnswerFile&, auto& h) { h.messageCount += 1; }},
    {"FewerMessagesThanRecords", [](const AnswerFile&, auto& h) { h.messageCount -= 1; }},
    {"MessagesBeyondTheLimit",
     [](const AnswerFile&, auto& h) { h.messageCount = kMaxDecoderMessages + 1; }},
    {"MessageBytesBeyondTheFile", [](const AnswerFile&, auto& h) { h.messageBytes = 0xFFFFFFF0; }},
    {"MessageLongerThanItsRecord",
     [](const AnswerFile& f, auto& h) {
         // The first message's head lies directly behind the header. Its text "first" has 5 bytes,
         // so a length of 1000 runs far past the message area.
         const std::uint32_t length = 1000;
         ASSERT_EQ(pwrite(f.descriptor(), &length, sizeof length,
                          h.headerSize + offsetof(DecoderMessageHead, length)),
                   4);
     }},
    {"ZeroWidth", [](const AnswerFile&, auto& h) { h.width = 0; }},
    {"ZeroHeight", [](const AnswerFile&, auto& h) { h.height = 0; }},
    {"WidthBeyondInt", [](const AnswerFile&, auto& h) { h.width = 0x80000000u; }},
    {"UnknownImageType", [](const AnswerFile&, auto& h) { h.imageType = 99; }},
    {"DepthNoBitmapHas", [](const AnswerFile&, auto& h) { h.bpp = 7; }},
    {"DepthOfAnotherType", [](const AnswerFile&, auto& h) { h.imageType = FIT_RGB16; }},
    {"WrongPitch", [](const AnswerFile&, auto& h) { h.pitch += 4; }},
    {"WrongPixelBytes", [](const AnswerFile&, auto& h) { h.pixelBytes -= 1; }},
    {"ShortPalette", [](const AnswerFile&, auto& h) { h.paletteEntries = 16; }},
    {"TransparencyBeyondThePalette", [](const AnswerFile&, auto& h) { h.transparencyCount = 257; }},
    {"TransparentFlagNotABoolean", [](const AnswerFile&, auto& h) { h.transparent = 2; }},
    {"UnknownIccFlags", [](const AnswerFile&, auto& h) { h.iccFlags = 0x80; }},
    {"PaletteInsideTheMessages",
     [](const AnswerFile&, auto& h) { h.paletteOffset = h.headerSize; }},
    {"PixelsBeyondTheFile",
     [](const AnswerFile& f, auto& h) { h.pixelOffset = (f.size() + 15) & ~std::uint64_t{15}; }},
    {"PixelsOffTheirAlignment", [](const AnswerFile&, auto& h) { h.pixelOffset += 4; }},
    {"PixelOffsetThatWraps", [](const AnswerFile&, auto& h) { h.pixelOffset = ~std::uint64_t{0}; }},
    {"TruncatedPixels",
     [](const AnswerFile& f, auto&) {
         // One byte less is enough: the header still describes the full pixel block.
         ASSERT_EQ(ftruncate(f.descriptor(), static_cast<off_t>(f.size() - 1)), 0);
     }},
    {"PictureBeyondTheBudget",
     [](const AnswerFile&, auto& h) {
         // The four values agree with each other: 40000 pixels of 8 bits need no padding, so the
         // pitch is 40000 and the block is 1,600,000,000 bytes. What remains wrong is the size
         // itself, 1600 megapixels.
         h.width = 40000;
         h.height = 40000;
         h.pitch = 40000;
         h.pixelBytes = std::uint64_t{40000} * 40000;
     }},
    {"TooLargeThatFitsTheBudget",
     [](const AnswerFile&, auto& h) {
         // The header still says 5 x 3 pixels, which contradicts an outcome of too large.
         h.outcome = static_cast<std::uint32_t>(DecodeOutcome::kTooLarge);
     }},
    {"IncompleteKeepsItsMessages",
     [](const AnswerFile&, auto& h) {
         h.outcome = static_cast<std::uint32_t>(DecodeOutcome::kIncomplete);
     },
     AnswerStatus::kIncomplete},
};

class CorruptAnswers : public testing::TestWithParam<CorruptAnswer> {};

// Applies one row to a fresh answer and reads it. No row may yield a picture, and a malformed
// answer may not yield its messages either, whereas an incomplete one keeps both.
TEST_P(CorruptAnswers, AreRejectedBeforeAnyUse) {
    AnswerFile file;
    WriteAnswer(file);
    DecodedPictureHeader header = HeaderOf(file);
    GetParam().corrupt(file, header);
    // A file cut to 0 or 50 bytes stays that way: writing the header back would make it grow again
    // and undo the corruption.
    if (file.size() >= sizeof header) {
        PutHeader(file, header);
    }
    const DecodedAnswer answer = ReadDecodedPicture(file.descriptor(), kBudget);
    EXPECT_EQ(answer.status, GetParam().expected);
    EXPECT_EQ(answer.picture, nullptr);
    if (answer.status == AnswerStatus::kMalformed) {
        EXPECT_TRUE(answer.messages.empty());
    } else {
        EXPECT_EQ(answer.messages.size(), 2u);
    }
}

// The row's name becomes part of the test's name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Rows, CorruptAnswers, testing::ValuesIn(kCorruptAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DecodedPicture, WellFormedAnswerRebuildsThePictureAndItsMessages) {
    AnswerFile file;
    BitmapHandle original = WriteAnswer(file);
    const DecodedAnswer answer = ReadDecodedPicture(file.descriptor(), kBudget);
    ASSERT_EQ(answer.status, AnswerStatus::kPicture);
    const std::vector<DecoderMessage> messages{{FIF_PNG, "first"}, {FIF_UNKNOWN, "second"}};
    EXPECT_EQ(answer.messages, messages);
    FIBITMAP* rebuilt = answer.picture.get();
    EXPECT_EQ(0, std::memcmp(FreeImage_GetPalette(rebuilt), FreeImage_GetPalette(original.get()),
                             256 * sizeof(RGBQUAD)));
    ASSERT_EQ(FreeImage_GetTransparencyCount(rebuilt), 3u);
    EXPECT_EQ(FreeImage_GetTransparencyTable(rebuilt)[1], 128);
    // Compares whole rows with their padding: a pitch of 8 times the height of 3.
    EXPECT_EQ(0, std::memcmp(FreeImage_GetBits(rebuilt), FreeImage_GetBits(original.get()),
                             FreeImage_GetPitch(rebuilt) * 3));
}

// How many mappings of answer files this process holds.
std::size_t AnswerMappings() {
    // The system lists one mapping per line with the name of its file, and a memfd appears there
    // as "/memfd:" and its name. The comparison adds 1 for a matching line and 0 for another.
    std::ifstream maps("/proc/self/maps");
    std::size_t count = 0;
    for (std::string line; std::getline(maps, line);) {
        count += line.find("/memfd:answer") != std::string::npos;
    }
    return count;
}

// After a successful read the file can neither change size nor be written, and a write to the
// bitmap stays in this process's memory.
TEST(DecodedPicture, ReadingSealsTheAnswerAndTheBitmapsWritesStayItsOwn) {
    AnswerFile file;
    WriteAnswer(file);
    const DecodedAnswer answer = ReadDecodedPicture(file.descriptor(), kBudget);
    ASSERT_EQ(answer.status, AnswerStatus::kPicture);
    const DecodedPictureHeader header = HeaderOf(file);
    // Shrinking has to fail because touching a mapped page that lies beyond the end of its file
    // kills the process with a bus error.
    EXPECT_NE(ftruncate(file.descriptor(), 0), 0);
    EXPECT_NE(ftruncate(file.descriptor(), static_cast<off_t>(file.size() + 4096)), 0);
    const BYTE byte = 0x5A;
    EXPECT_EQ(pwrite(file.descriptor(), &byte, 1, static_cast<off_t>(header.pixelOffset)), -1);
    // Checked directly after the failed write, since a later call may overwrite errno.
    EXPECT_EQ(errno, EPERM);
    // A new shared writable mapping would be another way to alter the pixels, so it has to fail as
    // well.
    EXPECT_EQ(mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, file.descriptor(), 0),
              MAP_FAILED);

    BYTE* bits = FreeImage_GetBits(answer.picture.get());
    const BYTE before = bits[0];
    // The complement differs from the old value in every bit, so the write surely changes the
    // byte. If the mapping were shared, the file would show the new value at pixelOffset.
    bits[0] = static_cast<BYTE>(~before);
    BYTE inFile = 0;
    ASSERT_EQ(pread(file.descriptor(), &inFile, 1, static_cast<off_t>(header.pixelOffset)), 1);
    EXPECT_EQ(inFile, before);
}

// Linux refuses a write seal while a shared writable mapping of the file exists. The answer is
// well formed, so that mapping alone has to lead to the refusal.
TEST(DecodedPicture, AnswerSomeoneCanStillWriteIsRefused) {
    AnswerFile file;
    WriteAnswer(file);
    void* writable = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, file.descriptor(), 0);
    ASSERT_NE(writable, MAP_FAILED);
    const DecodedAnswer answer = ReadDecodedPicture(file.descriptor(), kBudget);
    EXPECT_EQ(answer.status, AnswerStatus::kMalformed);
    EXPECT_EQ(answer.picture, nullptr);
    munmap(writable, 4096);
}

TEST(DecodedPicture, AnswerThatCannotBeSealedIsRefused) {
    AnswerFile file;
    WriteAnswer(file);
    // This seal forbids adding further ones, so the reader cannot fix the contents of an otherwise
    // good answer.
    ASSERT_EQ(fcntl(file.descriptor(), F_ADD_SEALS, F_SEAL_SEAL), 0);
    const DecodedAnswer answer = ReadDecodedPicture(file.descriptor(), kBudget);
    EXPECT_EQ(answer.status, AnswerStatus::kMalformed);
    EXPECT_TRUE(answer.messages.empty());
}

// As the decoder answers: the pixels are where its allocator put FreeImage's block, at an
// offset that is no page boundary.
TEST(DecodedPicture, PixelsAlreadyInTheFileAreMappedWhereTheyLie) {
    AnswerFile file;
    BitmapHandle picture = MakeRandomPicture(301, 17, 24, 7);
    // 3 x 4096 + 48 = 12336 bytes past the answer area. 48 is a multiple of 16, the step to which
    // the PixelsBeyondTheFile row rounds its offset, but not of a page.
    const std::uint64_t offset = kAnswerAreaBytes + 3 * 4096 + 48;
    // A row has 301 x 3 = 903 bytes, padded to 904, so 17 rows are 15368 bytes.
    const std::size_t bytes = FreeImage_GetPitch(picture.get()) * 17;
    // The pixels are in place before the writer starts. FinishPicture then gets their offset, and
    // the header has to name that same place.
    ASSERT_EQ(pwrite(file.descriptor(), FreeImage_GetBits(picture.get()), bytes,
                     static_cast<off_t>(offset)),
              static_cast<ssize_t>(bytes));
    DecodedPictureWriter writer(file.descriptor());
    ASSERT_TRUE(writer.Begin());
    ASSERT_TRUE(writer.FinishPicture(picture.get(), offset));
    EXPECT_EQ(HeaderOf(file).pixelOffset, offset);
    const DecodedAnswer answer = ReadDecodedPicture(file.descriptor(), kBudget);
    ASSERT_EQ(answer.status, AnswerStatus::kPicture);
    EXPECT_EQ(0, std::memcmp(FreeImage_GetBits(answer.picture.get()),
                             FreeImage_GetBits(picture.get()), bytes));
}

TEST(DecodedPicture, ReleasingThePictureUnmapsItsPixels) {
    // Counted first, so that the checks compare differences and not absolute numbers.
    const std::size_t before = AnswerMappings();
    {
        AnswerFile file;
        WriteAnswer(file);
        DecodedAnswer answer = ReadDecodedPicture(file.descriptor(), kBudget);
        ASSERT_EQ(answer.status, AnswerStatus::kPicture);
        EXPECT_EQ(AnswerMappings(), before + 1);
        // release() takes the picture out of its handle, so that this call alone frees it. The
        // answer file is still open here, so the mapping must go with the picture and not with the
        // descriptor.
        ReleaseLoadedPicture(answer.picture.release());
        EXPECT_EQ(AnswerMappings(), before);
    }
    AnswerFile refused;
    WriteAnswer(refused);
    DecodedPictureHeader header = HeaderOf(refused);
    // A palette that starts at the end of the file has no bytes there. The refusal must leave no
    // mapping behind, whichever step it happens in.
    header.paletteOffset = refused.size();
    PutHeader(refused, header);
    EXPECT_EQ(ReadDecodedPicture(refused.descriptor(), kBudget).status, AnswerStatus::kMalformed);
    EXPECT_EQ(AnswerMappings(), before);
}

TEST(DecodedPicture, MessageOfAFormatFreeImageDoesNotHaveNamesNoFormat) {
    AnswerFile file;
    DecodedPictureWriter writer(file.descriptor());
    ASSERT_TRUE(writer.Begin());
    ASSERT_TRUE(writer.AddMessage(FIF_TIFF, "kept"));
    ASSERT_TRUE(writer.AddMessage(FIF_TIFF, "renumbered"));
    ASSERT_TRUE(writer.FinishNotLoaded());
    const DecodedPictureHeader header = HeaderOf(file);
    const std::int32_t beyondEveryPlugin = 10000;
    // The second message's head follows the header, the first head and the 4 bytes of "kept". The
    // write covers the first 4 bytes of that head, which hold the format.
    const std::uint64_t second =
        header.headerSize + sizeof(DecoderMessageHead) + std::strlen("kept");
    ASSERT_EQ(pwrite(file.descriptor(), &beyondEveryPlugin, sizeof beyondEveryPlugin,
                     static_cast<off_t>(second)),
              4);
    const DecodedAnswer answer = ReadDecodedPicture(file.descriptor(), kBudget);
    const std::vector<DecoderMessage> expected{{FIF_TIFF, "kept"}, {FIF_UNKNOWN, "renumbered"}};
    // An unknown format number costs the message only its format: its text and the message before
    // it are kept.
    EXPECT_EQ(answer.messages, expected);
}

TEST(DecodedPicture, MessagesPastTheLimitAreDroppedAndLongOnesCut) {
    AnswerFile file;
    DecodedPictureWriter writer(file.descriptor());
    ASSERT_TRUE(writer.Begin());
    const std::string longText(kMaxDecoderMessageLength + 10, 'x');
    // Three messages too many. AddMessage has to report success for those as well, since a dropped
    // message is no failure of the answer.
    for (std::uint32_t i = 0; i < kMaxDecoderMessages + 3; ++i) {
        ASSERT_TRUE(writer.AddMessage(FIF_GIF, longText.c_str()));
    }
    ASSERT_TRUE(writer.FinishNotLoaded());
    const DecodedAnswer answer = ReadDecodedPicture(file.descriptor(), kBudget);
    EXPECT_EQ(answer.status, AnswerStatus::kNotLoaded);
    ASSERT_EQ(answer.messages.size(), kMaxDecoderMessages);
    // Each text was 10 characters over the limit, so the last one kept shows the cut.
    EXPECT_EQ(answer.messages.back().text.size(), kMaxDecoderMessageLength);
}

}  // namespace
