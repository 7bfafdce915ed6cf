// The picture named on the command line starts decoding while the windows are made, and the
// open of the command line takes that decode over. A stand-in decoder notes the path of every
// request, the last of its fields, and passes the request on to this build's decoder.
#include "ViewerFixture.h"

#include "loading/LoadPicture.h"
#include "platform/ui/CommandLineInfo.h"

#include <QFile>
#include <QStringList>

namespace {

class ViewerEarlyDecode : public ViewerFixture {
  protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        m_standIn = SaveStandInDecoder(
            "counting-decoder",
            "tr '\\0' '\\n' <\"$0.$$\" | tail -n 1 >>\"$0.runs\"\n" + PassRequestToDecoder());
        SetDecoderPath(m_standIn);
    }

    void TearDown() override {
        SetDecoderPath("");
        ViewerFixture::TearDown();
    }

    // The open decodes the picture beside this one ahead, which is not counted.
    int DecodesOf(const std::string& path) const {
        QFile runs(QString::fromStdString(m_standIn + ".runs"));
        if (!runs.open(QIODevice::ReadOnly)) {
            return 0;
        }
        const QStringList paths = QString::fromUtf8(runs.readAll()).split('\n');
        return static_cast<int>(paths.count(QString::fromStdString(path)));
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
        ASSERT_TRUE(WaitUntil([this, &path] { return DecodesOf(path) == 1; }));
        CCommandLineInfo commandLine;
        ParseCommandLineArguments({path}, commandLine);
        app->OpenCommandLinePictures(commandLine);
        ASSERT_TRUE(WaitForOpen());
        EXPECT_EQ(doc->m_strPath, path);
        EXPECT_NE(doc->m_pPicture, nullptr);
        EXPECT_EQ(DecodesOf(path), 1);
    }
}

}  // namespace
