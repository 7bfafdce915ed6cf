/*
 * Tests ScaleFiltered from the outside: its result, the bytes it writes, the messages it shows and
 * the memory it keeps. Each call draws into a GuardedTarget filled with kFill, so an untouched
 * canvas can be told from a drawn one and writes past its ends are noticed. The fixture catches
 * message boxes in shown, and the failure tests arm an allocation failure just before the call and
 * disarm it straight after. The last test goes one level down, to CFilteredScaler, to read the
 * size of the intermediate picture.
 */
#include "AllocationFailure.h"
#include "ResizePictures.h"
#include "pixels/PixelLayout.h"
#include "platform/thread/MessageBox.h"
#include "resize/CanvasTarget.h"
#include "resize/Resize.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's allocator keeps its own count; GCC ships no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// A refused call must leave every canvas byte at this value.
constexpr BYTE kFill = 0xA0;
const std::string kRefusal = "4-bit images or color map indexed images are currently not supported";

// Bytes the heap holds: a picture left behind by a call shows up here.
std::size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;  // large blocks are mapped on their own
#endif
}

// Replaces the message box with a recorder for the length of a test, so no dialog waits for a user
// and the texts can be compared.
class ScaleFilteredTest : public testing::Test {
  protected:
    void SetUp() override {
        // The presenter captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        SetMessageBoxPresenter([this](const std::string& text, UINT type) {
            shown.push_back(text);
            EXPECT_EQ(type, MB_OK);
            return IDOK;
        });
    }
    void TearDown() override {
        // TearDown also runs after a fatal ASSERT, so an armed failure cannot leak into the next
        // test.
        StopFailingAllocations();
        SetMessageBoxPresenter(nullptr);
    }

    std::vector<std::string> shown;
};

// Overwrites only the leading entries: three colours on an 8-bit picture leave entries 3 to 255 as
// they were. An empty list never touches the pointer, which is null for a 24-bit picture.
void SetPalette(FIBITMAP* picture, const std::vector<RGBQUAD>& colours) {
    RGBQUAD* palette = FreeImage_GetPalette(picture);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        palette[i] = colours[i];
    }
}

struct PictureCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    std::string name;
    unsigned bpp;
    std::vector<RGBQUAD> palette;  // empty: the grey ramp MakePicture gives
    bool refused;
};

// RGBQUAD lists blue, green, red and a reserved byte, so red has its 255 in third place.
const RGBQUAD kBlack{0, 0, 0, 0}, kWhite{255, 255, 255, 0}, kRed{0, 0, 255, 0}, kBlue{255, 0, 0, 0};

const std::vector<PictureCase> kPictures = {
    {"OneBitBlackToWhite", 1, {kBlack, kWhite}, false},
    {"OneBitWhiteToBlack", 1, {kWhite, kBlack}, false},
    {"OneBitColours", 1, {kRed, kBlue}, true},
    {"FourBitGrey", 4, {}, true},
    {"EightBitGrey", 8, {}, false},
    {"EightBitColours", 8, {kRed, kBlue, kWhite}, true},
    {"TwentyFourBits", 24, {}, false},
};

class ScaleFilteredPictures : public ScaleFilteredTest,
                              public testing::WithParamInterface<PictureCase> {};

