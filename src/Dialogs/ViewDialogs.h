// The editing view's grid, line-width, roll-paper and environment dialogs,
// run modally over the main window: a window manager keeps an ownerless
// dialog out of the main window's group, where the floating tool box and the
// main window itself can cover it.
#pragma once

#include "App/ViewCommandHost.h"

class IDialogShell;

class DialogsViewDialogs : public IViewDialogs
{
public:
    explicit DialogsViewDialogs(IDialogShell& shell) : m_shell(shell) {}

    bool RunGridDialog(GridSettings& grid) override;
    bool RunLineDialog(int& points) override;
    bool RunRollPaperDialog(int lowest, int highest, int& length) override;
    bool RunEnvDialog() override;

private:
    IDialogShell& m_shell;
};
