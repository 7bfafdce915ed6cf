// The viewer under a real window manager (openbox on Xvfb): the maximised window that the
// manager sizes after the picture was opened, the window un-maximised and resized, and a
// restored window placed below the top edge. Skipped where Xvfb, openbox, wmctrl, xwininfo or
// xprop is missing.
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr const char* kTitle = "Ombrix v5.0";
constexpr QRgb kRed = 0xFFDC1E1E;
constexpr QRgb kBlue = 0xFF283CC8;
constexpr QRgb kGreen = 0xFF1EA028;
constexpr int kPictureWidth = 4272;
constexpr int kPictureHeight = 2848;

bool Near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
               std::abs(qBlue(a) - qBlue(b)) <
           24;
}

// Where the picture lies on the screen, and how tall its bands are in its middle column.
struct Shown {
    QRect box;
    int redRows = 0;
    int greenRows = 0;
    int greyLeft = 0;  // grey view pixels left and right of it, in its middle row
    int greyRight = 0;
};

Shown FindPicture(const QImage& screen) {
    Shown shown;
    int left = screen.width(), top = screen.height(), right = -1, bottom = -1;
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            const QRgb c = screen.pixel(x, y);
            if (Near(c, kRed) || Near(c, kBlue) || Near(c, kGreen)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) {
        return shown;
    }
    shown.box = QRect(QPoint(left, top), QPoint(right, bottom));
    const int middle = shown.box.center().x();
    for (int y = top; y <= bottom; ++y) {
        shown.redRows += Near(screen.pixel(middle, y), kRed);
        shown.greenRows += Near(screen.pixel(middle, y), kGreen);
    }
    const int row = shown.box.center().y();
    for (int x = left - 1; x >= 0 && screen.pixel(x, row) == 0xFFA0A0A0; --x) {
        ++shown.greyLeft;
    }
    for (int x = right + 1; x < screen.width() && screen.pixel(x, row) == 0xFFA0A0A0; ++x) {
        ++shown.greyRight;
    }
    return shown;
}

// A fitted picture: whole (both bands a tenth of it, no row cut), its shape kept, and
// centred across with no scroll bar taking the right side (centring rounds to whole pixels of
// the row's stride, so the sides may differ by two columns; a bar takes far more).
void ExpectWholeAndCentred(const Shown& shown) {
    ASSERT_FALSE(shown.box.isNull());
    const double height = shown.box.height();
    EXPECT_NEAR(shown.redRows, height / 10, 2);
    EXPECT_NEAR(shown.greenRows, height / 10, 2);
    EXPECT_NEAR(shown.box.width() / height, double(kPictureWidth) / kPictureHeight, 0.01);
    EXPECT_LE(std::abs(shown.greyLeft - shown.greyRight), 2)
        << shown.greyLeft << " grey columns left, " << shown.greyRight << " right";
}