TEST_P(ScaleFilteredPictures, RefusesFourBitsAndColourPalettesWithTheMessage) {
    const PictureCase& c = GetParam();
    const BitmapHandle picture = MakeRandomPicture(6, 4, c.bpp, 1);
    SetPalette(picture.get(), c.palette);
    const int depth = static_cast<int>(CanvasDepth(c.bpp));
    // The canvas is 10 by 8, one column and one row more than the 9 by 7 scaled picture.
    const std::size_t size = RowStride(10, static_cast<std::uint32_t>(depth)) * 8;
    for (const unsigned kernel : {KERNEL_BOX, KERNEL_BILINEAR}) {
        // Messages pile up in shown; clearing it lets each kernel's call be held to exactly one
        // message or none.
        shown.clear();
        GuardedTarget canvas(size, kFill);
        const int result = ScaleFiltered(picture.get(), 9, 7, kernel, depth, 10, 8, canvas.data());
        EXPECT_TRUE(canvas.GuardsIntact());
        if (c.refused) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(shown, std::vector<std::string>{kRefusal});
            EXPECT_EQ(canvas.Bytes(), std::vector<BYTE>(size, kFill));
        } else {
            EXPECT_EQ(result, 1);
            EXPECT_TRUE(shown.empty());
            EXPECT_NE(canvas.Bytes(), std::vector<BYTE>(size, kFill));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, ScaleFilteredPictures, testing::ValuesIn(kPictures),
                         [](const auto& info) { return info.param.name; });

TEST_F(ScaleFilteredTest, AnUnknownKernelGivesNothingAndNoMessage) {
    const BitmapHandle grey = MakeRandomPicture(6, 4, 8, 1);
    const BitmapHandle fourBits = MakeRandomPicture(6, 4, 4, 1);
    // The 4-bit picture would bring up the refusal message with a valid kernel. Here it must stay
    // silent, so the unknown kernel has to be caught before the picture is judged.
    for (FIBITMAP* picture : {grey.get(), fourBits.get()}) {
        GuardedTarget canvas(RowStride(10, 8) * 8, kFill);
        EXPECT_EQ(ScaleFiltered(picture, 9, 7, 9, 8, 10, 8, canvas.data()), 0);
        EXPECT_EQ(canvas.Bytes(), std::vector<BYTE>(canvas.size(), kFill));
    }
    EXPECT_TRUE(shown.empty());
}

TEST_F(ScaleFilteredTest, NoPictureOrNoScaledSizeGivesNothing) {
    const BitmapHandle picture = MakeRandomPicture(6, 4, 24, 1);
    struct Call {
        FIBITMAP* source;
        int width, height;
    };
    // One bad argument at a time: a null picture, a zero width and a negative height.
    for (const Call call :
         {Call{nullptr, 9, 7}, Call{picture.get(), 0, 7}, Call{picture.get(), 9, -1}}) {
        GuardedTarget canvas(RowStride(10, 24) * 8, kFill);
        EXPECT_EQ(ScaleFiltered(call.source, call.width, call.height, KERNEL_BOX, 24, 10, 8,
                                canvas.data()),
                  0);
        EXPECT_EQ(canvas.Bytes(), std::vector<BYTE>(canvas.size(), kFill));
    }
    EXPECT_TRUE(shown.empty());
}

// Every 16-bit level survives the 24-bit copy and comes back as itself.
TEST_F(ScaleFilteredTest, SixteenBitPicturesComeBackInTheirOwnFormatAtScaleOne) {
    for (const bool fiveSixFive : {true, false}) {
        const BitmapHandle picture = MakeSixteenBitPicture(7, 3, fiveSixFive, 9);
        const std::uint32_t stride = RowStride(7, 16);
        GuardedTarget canvas(stride * 3, kFill);
        ASSERT_EQ(ScaleFiltered(picture.get(), 7, 3, KERNEL_BILINEAR, 16, 7, 3, canvas.data()), 1);
        EXPECT_TRUE(canvas.GuardsIntact());
        for (int y = 0; y < 3; ++y) {
            // Compares 14 bytes, 7 pixels of 2 bytes each, and leaves out whatever padding the
            // stride adds.
            EXPECT_EQ(
                std::vector<BYTE>(canvas.data() + y * stride, canvas.data() + y * stride + 14),
                std::vector<BYTE>(FreeImage_GetScanLine(picture.get(), y),
                                  FreeImage_GetScanLine(picture.get(), y) + 14))
                << (fiveSixFive ? "5-6-5" : "5-5-5") << " row " << y;
        }
    }
}

// Enough pixels that a copy left behind could not hide in the heap's noise.
TEST_F(ScaleFilteredTest, TheSixteenBitCopyIsUnloadedWhetherTheScaleSucceedsOrFails) {
    const BitmapHandle picture = MakeSixteenBitPicture(300, 200, true, 4);
    const std::size_t copyBytes = 300 * 200 * 3;
    const std::uint32_t stride = RowStride(64, 16);
    for (const bool fail : {false, true}) {
        GuardedTarget canvas(stride * 48, kFill);
        // Measured after the canvas is allocated, and read again while it is still alive, so the
        // canvas cancels out. A leaked 24-bit copy would add 180,000 bytes, twice the 90,000
        // allowed below.
        const std::size_t before = HeapInUse();
        if (fail) {
            FailNothrowArrayAllocationAfter(0);
        }
        const int result =
            ScaleFiltered(picture.get(), 600, 400, KERNEL_BILINEAR, 16, 64, 48, canvas.data());
        // Disarmed before the checks, so that only the call under test runs with failing
        // allocations.
        StopFailingAllocations();
        EXPECT_EQ(result, fail ? 0 : 1);
        EXPECT_LT(HeapInUse(), before + copyBytes / 2) << (fail ? "failed" : "succeeded");
        EXPECT_TRUE(canvas.GuardsIntact());
    }
}

// Each table allocation of a call fails in turn: the call gives 0 and writes nothing outside
// the canvas; what it did allocate is released (the leak checker of the sanitizer build sees it).
TEST_F(ScaleFilteredTest, EveryFailedTableAllocationFailsTheCallCleanly) {
    const BitmapHandle picture = MakeRandomPicture(6, 5, 24, 2);
    int failures = 0;
    for (const bool heightFirst : {false, true}) {
        const int width = heightFirst ? 13 : 9, height = heightFirst ? 7 : 11;
        // Lets skip allocations succeed and fails the next one. A call that makes five allocations
        // fails for skip 0 to 4 and succeeds at 5, where no failure is met and the loop ends.
        for (int skip = 0;; ++skip) {
            GuardedTarget canvas(RowStride(10, 24) * 8, kFill);
            FailNothrowArrayAllocationAfter(skip);
            const int result = ScaleFiltered(picture.get(), width, height, KERNEL_CATMULLROM, 24,
                                             10, 8, canvas.data());
            // Read while the failure is still armed, before the next line resets the hook.
            const bool failed = AllocationFailed();
            StopFailingAllocations();
            EXPECT_TRUE(canvas.GuardsIntact());
            if (!failed) {
                EXPECT_EQ(result, 1);
                break;
            }
            EXPECT_EQ(result, 0) << "allocation " << skip;
            ++failures;
        }
    }
    // If the hook never fired, both loops would end at skip 0 and prove nothing; this count rules
    // that out.
    EXPECT_GT(failures, 10);
    EXPECT_TRUE(shown.empty());
}

// A shrinking window of the height-first order reads every source column under it; made all
// at once, its intermediate would be 2.5 canvases here. Fit and 16x, in both orders.
TEST_F(ScaleFilteredTest, TheIntermediateStaysNearTheCanvasSizeInBothOrders) {
    struct SizeCase {
        int scaledWidth, scaledHeight;
        bool heightFirst;
    };
    // Keeping the picture's proportions gives 480x256 and 48000x25600. One pixel less height or
    // more width puts the height first; one more row, or an exact tie, puts the width first.
    const SizeCase cases[] = {
        {480, 255, true}, {480, 257, false}, {48001, 25600, true}, {48000, 25600, false}};
    const BitmapHandle picture = MakeRandomPicture(3000, 1600, 8, 5);
    const std::unique_ptr<CResampleKernel> box(CreateResampleKernel(KERNEL_BOX));
    const CFilteredScaler scaler(box.get());
    const int canvasWidth = 480, canvasHeight = 640;
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.scaledWidth) + "x" + std::to_string(c.scaledHeight));
        const auto scaledWidth = static_cast<std::uint32_t>(c.scaledWidth);
        const auto scaledHeight = static_cast<std::uint32_t>(c.scaledHeight);
        // Makes sure the case really takes the order it names, or the limit below could be tested
        // for one order only.
        ASSERT_EQ(ChangesHeightFirst(3000, 1600, scaledWidth, scaledHeight), c.heightFirst);
        GuardedTarget canvas(RowStride(canvasWidth, 8) * canvasHeight, kFill);
        const CanvasTarget target = PlaceInCanvas(scaledWidth, scaledHeight, 8, canvasWidth,
                                                  canvasHeight, canvas.data(), CanvasMasks{});
        IntermediateSize size;
        ASSERT_EQ(scaler.ScaleInto(picture.get(), scaledWidth, scaledHeight, target, &size), 1);
        EXPECT_TRUE(canvas.GuardsIntact());
        // A width of 0 would make the product 0 and meet the limit for nothing.
        EXPECT_GT(size.width, 0u);
        // The limit is 614,400 pixels. At 480x255, height first, all 3000 source columns by 255
        // rows would be 765,000. The product is taken in 64 bits so that it cannot wrap below the
        // limit.
        EXPECT_LE(std::uint64_t{size.width} * size.height, 2u * canvasWidth * canvasHeight);
    }
}

}  // namespace
