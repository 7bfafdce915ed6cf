/*
 * Starts a small application with one document, view and frame, then triggers its menu items and
 * accelerator to see who handles each command. The handlers append their names to a shared list,
 * which shows both the receiver and the order. Update handlers run when a menu is about to show,
 * so the fixture emits that signal instead of opening the menu.
 */
#include "ScriptedResponder.h"
#include "ShellWaits.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/Document.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/Resources.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SingleDocTemplate.h"
#include "platform/ui/WinApp.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT kDocumentOnly = 1001;
constexpr UINT kBoth = 1002;
constexpr UINT kNobody = 1003;
constexpr UINT kApplicationOnly = 1004;

// Outlives each test, so SetUp clears it.
std::vector<std::string> ran;

class TestDocument : public CDocument {
  public:
    // Returns FALSE for commands it does not know, which lets the routing go on to the
    // application. Only kDocumentOnly has an update handler, and it follows the enabled flag.
    BOOL OnCmdMsg(UINT id, CommandCall call, CCmdUI* update) override {
        if (id == kDocumentOnly) {
            return Handle(
                call, update, [] { ran.push_back("document"); },
                [this](CCmdUI* ui) { ui->Enable(enabled); });
        }
        if (id == kBoth) {
            return Handle(call, [] { ran.push_back("document"); });
        }
        return FALSE;
    }
    bool enabled = true;
};

class TestView : public CScrollView {
  public:
    void OnDraw(CDC*) override {}
};

class TestApp : public CWinApp {
  public:
    TestApp() : CWinApp("routing") {}
    // Also claims kBoth, so if the document were not asked first, "application" would appear in
    // the list.
    BOOL OnCmdMsg(UINT id, CommandCall call, CCmdUI* update) override {
        if (id == kBoth || id == kApplicationOnly) {
            return Handle(call, [] { ran.push_back("application"); });
        }
        return CWinApp::OnCmdMsg(id, call, update);
    }
};

// The menu, accelerators and string share the number 1, which the document template is created
// with. The order of the items fixes the positions 0 to 3 that Item takes.
ResourceSet TestResources() {
    ResourceSet resources;
    const auto item = [](const char* text, UINT id) {
        return MenuItemResource{text, id, {}, false};
    };
    resources.menus[1] = {{{"&Test",
                            0,
                            {item("Document", kDocumentOnly), item("Both", kBoth),
                             item("Nobody", kNobody), item("Application", kApplicationOnly)},
                            false}}};
    resources.accelerators[1] = {{"Ctrl+T", kDocumentOnly}};
    resources.strings[1] = "Routing\n";
    return resources;
}

class CommandRouting : public testing::Test {
  protected:
    void SetUp() override {
        ran.clear();
        AfxSetResources(&resources);
        InstallScriptedResponder();
        AfxWinInit();
        app.AddDocTemplate(new CSingleDocTemplate(1, RuntimeClass<TestDocument>,
                                                  RuntimeClass<CFrameWnd>, RuntimeClass<TestView>));
        CCommandLineInfo commandLine;
        // A failed assertion here makes the test body be skipped, so the pointers set below are
        // not used while null.
        ASSERT_TRUE(app.ProcessShellCommand(commandLine));
        frame = app.m_pMainWnd;
        document = static_cast<TestDocument*>(frame->GetActiveDocument());
        frame->ShowWindow(SW_SHOW);
        frame->activateWindow();
        QApplication::setActiveWindow(frame);
        menu = frame->menuBar()->actions().at(0)->menu();
        emit menu->aboutToShow();
    }
    void TearDown() override {
        // The application shuts down while its resources are still set; the pointer is then
        // cleared because the set dies with the fixture.
        app.ExitInstance();
        AfxSetResources(nullptr);
    }
    QAction* Item(int position) { return menu->actions().at(position); }

    // Declared before app, so it is destroyed after it.
    ResourceSet resources = TestResources();
    TestApp app;
    CFrameWnd* frame = nullptr;
    TestDocument* document = nullptr;
    QMenu* menu = nullptr;
};

TEST_F(CommandRouting, TheDocumentComesBeforeTheApplication) {
    Item(1)->trigger();
    Item(3)->trigger();
    EXPECT_EQ(ran, (std::vector<std::string>{"document", "application"}));
}

TEST_F(CommandRouting, AnItemWithoutAHandlerIsGreyed) {
    // Items 1 and 3 have a command handler but no update handler, and that is enough to enable
    // them; item 2 has neither.
    EXPECT_TRUE(Item(0)->isEnabled());
    EXPECT_TRUE(Item(1)->isEnabled());
    EXPECT_FALSE(Item(2)->isEnabled());
    EXPECT_TRUE(Item(3)->isEnabled());
}

TEST_F(CommandRouting, TheUpdateHandlerGreysTheItemAndStopsItsAccelerator) {
    document->enabled = false;
    emit menu->aboutToShow();
    EXPECT_FALSE(Item(0)->isEnabled());
    QTest::keyClick(frame, Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(ran.empty());

    document->enabled = true;
    // The menu is not shown again after the flag changed, so the key press itself must ask the
    // update handler for the current state.
    QTest::keyClick(frame, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(ran, std::vector<std::string>{"document"});
}

}  // namespace
