// What the loading tests share: the decoder of this build, a recorder in place of the message
// boxes, a scratch folder, and the settings put back after each test.
#pragma once

#include "loading/LoadPicture.h"
#include "platform/thread/MessageBox.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

inline std::string WriteBytes(const std::filesystem::path& folder, const std::string& name,
                              const std::vector<BYTE>& bytes) {
    const std::string path = (folder / name).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

inline std::vector<BYTE> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LoaderFixture : public testing::Test {
  protected:
    void SetUp() override {
        // The fixed budget, whatever the machine: the messages name its limits.
        SetPictureBudget({});
        SetDecoderPath(KORVEL_DECODER);
        SetMessageBoxPresenter([this](const std::string& text, UINT type) {
            shown.push_back(text);
            types.push_back(type);
            return IDOK;
        });
        std::string pattern = (std::filesystem::temp_directory_path() / "korvel-load-XXXXXX");
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }

    void TearDown() override {
        SetMessageBoxPresenter(nullptr);
        SetPictureBudget({});
        SetDecodeDeadlines({});
        SetDecoderPath("");
        std::error_code ignored;
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(folder, ignored);
    }

    std::string PathOf(const std::string& name) const { return (folder / name).string(); }

    // A program that takes the decoder's place.
    std::string StandIn(const std::string& script) const {
        const std::string path = PathOf("stand-in-decoder");
        std::ofstream(path) << script;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }

    std::filesystem::path folder;
    std::vector<std::string> shown;
    std::vector<UINT> types;
};
