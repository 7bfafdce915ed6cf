// A reader that runs past a small block of the decoder, by one byte or a few, ends the decode
// as a crash whatever the heap looks like: the guard after the block sees it.
#include "LoaderFixture.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

struct OverrunCase {
    const char* name;  // what the overrunning decoder's reader does (OverrunningLoad.cpp)
    bool loads;
};

const OverrunCase kOverrunCases[] = {
    {"picture-past-0", true}, {"picture-past-1", false}, {"picture-past-5", false},
    {"block-past-0", true},   {"block-past-1", false},   {"block-past-3", false},
};

class Overrun : public LoaderFixture, public testing::WithParamInterface<OverrunCase> {};

TEST_P(Overrun, ByTheReaderIsACrashNotAPicture) {
    const std::string path = PathOf(std::string(GetParam().name) + ".png");
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, MakeRandomPicture(7, 3, 24, 4).get(), path.c_str(), 0));
    SetDecoderPath(KORVEL_OVERRUNNING_DECODER);
    const LoadedPictureHandle loaded(LoadPicture(path, 0));
    if (GetParam().loads) {
        EXPECT_NE(loaded, nullptr);
        EXPECT_THAT(shown, IsEmpty());
    } else {
        EXPECT_EQ(loaded, nullptr);
        EXPECT_THAT(shown,
                    ElementsAre("The picture decoder crashed on this file (SIGABRT, Aborted)."));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, Overrun, testing::ValuesIn(kOverrunCases), [](const auto& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

}  // namespace
