// The picture named on the command line starts decoding while the windows are made, and the
// open of the command line takes that decode over. A stand-in decoder counts the exact decodes
// it is asked for and passes every request on to this build's decoder.
#include "ViewerFixture.h"

#include "loading/LoadPicture.h"
#include "platform/ui/CommandLineInfo.h"

#include <QFile>

namespace {

class ViewerEarlyDecode : public ViewerFixture {
  protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        // A reduced decode has its view's width in the seventh field of the request; it is not
        // counted.
        m_standIn =
            SaveStandInDecoder("counting-decoder",
                               "if [ \"$(tr '\\0' '\\n' <\"$0.$$\" | sed -n 7p)\" = 0 ]; then\n"
                               "  echo >>\"$0.runs\"\nfi\n" +
                                   PassRequestToDecoder());
        SetDecoderPath(m_standIn);
    }

    void TearDown() override {
        SetDecoderPath("");
        ViewerFixture::TearDown();
    }

    int ExactDecodes() const {
        QFile runs(QString::fromStdString(m_standIn + ".runs"));
        return runs.open(QIODevice::ReadOnly) ? static_cast<int>(runs.readAll().count('\n')) : 0;
    }

    std::string m_standIn;
};

TEST_F(ViewerEarlyDecode, TheCommandLinesOpenTakesOverTheDecodeStartedBeforeTheWindows) {
    for (const char* name : {"named.png", "named.jpg"}) {
        SCOPED_TRACE(name);
        QFile::remove(QString::fromStdString(m_standIn + ".runs"));
        const std::string path = SaveDetailedPicture(name, 64, 48, 3);
        StartEarlyDecode(path, 0);
        // The windows take their time to be made: the early decode is under way by then.
        ASSERT_TRUE(WaitUntil([this] { return ExactDecodes() == 1; }));
        CCommandLineInfo commandLine;
        ParseCommandLineArguments({path}, commandLine);
        app->OpenCommandLinePictures(commandLine);
        ASSERT_TRUE(WaitForOpen());
        EXPECT_EQ(doc->m_strPath, path);
        EXPECT_NE(doc->m_pPicture, nullptr);
        EXPECT_EQ(ExactDecodes(), 1);
    }
}

}  // namespace
