// Command routing. A command (a menu item, an accelerator, a toolbar button) travels from the
// frame to the view, the document, the frame itself and the application, and stops at the
// first target that handles it. Update handlers travel the same road on their own: the
// first target with an update handler sets the item's state; when none has one, the item is
// enabled exactly when some target has a handler for the command.
#pragma once

#include "platform/WinTypes.h"

class CCmdUI;

enum class CommandCall {
    Run,         // run the command's handler
    Update,      // run the command's update handler on the CCmdUI
    HasHandler,  // only say whether there is a handler
};

class CCmdTarget {
  public:
    virtual ~CCmdTarget() = default;

    // TRUE when this target has what the call asks for (and has run it).
    virtual BOOL OnCmdMsg(UINT id, CommandCall call, CCmdUI* update);

  protected:
    // A command with a handler and no update handler.
    template <typename Run>
    static BOOL Handle(CommandCall call, Run run) {
        if (call == CommandCall::Update) {
            return FALSE;
        }
        if (call == CommandCall::Run) {
            run();
        }
        return TRUE;
    }
    // A command with a handler and an update handler.
    template <typename Run, typename Update>
    static BOOL Handle(CommandCall call, CCmdUI* update, Run run, Update onUpdate) {
        if (call == CommandCall::Update) {
            onUpdate(update);
        } else if (call == CommandCall::Run) {
            run();
        }
        return TRUE;
    }
    // An update handler alone.
    template <typename Update>
    static BOOL HandleUpdate(CommandCall call, CCmdUI* update, Update onUpdate) {
        if (call != CommandCall::Update) {
            return FALSE;
        }
        onUpdate(update);
        return TRUE;
    }
};
