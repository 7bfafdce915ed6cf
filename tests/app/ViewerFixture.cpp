/*
 * Runs the viewer inside a test: it starts and stops the application object, drives menus and
 * scripted dialogs, and reads back panes, menu states and images. StartViewer fills app, frame,
 * view and doc, and the helpers that use them work only between it and StopViewer. Pictures, text
 * files and decoder scripts go into the temporary folder, and the waits poll a condition instead
 * of assuming that an open or a frame is finished.
 */
#include "ViewerFixture.h"

#include "display/DisplayThread.h"
#include "display/RescaleModes.h"
#include "display/Zoom.h"
#include "document/RescaleMenu.h"
#include "loading/LoadPicture.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PaintDC.h"
#include "res/resource.h"
#include "support/TestPictures.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>

#include <sys/stat.h>

#include <functional>

namespace {

// Searches depth first and returns the first match, or null. An action that has a submenu is only
// descended into; its own id is not compared.
QAction* FindIn(const QList<QAction*>& actions, UINT id) {
    for (QAction* action : actions) {
        if (action->menu()) {
            if (QAction* found = FindIn(action->menu()->actions(), id)) {
                return found;
            }
        } else if (CommandIdOf(action) == id) {
            return action;
        }
    }
    return nullptr;
}

}  // namespace

bool IsFlat(const QImage& image, QRgb colour) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != colour) {
                return false;
            }
        }
    }
    // A null image has no pixels to fail the loops, so it is turned down here.
    return !image.isNull();
}

void ViewerFixture::SetUp() {
    ASSERT_TRUE(folder.isValid());
    // The profile lies outside the temporary folder and would carry settings from one test into
    // the next, so it goes before the viewer starts.
    QFile::remove(QString::fromStdString(ProfilePath()));
    responder = &InstallScriptedResponder();
    StartViewer();
}

void ViewerFixture::TearDown() {
    StopViewer();
}

void ViewerFixture::StartViewer() {
    app = std::make_unique<CKorvelApp>();
    AfxWinInit();
    ASSERT_TRUE(app->InitInstance());
    frame = static_cast<CMainFrame*>(app->m_pMainWnd);
    view = static_cast<CKorvelView*>(frame->GetActiveView());
    doc = static_cast<CKorvelDoc*>(frame->GetActiveDocument());
    // The offscreen screen lays the window out once its events have run.
    ASSERT_TRUE(WaitUntil([this] { return ClientSize().cx > 100 && ClientSize().cy > 100; }));
    RunIdle();
}

void ViewerFixture::StopViewer() {
    app.reset();
    // Objects given to deleteLater wait for the event loop; sending their events here destroys
    // them before a test starts the viewer again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frame = nullptr;
    view = nullptr;
    doc = nullptr;
}

std::string ViewerFixture::ProfilePath() const {
    // The settings object is made only to ask Qt where the file lies.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "Ombrix", "korvel")
        .fileName()
        .toStdString();
}

std::string ViewerFixture::SavePicture(const std::string& name, FIBITMAP* picture) {
    const std::string path = folder.filePath(QString::fromStdString(name)).toStdString();
    // The format follows from the extension in name, so "b.bmp" is written as BMP and "a5.tif" as
    // TIFF.
    EXPECT_TRUE(
        FreeImage_Save(FreeImage_GetFIFFromFilename(name.c_str()), picture, path.c_str(), 0))
        << path;
    return path;
}

std::string ViewerFixture::SaveStandInDecoder(const std::string& name, const std::string& then) {
    const std::string path = folder.filePath(QString::fromStdString(name)).toStdString();
    QFile script(QString::fromStdString(path));
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    // A script /tmp/t/dec running as process 812 keeps its request in /tmp/t/dec.812, so decoders
    // running side by side do not overwrite each other's. The -s test fails on an empty file,
    // which ends the script with status 1.
    script.write(("#!/bin/sh\ncat <&4 >\"$0.$$\"\n[ -s \"$0.$$\" ] || exit 1\n" + then).c_str());
    script.close();
    EXPECT_EQ(chmod(path.c_str(), 0700), 0);
    return path;
}

std::string ViewerFixture::PassRequestToDecoder() {
    return "exec '" + GetDecoderPath() + "' 4<\"$0.$$\"\n";
}

std::string ViewerFixture::SaveDetailedPicture(const std::string& name, unsigned width,
                                               unsigned height, unsigned seed) {
    const BitmapHandle picture = MakeRandomPicture(width, height, 24, seed);
    return SavePicture(name, picture.get());
}