class WindowManager : public testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "openbox", "wmctrl", "xwininfo", "xprop"}) {
            if (QStandardPaths::findExecutable(tool).isEmpty()) {
                GTEST_SKIP() << "no " << tool;
            }
        }
        ASSERT_TRUE(home.isValid());
        // The server takes a free display number itself and says which: tests and other
        // servers on the machine start at the same time.
        server.start("Xvfb",
                     {"-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
        ASSERT_TRUE(server.waitForStarted());
        ASSERT_TRUE(Eventually([&] {
            server.waitForReadyRead(100);
            display += QString::fromLatin1(server.readAllStandardOutput());
            return display.endsWith('\n');
        }));
        display = ":" + display.trimmed();
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", display);
        environment.insert("QT_QPA_PLATFORM", "xcb");
        for (const char* folder : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            QDir().mkpath(home.filePath(folder));
            environment.insert(folder, home.filePath(folder));
        }
        for (QProcess* process : {&manager, &viewer}) {
            process->setProcessEnvironment(environment);
        }
        ASSERT_TRUE(Eventually([&] { return !Grab().isNull(); })) << "no X server";
        manager.start("openbox", {});
        ASSERT_TRUE(manager.waitForStarted());
        ASSERT_TRUE(Eventually([&] { return Run("wmctrl", {"-m"}).contains("Openbox"); }));

        QImage bands(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
        bands.fill(kBlue);
        for (int y = 0; y < kPictureHeight / 10; ++y) {
            for (int x = 0; x < kPictureWidth; ++x) {
                bands.setPixel(x, y, kRed);
                bands.setPixel(x, kPictureHeight - 1 - y, kGreen);
            }
        }
        picture = home.filePath("bands.png");
        ASSERT_TRUE(bands.save(picture));
    }

    void TearDown() override {
        for (QProcess* process : {&viewer, &manager, &server}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(3000)) {
                    process->kill();
                    process->waitForFinished(1000);
                }
            }
        }
    }

    // A loaded machine (the whole suite runs at once) may take its time to start a server.
    template <typename Condition>
    bool Eventually(Condition condition, int tries = 400) {
        for (int attempt = 0; attempt < tries; ++attempt) {
            if (condition()) {
                return true;
            }
            QThread::msleep(100);
        }
        return false;
    }

    QString Run(const QString& program, const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        if (!process.waitForFinished(10000)) {
            return {};
        }
        return QString::fromLocal8Bit(process.readAllStandardOutput());
    }

    QImage Grab() {
        const QString path = home.filePath("screen.png");
        QFile::remove(path);
        QProcess grabber;
        grabber.setProcessEnvironment(environment);
        grabber.start(KORVEL_SCREEN_GRAB, {path});
        if (!grabber.waitForFinished(10000) || grabber.exitCode() != 0) {
            return {};
        }
        return QImage(path).convertToFormat(QImage::Format_RGB32);
    }

    // The picture as the screen shows it once two grabs in a row agree.
    Shown Settled(const QRect& before = {}) {
        Shown last;
        Eventually([&] {
            const Shown now = FindPicture(Grab());
            const bool settled = !now.box.isNull() && now.box == last.box && now.box != before;
            last = now;
            return settled;
        });
        return last;
    }

    int Number(const QString& text, const QString& label) {
        const auto match = QRegularExpression(label + ":\\s*(-?\\d+)").match(text);
        return match.hasMatch() ? match.captured(1).toInt() : -100000;
    }

    void StartViewer() {
        viewer.start(KORVEL_EXECUTABLE, {picture});
        ASSERT_TRUE(viewer.waitForStarted());
        ASSERT_TRUE(Eventually([&] { return Run("wmctrl", {"-l"}).contains(kTitle); }));
    }

    QTemporaryDir home;
    QString display;
    QString picture;
    QProcessEnvironment environment;
    QProcess server;
    QProcess manager;
    QProcess viewer;
};

TEST_F(WindowManager, TheMaximisedStartFitsTheViewTheManagerGaveAndResizingFollows) {
    StartViewer();
    const Shown maximised = Settled();
    ExpectWholeAndCentred(maximised);
    // The view's height is the screen less the title bar, menus, toolbar and status bar: the
    // picture fills it from top to bottom.
    EXPECT_GT(maximised.box.height(), 900);

    Run("wmctrl", {"-r", kTitle, "-b", "remove,maximized_vert,maximized_horz"});
    Run("wmctrl", {"-r", kTitle, "-e", "0,50,50,1000,700"});
    const Shown resized = Settled(maximised.box);
    ExpectWholeAndCentred(resized);
    EXPECT_LT(resized.box.height(), 700);
    const QString window = Run("xwininfo", {"-name", kTitle});
    const QRect client(Number(window, "Absolute upper-left X"),
                       Number(window, "Absolute upper-left Y"), Number(window, "Width"),
                       Number(window, "Height"));
    EXPECT_TRUE(client.contains(resized.box)) << window.toStdString();
}

TEST_F(WindowManager, ARestoredWindowLeftAboveTheTopEdgeComesBackBelowIt) {
    QDir().mkpath(home.filePath("XDG_CONFIG_HOME/Ombrix"));
    QFile profile(home.filePath("XDG_CONFIG_HOME/Ombrix/korvel.ini"));
    ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
    profile.write("[Window]\nLeft=-8\nTop=-19\nWidth=900\nHeight=600\nMaximized=0\n");
    profile.close();
    StartViewer();
    ExpectWholeAndCentred(Settled());
    const QString window = Run("xwininfo", {"-name", kTitle});
    const QString extents = Run("xprop", {"-name", kTitle, "_NET_FRAME_EXTENTS"});
    const auto numbers = QRegularExpression("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)").match(extents);
    const int titleBar = numbers.hasMatch() ? numbers.captured(3).toInt() : 0;
    EXPECT_GE(Number(window, "Absolute upper-left Y") - titleBar, 0) << window.toStdString();
    EXPECT_GE(Number(window, "Absolute upper-left X"), 0);
    EXPECT_EQ(Number(window, "Width"), 900);
    EXPECT_EQ(Number(window, "Height"), 600);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
