// Floating tool windows (the tool box, the paper-mode bar) stay below modal
// windows. A window manager stacks the windows that belong to the main
// window in the order they were last raised, and raises them all with the
// main window: a tool window could so cover a dialog that is still open
// under a nested one. Whenever a modal window shows or becomes active, the
// visible tool windows are sent to the bottom of that stack, which keeps
// them above the main window and below every dialog.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class ToolWindowsBelowModals : public QObject
{
public:
    using Lower = std::function<void(QWidget& toolWindow)>;
    // Watches the whole application; `lower` stands in for QWidget::lower.
    explicit ToolWindowsBelowModals(std::vector<QPointer<QWidget>> toolWindows, Lower lower = {},
                                    QObject* parent = nullptr);
    ~ToolWindowsBelowModals() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LowerToolWindows();

    std::vector<QPointer<QWidget>> m_toolWindows;
    Lower m_lower;
};
