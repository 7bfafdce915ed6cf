// The reduced first frame of a large JPEG: a stand-in decoder holds the exact decode back until
// the test lets it go, and passes every request on to this build's decoder.
#include "ViewerFixture.h"

#include "loading/LoadPicture.h"
#include "res/resource.h"

#include <QApplication>
#include <QFile>

namespace {

class ViewerReducedFirstFrame : public ViewerFixture {
  protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        m_large = SaveDetailedPicture("large.jpg", 640, 480, 7);
        // The exact frame as an open without a reduced decode draws it.
        OpenThroughDialog(m_large);
        m_exact = CanvasImage();
        m_exactState = Worker();
        Choose(ID_FILE_CLOSE);
        // The seventh field of a request is the reduced view's width, 0 for an exact decode.
        m_gate = folder.filePath("gated-decoder.go").toStdString();
        m_standIn =
            SaveStandInDecoder("gated-decoder",
                               "if [ \"$(tr '\\0' '\\n' <\"$0.$$\" | sed -n 7p)\" = 0 ]; then\n"
                               "  while [ ! -e \"$0.go\" ]; do sleep 0.01; done\nfi\n" +
                                   PassRequestToDecoder());
        SetDecoderPath(m_standIn);
    }

    void TearDown() override {
        SetDecoderPath("");
        ViewerFixture::TearDown();
    }

    // Opens the large picture with a reduced decode for a view a quarter of its size, and
    // waits until the reduced frame is on the screen.
    void ShowReducedFrame() {
        doc->OpenPicture(m_large, {}, 0, ReducedView{160, 120});
        ASSERT_TRUE(WaitUntil([this] { return doc->ShowsPicture() && Worker().hasFrame; }));
        ASSERT_TRUE(doc->IsOpening());
    }

    void LetTheExactDecodeGo() { QFile(QString::fromStdString(m_gate)).open(QIODevice::WriteOnly); }

    std::string m_large;
    QImage m_exact;
    DisplayState m_exactState;
    std::string m_standIn;
    std::string m_gate;
};

TEST_F(ViewerReducedFirstFrame, TheReducedFrameComesFirstInThePlaceOfTheExactOne) {
    ShowReducedFrame();
    EXPECT_EQ(doc->m_pPicture, nullptr);
    ASSERT_TRUE(doc->PictureSize());
    EXPECT_EQ(doc->PictureSize()->width, 640u);
    EXPECT_EQ(doc->PictureSize()->height, 480u);
    const DisplayState reduced = Worker();
    EXPECT_EQ(reduced.zoomDivisor, m_exactState.zoomDivisor);
    EXPECT_EQ(reduced.scaledWidth, m_exactState.scaledWidth);
    EXPECT_EQ(reduced.scaledHeight, m_exactState.scaledHeight);
    EXPECT_EQ(reduced.canvasWidth, m_exactState.canvasWidth);
    EXPECT_EQ(reduced.canvasHeight, m_exactState.canvasHeight);
    EXPECT_NE(CanvasImage(), m_exact);

    LetTheExactDecodeGo();
    ASSERT_TRUE(WaitForOpen());
    ASSERT_NE(doc->m_pPicture, nullptr);
    EXPECT_TRUE(WaitUntil([this] { return CanvasImage() == m_exact; }));
    EXPECT_TRUE(responder->boxes.empty()) << testing::PrintToString(responder->BoxTexts());
}

TEST_F(ViewerReducedFirstFrame, EscTakesTheReducedFrameDown) {
    ShowReducedFrame();
    frame->activateWindow();
    QApplication::setActiveWindow(frame);
    QTest::keyClick(frame, Qt::Key_Escape);
    EXPECT_FALSE(doc->IsOpening());
    EXPECT_FALSE(doc->ShowsPicture());
    EXPECT_EQ(doc->m_pDisplayThread, nullptr);
    EXPECT_FALSE(doc->PictureSize());
    EXPECT_TRUE(ZoomPaneIsBlank());
}

TEST_F(ViewerReducedFirstFrame, AnotherOpenReplacesTheReducedFrameWithItsOwnPicture) {
    ShowReducedFrame();
    SetDecoderPath("");
    const std::string other = SaveDetailedPicture("other.png", 300, 200, 4);
    OpenThroughDialog(other);
    EXPECT_EQ(doc->m_strPath, other);
    ASSERT_NE(doc->m_pPicture, nullptr);
    EXPECT_EQ(FreeImage_GetWidth(doc->m_pPicture), 300u);
    EXPECT_EQ(doc->PictureSize()->width, 300u);
    EXPECT_TRUE(responder->boxes.empty()) << testing::PrintToString(responder->BoxTexts());
}

}  // namespace
