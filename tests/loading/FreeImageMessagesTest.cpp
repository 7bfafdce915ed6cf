/*
 * Checks the text made from a FreeImage message, its way to the message box presenter, and the
 * capture that holds messages back from the boxes. The box tests install a recording presenter,
 * set ShowFreeImageMessage as FreeImage's callback and raise messages through
 * FreeImage_OutputMessageProc. Presenter and callback outlive the scope that sets them, so both
 * tests put them back to null before they end.
 */
#include "loading/FreeImageMessages.h"
#include "platform/thread/MessageBox.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters and digits.
struct MessageRow {
    const char* name;
    FREE_IMAGE_FORMAT format;
    const char* message;
    const char* shown;
};

// The space is written even when one side is missing: FIF_UNKNOWN adds no name, and a null message
// reads like an empty one, so FIF_TIFF with nullptr gives "TIFF ".
const MessageRow kMessageRows[] = {
    {"NamedFormat", FIF_PNG, "Read error: invalid or corrupted PNG file",
     "PNG Read error: invalid or corrupted PNG file"},
    {"FirstFormat", FIF_BMP, "x", "BMP x"},
    {"UnknownFormatStartsWithTheSpace", FIF_UNKNOWN, "failed", " failed"},
    {"EmptyMessage", FIF_JPEG, "", "JPEG "},
    {"NoMessage", FIF_TIFF, nullptr, "TIFF "},
};

class FreeImageMessageText : public testing::TestWithParam<MessageRow> {};

TEST_P(FreeImageMessageText, IsFormatNameSpaceMessage) {
    const MessageRow& row = GetParam();
    EXPECT_EQ(FormatFreeImageMessage(row.format, row.message), row.shown);
}

INSTANTIATE_TEST_SUITE_P(Rows, FreeImageMessageText, testing::ValuesIn(kMessageRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShowFreeImageMessage, ShowsOneBoxWithAnOkButton) {
    std::vector<std::string> texts;
    std::vector<UINT> types;
    // The lambda refers to the local vectors, so it must be taken out before they go.
    SetMessageBoxPresenter([&](const std::string& text, UINT type) {
        texts.push_back(text);
        types.push_back(type);
        return IDOK;
    });
    FreeImage_SetOutputMessage(ShowFreeImageMessage);
    // FreeImage fills in the arguments before it calls back, so the callback receives "bad frame".
    FreeImage_OutputMessageProc(FIF_GIF, "bad %s", "frame");
    FreeImage_SetOutputMessage(nullptr);
    SetMessageBoxPresenter(nullptr);
    EXPECT_EQ(texts, std::vector<std::string>{"GIF bad frame"});
    EXPECT_EQ(types, std::vector<UINT>{MB_OK});
}

// FreeImage has one callback for the whole process; a save on one thread must not take for its
// own what the display worker reports on another at the same moment, nor swallow it.
TEST(FreeImageMessageCapture, KeepsOnlyItsOwnThreadsMessagesAndLeavesTheOthersToTheBoxes) {
    // The presenter runs on the worker too, so its pushes are locked; the checks read shown only
    // after the join.
    std::mutex mutex;
    std::vector<std::string> shown;
    SetMessageBoxPresenter([&](const std::string& text, UINT) {
        std::lock_guard lock(mutex);
        shown.push_back(text);
        return IDOK;
    });
    FreeImage_SetOutputMessage(ShowFreeImageMessage);
    {
        FreeImageMessageCapture capture;
        FreeImage_OutputMessageProc(FIF_BMP, "first %d", 1);
        std::thread worker([] { FreeImage_OutputMessageProc(FIF_PNG, "from the worker"); });
        worker.join();
        {
            // While the inner capture lives it takes this thread's messages alone: "inner" never
            // appears in the outer list, which goes on with "second" afterwards.
            FreeImageMessageCapture inner;
            FreeImage_OutputMessageProc(FIF_BMP, "inner");
            EXPECT_EQ(inner.Messages(), std::vector<std::string>{"BMP inner"});
        }
        FreeImage_OutputMessageProc(FIF_UNKNOWN, "second");
        EXPECT_EQ(capture.Messages(), (std::vector<std::string>{"BMP first 1", " second"}));
        EXPECT_EQ(shown, std::vector<std::string>{"PNG from the worker"});
    }
    FreeImage_OutputMessageProc(FIF_BMP, "after");
    FreeImage_SetOutputMessage(nullptr);
    SetMessageBoxPresenter(nullptr);
    EXPECT_EQ(shown, (std::vector<std::string>{"PNG from the worker", "BMP after"}));
}

}  // namespace