std::string ViewerFixture::SaveTextFile(const std::string& name) {
    const QString path = folder.filePath(QString::fromStdString(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture\n");
    return path.toStdString();
}

QAction* ViewerFixture::MenuItem(UINT id) const {
    return FindIn(frame->menuBar()->actions(), id);
}

QMenu* ViewerFixture::FileMenu() const {
    // Relies on File being the first menu of the bar.
    return frame->menuBar()->actions().at(0)->menu();
}

void ViewerFixture::Choose(UINT id) {
    QAction* item = MenuItem(id);
    ASSERT_NE(item, nullptr) << id;
    // Before a menu opens its items are brought up to date; a greyed item cannot be chosen.
    for (QAction* top : frame->menuBar()->actions()) {
        emit top->menu()->aboutToShow();
    }
    // A disabled item is passed over without a failure, so the caller has to check for the effect.
    if (item->isEnabled()) {
        item->trigger();
    }
}

void ViewerFixture::OpenThroughDialog(const std::string& path, bool shown) {
    // The answer is queued first because trigger() runs the command before it returns.
    responder->QueueFile(path);
    Choose(ID_FILE_OPEN);
    ASSERT_TRUE(WaitForOpen()) << path;
    if (shown) {
        ASSERT_TRUE(WaitForAnyZoom()) << path;
    }
}

bool ViewerFixture::WaitForOpen() {
    return WaitUntil([this] { return !doc->IsOpening(); }, 20000);
}

std::string ViewerFixture::PaneText(int pane) const {
    return frame->m_wndStatusBar.GetPaneText(pane);
}

bool ViewerFixture::WaitForZoomText(const std::string& text) {
    const bool shown = WaitUntil([&] { return PaneText(1) == text; });
    // The worker repaints the view right after it has sent the zoom.
    QTest::qWait(30);
    return shown;
}

bool ViewerFixture::WaitForAnyZoom() {
    // With start position 0, rfind matches only at the beginning of the text. A zoom left from an
    // earlier frame passes at once, so this does not prove that a new frame came.
    const bool shown = WaitUntil([&] { return PaneText(1).rfind("Zoom = ", 0) == 0; });
    QTest::qWait(30);
    return shown;
}

bool ViewerFixture::ZoomPaneIsBlank() const {
    return PaneText(1) == std::string(37, ' ');
}

QImage ViewerFixture::ViewImage() const {
    // The three image helpers convert to the same format so that their results can be compared
    // with ==.
    return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage ViewerFixture::ScreenImage() const {
    // The grab is made from the frame's window, so the viewport's corner is needed in frame
    // coordinates.
    const QPoint at = view->viewport()->mapTo(frame, QPoint(0, 0));
    const QSize size = view->viewport()->size();
    return frame->screen()
        ->grabWindow(frame->winId(), at.x(), at.y(), size.width(), size.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage ViewerFixture::CanvasImage() const {
    const CSize size = ClientSize();
    QImage image(size.cx, size.cy, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    CPaintDC dc(painter, CRect(0, 0, size.cx, size.cy));
    const CPoint position = view->GetScrollPosition();
    // Shifts the origin so that canvas coordinates can be used for the target too: scrolled to
    // (200, 100), canvas pixel (200, 100) lands on image pixel (0, 0).
    dc.SetViewportOrg(-position.x, -position.y);
    CSingleLock lock(doc->m_pDisplayThread->RenderLock());
    dc.BitBlt(position.x, position.y, size.cx, size.cy, &view->m_canvasDC, position.x, position.y,
              SRCCOPY);
    return image;
}

CSize ViewerFixture::ClientSize() const {
    const CRect client = view->ClientRect();
    return {client.Width(), client.Height()};
}

DisplayState ViewerFixture::Worker() const {
    return doc->m_pDisplayThread->State();
}

float ViewerFixture::FitOfView(unsigned width, unsigned height) const {
    // Measures the view at the time of the call; a result kept from before a resize no longer
    // applies.
    const CSize client = ClientSize();
    return ComputeFitDivisor(width, height, client.cx, client.cy).divisor;
}

UINT ViewerFixture::RescaleItemState(int position) const {
    // Positions count from 0 and are not command ids.
    return RescaleModeMenu(frame)->GetMenuState(static_cast<UINT>(position), MF_BYPOSITION);
}

UINT ViewerFixture::RescalePopupState() const {
    return ViewMenu(frame)->GetMenuState(kRescaleModePosition, MF_BYPOSITION);
}

int ViewerFixture::CheckedRescaleItems() const {
    int checked = 0;
    for (int position = 0; position < static_cast<int>(RescaleModes().size()); ++position) {
        checked += (RescaleItemState(position) & MF_CHECKED) ? 1 : 0;
    }
    return checked;
}
