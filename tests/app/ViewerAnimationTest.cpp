// An animated GIF plays while the view is at the fit, and stops while it is zoomed.
#include "ViewerFixture.h"

#include "display/DisplayThread.h"
#include "loading/PicturePages.h"
#include "res/resource.h"
#include "support/TestPictures.h"

#include <QTest>
#include <QWheelEvent>

namespace {

constexpr int kFrames = 3;
constexpr LONG kFrameMilliseconds = 30;
// RGBQUAD lists blue, green, red and a reserved byte, so the first entry is red.
const RGBQUAD kFrameColours[kFrames] = {{0, 0, 200, 0}, {0, 200, 0, 0}, {200, 0, 0, 0}};

// Type, count and length are set before the value, because FreeImage uses them to check and copy
// it. FreeImage_SetMetadata stores a copy of the tag, so this one must be deleted here.
void SetAnimationTag(FIBITMAP* frame, const char* key, LONG value) {
    FITAG* tag = FreeImage_CreateTag();
    FreeImage_SetTagKey(tag, key);
    FreeImage_SetTagType(tag, FIDT_LONG);
    FreeImage_SetTagCount(tag, 1);
    FreeImage_SetTagLength(tag, 4);
    FreeImage_SetTagValue(tag, &value);
    FreeImage_SetMetadata(FIMD_ANIMATION, frame, key, tag);
    FreeImage_DeleteTag(tag);
}

class ViewerAnimation : public ViewerFixture {
  protected:
    // Three flat frames of 30 ms each, red, green and blue, playing for ever.
    std::string SaveAnimation() {
        const std::string path = folder.filePath("moving.gif").toStdString();
        FIMULTIBITMAP* gif = FreeImage_OpenMultiBitmap(FIF_GIF, path.c_str(), TRUE, FALSE);
        for (int k = 0; k < kFrames; ++k) {
            BitmapHandle frame = MakeFlatPicture(60, 40, 8, 0);
            // Every pixel has index 0, so this one palette entry colours the whole frame.
            FreeImage_GetPalette(frame.get())[0] = kFrameColours[k];
            SetAnimationTag(frame.get(), "FrameTime", kFrameMilliseconds);
            // The loop count belongs to the whole GIF and is taken from the first page; 0 means
            // endless.
            if (k == 0) {
                SetAnimationTag(frame.get(), "Loop", 0);
            }
            FreeImage_AppendPage(gif, frame.get());
        }
        // The file is complete only once the multi-page bitmap is closed.
        FreeImage_CloseMultiBitmap(gif, 0);
        return path;
    }

    unsigned Page() const { return PagesOf(doc->m_pPicture).page; }

    QRgb Centre() const {
        const QImage shown = ViewImage();
        return shown.pixel(shown.width() / 2, shown.height() / 2);
    }

    void Wheel(int delta) {
        QWheelEvent wheel(QPointF(40, 40), view->viewport()->mapToGlobal(QPointF(40, 40)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view->viewport(), &wheel);
    }
};

TEST_F(ViewerAnimation, PlaysEveryFrameInTurnAtTheFitAndStopsWhileZoomed) {
    OpenThroughDialog(SaveAnimation());
    ASSERT_EQ(PagesOf(doc->m_pPicture).count, 3u);
    // Page 0 comes last: it is where playing starts, so seeing it after page 2 proves that the
    // animation wraps round.
    for (const unsigned page : {1u, 2u, 0u}) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return Page() == page; }, 5000)) << "page " << page;
        const RGBQUAD colour = kFrameColours[page];
        // The page number can change before the view is repainted, so the colour gets a wait of
        // its own.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return Centre() == qRgb(colour.rgbRed, colour.rgbGreen, colour.rgbBlue); }, 2000))
            << "frame " << page << " on the screen";
    }

    Wheel(-120);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return doc->m_pDisplayThread->State().zoomDivisor < 1.0f; }, 2000));
    const unsigned stopped = Page();
    // This is 300 ms, time for ten frames. Ten is no multiple of three, so an animation still
    // playing on time would not end on the page it left.
    QTest::qWait(10 * kFrameMilliseconds);
    EXPECT_EQ(Page(), stopped) << "no frame advances while the view is zoomed";

    Choose(ID_VIEW_FIT_IMAGE);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Page() != stopped; }, 5000)) << "it plays again";
    EXPECT_TRUE(responder->boxes.empty());
}

}  // namespace
