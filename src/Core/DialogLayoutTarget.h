// What dialog localisation does to a dialog: size its client area, set its
// title and font, place and caption its controls. The reading side stays free
// of widgets; the window layer does it to its dialogs.
#pragma once

#include <string>

class IDialogLayoutTarget
{
public:
    virtual ~IDialogLayoutTarget() = default;
    virtual void SetClientSize(int width, int height) = 0;
    virtual void SetTitle(const std::string& title) = 0;
    // The interface font on the dialog and every control.
    virtual void ApplyFont() = 0;
    // The dialog's controls (descendants included), each with its control id.
    virtual int ControlCount() const = 0;
    virtual int ControlId(int index) const = 0;
    // Position and size in the dialog's client area.
    virtual void PlaceControl(int index, int x, int y, int width, int height) = 0;
    virtual void SetControlText(int index, const std::string& text) = 0;
    // Last: widens (a word-wrapped label: heightens) each control whose text
    // needs more room than the stored size gives, moves what lies beyond it
    // out of the way and grows the dialog to match. The stored sizes were
    // measured in another platform's font.
    virtual void FitControlsToTexts() = 0;
};
