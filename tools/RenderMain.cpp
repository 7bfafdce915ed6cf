// korvel-render: shows, without a screen, what the viewer would show.
#include "loading/OpenPolicy.h"
#include "platform/thread/MessageBox.h"
#include "platform/thread/Messages.h"
#include "tools/RenderOptions.h"
#include "tools/RenderSession.h"
#include "tools/Thumbnail.h"

#include <FreeImage.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// A failure to open, render or write exits with 1, a command line that cannot be used with 2, and
// success with 0.
constexpr int kExitFailed = 1;
constexpr int kExitBadArguments = 2;

int Fail(const char* message) {
    std::fprintf(stderr, "korvel-render: %s\n", message);
    return kExitFailed;
}

// Takes a copy because it sorts. There has to be at least one time, which the caller ensures by
// asking for one or more repeats. For an even count the two middle values are averaged: 1, 2, 3
// and 10 give 2.5.
void PrintTimes(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const std::size_t middle = times.size() / 2;
    const double median =
        times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
    std::printf("median %.3f ms, fastest %.3f ms\n", median, times.front());
}

// The order is fixed: start the thread, render the frames, scroll, redraw, repeat, and only then
// copy the screen, so the output shows the result of all the steps.
int Render(FIBITMAP* picture, FIBITMAP* alpha, const RenderOptions& options) {
    CRenderSession session(picture, options, alpha);
    if (!session.Start()) {
        return Fail("the display thread could not be started");
    }
    if (!session.RenderFrames()) {
        return Fail("the frame render failed");
    }
    CRect exposed;
    for (const auto& [x, y] : options.scrolls) {
        // Only the last scroll's strip is kept, since that is the one the repeats time.
        exposed = session.Scroll(x, y);
    }
    if (options.redraw) {
        session.Redraw();
        exposed = session.View().ClientRect();
    }
    if (options.repeat > 0) {
        std::vector<double> times;
        for (int i = 0; i < options.repeat; ++i) {
            // An empty rectangle means there is no strip to time, so the whole frame is rendered
            // again instead.
            times.push_back(exposed.IsRectEmpty() ? session.RepeatFrame()
                                                  : session.RepeatRegion(exposed));
        }
        // Checked once after the loop, so that no times are printed when the last result is a
        // failure.
        if (session.Worker().LastFrameResult() != 1) {
            return Fail("the frame render failed");
        }
        PrintTimes(times);
    }
    const BitmapHandle screen = session.View().CopyScreen();
    // A copy that could not be allocated counts as a failed write and never reaches FreeImage.
    const bool saved = screen && FreeImage_Save(options.outputIsPng ? FIF_PNG : FIF_BMP,
                                                screen.get(), options.output.c_str(), 0);
    return saved ? 0 : Fail(("cannot write " + options.output).c_str());
}

// The picture fitted into the thumbnail's square, as a plain picture file or, given a URI, as
// a thumbnail file of it. It is drawn from its display form, as the viewer draws it.
int Thumbnail(FIBITMAP* picture, const DisplayForm& form, const RenderOptions& options) {
    const BitmapHandle thumbnail =
        RenderThumbnail(form.Colour(), options.mode, options.thumbnailSize, form.Alpha());
    if (!thumbnail) {
        return Fail("the thumbnail render failed");
    }
    bool saved = false;
    if (options.thumbnailUri.empty()) {
        saved = FreeImage_Save(options.outputIsPng ? FIF_PNG : FIF_BMP, thumbnail.get(),
                               options.output.c_str(), 0);
    } else {
        // The size recorded is that of the loaded picture, not of the thumbnail or the display
        // form.
        ThumbnailOrigin origin;
        origin.uri = options.thumbnailUri;
        origin.width = FreeImage_GetWidth(picture);
        origin.height = FreeImage_GetHeight(picture);
        origin.software = std::string("korvel-render ") + KORVEL_VERSION;
        // The thumbnail is written only if the picture file's own details could be read first.
        saved = ReadThumbnailOrigin(options.picture, origin) &&
                SaveThumbnail(thumbnail.get(), origin, options.output);
    }
    return saved ? 0 : Fail(("cannot write " + options.output).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const ParsedOptions parsed =
        ParseRenderOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.help) {
        std::fputs(RenderUsage().c_str(), stdout);
        return 0;
    }
    if (parsed.version) {
        std::printf("korvel-render %s\n", KORVEL_VERSION);
        return 0;
    }
    if (!parsed.options) {
        std::fprintf(stderr, "korvel-render: %s\n%s", parsed.error.c_str(), kRenderHint);
        return kExitBadArguments;
    }
    const RenderOptions& options = *parsed.options;

    SetGuiThread(GetCurrentThreadId());
    // Nobody is there to press a button, so the text goes to the error stream and the answer is OK
    // at once.
    SetMessageBoxPresenter([](const std::string& text, UINT) {
        std::fprintf(stderr, "korvel-render: %s\n", text.c_str());
        return IDOK;
    });
    LoadedPictureHandle picture;
    // Declared after the picture, the form goes first: it may draw from the picture.
    std::optional<DisplayForm> form;
    // The callback moves both objects out to main, so they outlive the open call and last through
    // the render.
    const OpenOutcome outcome = OpenPictureFile(
        options.picture, [&](LoadedPictureHandle loaded, std::optional<DisplayForm> display) {
            picture = std::move(loaded);
            form = std::move(display);
        });
    // The form is dereferenced only in the two branches where the picture was shown; otherwise it
    // may be empty.
    const int status = outcome != OpenOutcome::kShown ? kExitFailed
                       : options.thumbnailSize > 0    ? Thumbnail(picture.get(), *form, options)
                                                   : Render(form->Colour(), form->Alpha(), options);
    // Messages still queued are handled while the form and the picture are alive.
    ProcessPendingMessages();
    form.reset();
    picture.reset();
    return status;
}
