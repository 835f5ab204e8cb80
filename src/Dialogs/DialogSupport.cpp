/*
 * Helpers shared by the settings dialogs. They read captions and dialog geometry from the
 * localisation file the shell names, and build range and picture-refusal texts that go out through
 * the shell's ShowMessageText. They also convert lengths between layout units and the display
 * unit, set up and fill digit boxes, make file patterns case-blind and paint the left column's
 * bitmap. None keeps state between calls.
 */
#include "Dialogs/DialogSupport.h"

#include "App/MessageBoxes.h"
#include "Core/DialogLayout.h"
#include "Core/LocalizeScript.h"
#include "Core/Units.h"
#include "Dialogs/DialogShell.h"
#include "Dialogs/DigitEdit.h"
#include "Dialogs/WidgetDialogLayout.h"
#include "ImageProcessing/ImageIcon.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cctype>

void LocalizeDialog(QWidget* dialog, int dialogId, IDialogShell& shell)
{
    // The layout target holds the font's address, so the local font must stay alive until
    // SetupDialogLayout returns.
    const QFont font = shell.GetUIFont();
    CWidgetDialogLayout target(dialog, &font);
    SetupDialogLayout(dialogId, target, shell.GetLocalizeIniPath());
}

std::string LocalizedText(IDialogShell& shell, int textId)
{
    std::string text;
    CLocalizeScript(shell.GetLocalizeIniPath()).GetCaption(textId, text);
    return text;
}

// The search resumes after each inserted bound, so a "%s" inside a bound is left alone. With fewer
// than two "%s" the rest are skipped. Example: "From %s to %s" with "1" and "10" gives "From 1 to
// 10".
std::string FormatRangeText(std::string text, const std::string& lower, const std::string& upper)
{
    std::size_t from = 0;
    for (const std::string* bound : {&lower, &upper}) {
        const std::size_t at = text.find("%s", from);
        if (at == std::string::npos)
            break;
        text.replace(at, 2, *bound);
        from = at + bound->size();
    }
    return text;
}

void ShowRangeMessage(IDialogShell& shell, const std::string& lower, const std::string& upper)
{
    shell.ShowMessageText(FormatRangeText(LocalizedText(shell, 164), lower, upper), MB_ICONSTOP);
}

void ShowPictureRefusal(IDialogShell& shell, int textId, const std::string& path, int width, int height)
{
    // "The picture's size: %s x %s pixels".
    constexpr int kPictureSizeTextId = 3461;
    std::string text = LocalizedText(shell, textId) + "\n\n" + path;
    // The size line is added only when both sides are positive.
    if (width > 0 && height > 0) {
        text += '\n';
        text += FormatRangeText(LocalizedText(shell, kPictureSizeTextId), std::to_string(width),
                                std::to_string(height));
    }
    shell.ShowMessageText(text, MB_ICONSTOP);
}

float LayoutToUnit(int length, int unit)
{
    auto value = static_cast<float>(length);
    if (unit == kUnitMillimetres)
        PixelsToMM(kLayoutResolution, &value);
    else if (unit == kUnitInches)
        PixelsToInches(kLayoutResolution, &value);
    return value;
}

// A unit other than millimetres or inches passes the value through, only rounded; at 360 per inch,
// 2.5 inches gives 900.
int UnitToLayout(double value, int unit)
{
    auto converted = static_cast<float>(value);
    if (unit == kUnitMillimetres)
        MMToPixels(kLayoutResolution, &converted);
    else if (unit == kUnitInches)
        InchesToPixels(kLayoutResolution, &converted);
    return RoundHalfAway(converted);
}

int UnitLabelTextId(int unit)
{
    return unit == kUnitMillimetres ? 199 : unit == kUnitInches ? 200 : 104;
}

void SetupLengthEdit(CDigitEdit& edit, int unit, int pixelChars, int mmChars)
{
    const bool pixels = unit == kUnitPixels;
    edit.SetIntegerOnly(pixels);
    edit.SetDecimals(pixels ? -1 : 3);
    // Inches, and any unit other than pixels or millimetres, take at most 6 characters.
    edit.setMaxLength(pixels ? pixelChars : unit == kUnitMillimetres ? mmChars : 6);
}

void ShowLengthIn(CDigitEdit& edit, int length, int unit, bool& guard)
{
    guard = true;
    edit.setText(QString::fromStdString(FormatFixed(LayoutToUnit(length, unit), 6)));
    guard = false;
    edit.Validate();
}

// Both ';' and ' ' end a pattern. A run of them gives a single space, and only once output exists,
// so "*.Tif;;*.png" gives "*.[tT][iI][fF] *.[pP][nN][gG]". Characters other than letters are
// copied unchanged.
std::string CaseBlindWildcards(std::string_view patterns)
{
    std::string out;
    bool newPattern = true;
    for (const char c : patterns) {
        if (c == ';' || c == ' ') {
            newPattern = true;
            continue;
        }
        if (newPattern && !out.empty())
            out += ' ';
        newPattern = false;
        const auto u = static_cast<unsigned char>(c);
        if (std::isalpha(u)) {
            out += '[';
            out += static_cast<char>(std::tolower(u));
            out += static_cast<char>(std::toupper(u));
            out += ']';
        } else {
            out += c;
        }
    }
    return out;
}

void PaintLeftBitmap(QWidget* dialog, QPainter& painter, int bitmapId)
{
    const QImage bitmap = LoadBitmapResourcePicture(bitmapId);
    if (bitmap.isNull())
        return;
    const int height = dialog->height();
    // A bitmap taller than the dialog gets a negative top and is cut at the upper edge; nothing is
    // painted when the picture fails to load.
    const int top = height - bitmap.height();
    if (top > 0)
        painter.fillRect(0, 0, bitmap.width(), top, Qt::white);
    painter.drawImage(0, top, bitmap);
}
