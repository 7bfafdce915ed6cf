// The viewer in a real X server: started on the sample picture as scripts/run starts it, it
// must put the picture on the screen. Skipped where there is no Xvfb.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// How much of the screen is the sample's evening sky and how much its meadow.
struct Share {
    double sky = 0;
    double meadow = 0;
};

Share SampleColours(const QImage& screen) {
    long sky = 0, meadow = 0;
    for (int y = 0; y < screen.height(); y += 2) {
        for (int x = 0; x < screen.width(); x += 2) {
            const QRgb c = screen.pixel(x, y);
            sky += qBlue(c) > qRed(c) + 40 && qBlue(c) > qGreen(c) + 20;
            meadow += qGreen(c) > qRed(c) + 15 && qGreen(c) > qBlue(c) + 30;
        }
    }
    const double samples = (screen.width() / 2.0) * (screen.height() / 2.0);
    return {sky / samples, meadow / samples};
}

class RealWindow : public testing::Test {
  protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty()) {
            GTEST_SKIP() << "no Xvfb";
        }
        ASSERT_TRUE(home.isValid());
        // A display number that no server holds.
        for (int number = 87; number < 120 && display.isEmpty(); ++number) {
            if (!QFile::exists(QString("/tmp/.X%1-lock").arg(number))) {
                display = QString(":%1").arg(number);
            }
        }
        ASSERT_FALSE(display.isEmpty());
        server.start("Xvfb", {display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
        ASSERT_TRUE(server.waitForStarted());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", display);
        environment.insert("QT_QPA_PLATFORM", "xcb");
        for (const char* folder : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            QDir().mkpath(home.filePath(folder));
            environment.insert(folder, home.filePath(folder));
        }
        viewer.setProcessEnvironment(environment);
        grabber.setProcessEnvironment(environment);
    }

    void TearDown() override {
        for (QProcess* process : {&viewer, &server}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(3000)) {
                    process->kill();
                    process->waitForFinished(1000);
                }
            }
        }
    }

    QImage Grab() {
        const QString path = home.filePath("screen.png");
        grabber.start(KORVEL_SCREEN_GRAB, {path});
        if (!grabber.waitForFinished(10000) || grabber.exitCode() != 0) {
            return {};
        }
        return QImage(path).convertToFormat(QImage::Format_RGB32);
    }

    QTemporaryDir home;
    QString display;
    QProcess server;
    QProcess viewer;
    QProcess grabber;
};

TEST_F(RealWindow, ShowsTheSamplePicture) {
    // The server takes a moment before it takes clients.
    QImage screen;
    for (int attempt = 0; attempt < 50 && screen.isNull(); ++attempt) {
        QThread::msleep(100);
        screen = Grab();
    }
    ASSERT_FALSE(screen.isNull()) << "the X server did not come up";

    viewer.start(KORVEL_EXECUTABLE, {KORVEL_SAMPLE_PICTURE});
    ASSERT_TRUE(viewer.waitForStarted());
    // Without a window manager nobody maximises the window: it keeps its restored size,
    // three quarters of the screen each way.
    Share share;
    for (int attempt = 0; attempt < 100; ++attempt) {
        QThread::msleep(150);
        ASSERT_EQ(viewer.state(), QProcess::Running) << viewer.readAllStandardError().toStdString();
        share = SampleColours(Grab());
        if (share.sky > 0.1 && share.meadow > 0.03) {
            break;
        }
    }
    EXPECT_GT(share.sky, 0.1);
    EXPECT_GT(share.meadow, 0.03);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
