// The whole viewer, started as the program starts it, under the offscreen platform; its
// dialogs answered by a script, its pictures made in a temporary folder.
#pragma once

#include "ScriptedResponder.h"
#include "ShellWaits.h"
#include "app/KorvelApp.h"
#include "app/KorvelView.h"
#include "app/MainFrame.h"
#include "display/DisplayThread.h"
#include "document/KorvelDoc.h"

#include <FreeImage.h>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

class QAction;
class QMenu;

class ViewerFixture : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    void StartViewer();
    void StopViewer();

    // Saves the picture in the temporary folder under name, in the format of its extension;
    // returns the full path.
    std::string SavePicture(const std::string& name, FIBITMAP* picture);
    // A 24-bit picture of random pixels: every rescale mode draws it differently.
    std::string SaveDetailedPicture(const std::string& name, unsigned width, unsigned height,
                                    unsigned seed = 1);
    std::string SaveTextFile(const std::string& name);
    // Writes a stand-in decoder under name in the temporary folder and returns its path. It
    // reads its request into "$0.$$" (the script's path and its process), ends at once when it
    // gets none (a spare decoder never used), then runs the shell lines of `then`.
    std::string SaveStandInDecoder(const std::string& name, const std::string& then);
    // Shell lines that pass the request on to the decoder of this build.
    static std::string PassRequestToDecoder();

    // The menu item of the command, wherever it sits in the menu bar.
    QAction* MenuItem(UINT id) const;
    QMenu* FileMenu() const;
    // Chooses the command from the menu, as a user would.
    void Choose(UINT id);
    // File > Open through the scripted dialog; waits for the open to end, and for the first
    // frame when the picture is to be shown.
    void OpenThroughDialog(const std::string& path, bool shown = true);
    // Waits until the open under way, if any, has ended and said what it had to say.
    bool WaitForOpen();

    std::string PaneText(int pane) const;
    // Waits until the zoom pane shows a zoom other than before (a frame has been rendered).
    bool WaitForZoomText(const std::string& text);
    bool WaitForAnyZoom();
    bool ZoomPaneIsBlank() const;

    // What the view paints when asked to paint all of itself, in device pixels.
    QImage ViewImage() const;
    // What the view's part of the screen holds now, without a new paint.
    QImage ScreenImage() const;
    // The worker's canvas as the screen would show it where the view shows it.
    QImage CanvasImage() const;
    // The view's client size, in device pixels.
    CSize ClientSize() const;
    // The display worker's render state.
    DisplayState Worker() const;
    // The fit divisor, by the worker's own rule, for a picture of that size in the view as it
    // is now: what the worker settles at once it has measured the view.
    float FitOfView(unsigned width, unsigned height) const;

    // MF_ state of the item at position in View > Rescale mode.
    UINT RescaleItemState(int position) const;
    UINT RescalePopupState() const;
    int CheckedRescaleItems() const;

    std::string ProfilePath() const;

    std::unique_ptr<CKorvelApp> app;
    CMainFrame* frame = nullptr;
    CKorvelView* view = nullptr;
    CKorvelDoc* doc = nullptr;
    ScriptedResponder* responder = nullptr;
    QTemporaryDir folder;
};

// Every pixel of the image has this colour.
bool IsFlat(const QImage& image, QRgb colour);
constexpr QRgb kGrey = 0xFFA0A0A0;
