#include "platform/ui/ShellRegistration.h"

#include "platform/ui/Resources.h"
#include "platform/ui/SingleDocTemplate.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

constexpr int kDocStringTypeName = 6;

// An argument of an Exec key: quoted, with the characters that the quotes do not protect
// escaped, then escaped once more as a desktop-entry string.
QString ExecArgument(const QString& argument) {
    QString quoted;
    for (const QChar c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    quoted = '"' + quoted + '"';
    return quoted.replace("\\", "\\\\").replace("%", "%%");
}

void WriteIfChanged(const QString& path, const QByteArray& contents) {
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == contents) {
        return;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(contents);
        file.commit();
    }
}

// The icon is made once for each build of the program: encoding it costs more than all the
// rest of a start's registration. It stays current while it is newer than the program.
bool IconIsCurrent(const QString& iconPath) {
    const QFileInfo icon(iconPath);
    const QFileInfo program(QCoreApplication::applicationFilePath());
    return icon.exists() && program.exists() && icon.lastModified() >= program.lastModified();
}

void WriteIcon(const QString& path, const QPixmap& icon) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    icon.save(&buffer, "PNG");
    WriteIfChanged(path, png);
    // Unchanged, it is left as it was: marked current for the program now running.
    QFile written(path);
    if (written.open(QIODevice::ReadWrite)) {
        written.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
    }
}

}  // namespace

void WriteDesktopEntry(const CSingleDocTemplate& docTemplate, const std::string& entryName,
                       const std::string& shownName) {
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const std::string& entryTemplate = AfxGetResources().desktopEntry;
    if (dataHome.isEmpty() || entryTemplate.empty()) {
        return;
    }
    const QString name = QString::fromStdString(entryName);
    const QString iconPath = dataHome + "/icons/hicolor/32x32/apps/" + name + ".png";
    const auto& icons = AfxGetResources().icons;
    if (const auto icon = icons.find(docTemplate.ResourceId());
        icon != icons.end() && !IconIsCurrent(iconPath)) {
        WriteIcon(iconPath, QPixmap(icon->second));
    }
    QString entry = QString::fromStdString(entryTemplate);
    if (!shownName.empty()) {
        entry.replace(QRegularExpression("^Name=.*$", QRegularExpression::MultilineOption),
                      "Name=" + QString::fromStdString(shownName));
    }
    // Once the program is gone from where it ran, desktops drop the entry instead of offering
    // a program that does not start.
    QString program = QCoreApplication::applicationFilePath();
    entry.replace("\nExec=@EXEC@", "\nTryExec=" + program.replace("\\", "\\\\") + "\nExec=@EXEC@");
    entry.replace("@EXEC@", ExecArgument(QCoreApplication::applicationFilePath()));
    entry.replace("@ICON@", iconPath);
    entry.replace("@TYPENAME@",
                  QString::fromStdString(docTemplate.GetDocString(kDocStringTypeName)));
    WriteIfChanged(dataHome + "/applications/" + name + ".desktop", entry.toUtf8());
}
