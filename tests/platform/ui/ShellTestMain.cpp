// The shell tests' main: Qt's offscreen platform, and fresh XDG folders and profile path,
// all set before Qt or the profile are first touched.
#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    for (const char* folder : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const QString path = home.filePath(folder);
        QDir().mkpath(path);
        qputenv(folder, path.toUtf8());
    }
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       home.filePath("XDG_CONFIG_HOME"));
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
