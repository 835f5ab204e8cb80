// Dialog localisation done to a Qt dialog and its controls.
#pragma once

#include "Core/DialogLayoutTarget.h"

#include <memory>
#include <string>

class QFont;
class QWidget;

// A control's id is the widget's "controlId" property; widgets without one are
// not laid out (they still get the font).
void SetControlId(QWidget* widget, int controlId);
// -1 when the widget has none.
int GetControlId(const QWidget* widget);

class CWidgetDialogLayout : public IDialogLayoutTarget
{
public:
    // `font` may be null: the dialog then keeps its font.
    CWidgetDialogLayout(QWidget* dialog, const QFont* font);
    ~CWidgetDialogLayout() override;

    void SetClientSize(int width, int height) override;
    void SetTitle(const std::string& title) override;
    void ApplyFont() override;
    int ControlCount() const override;
    int ControlId(int index) const override;
    void PlaceControl(int index, int x, int y, int width, int height) override;
    void SetControlText(int index, const std::string& text) override;
    void FitControlsToTexts() override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
