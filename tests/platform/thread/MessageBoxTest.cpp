#include "platform/thread/MessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(MessageBox, GoesToThePresenterWithItsText) {
    std::vector<std::string> shown;
    SetMessageBoxPresenter([&](const std::string& text, UINT) {
        shown.push_back(text);
        return IDOK;
    });
    EXPECT_EQ(AfxMessageBox("The file can not be opened", MB_OK), IDOK);
    SetMessageBoxPresenter(nullptr);
    EXPECT_EQ(shown, std::vector<std::string>{"The file can not be opened"});
}
