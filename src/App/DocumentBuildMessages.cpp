/*
 * Collects what a build found (corrections, a replaced font, refused paper, dropped pictures) and
 * shows each message once at the end. The messages go through the active editor view, and each is
 * also logged as the end of the open of the file. Text ids are looked up in the localize script,
 * and only the first line of a looked-up text is placed under the correction message.
 */
#include "App/DocumentBuildMessages.h"

#include "App/MessageBoxes.h"
#include "Core/ErrorCheck.h"
#include "Core/Files.h"
#include "Core/LocalizeScript.h"
#include "Core/PaperRules.h"
#include "Core/ProgramLog.h"
#include "Layout/LayoutManagerHost.h"

#include <algorithm>

namespace {

constexpr int kCorrectedText = 169;
constexpr int kFontReplacedText = 208;
constexpr int kPaperRefusedText = 240;
constexpr int kFileMissingText = 150;
constexpr int kPictureUnreadableText = 25;

std::string FirstLine(const std::string& localizeIniPath, int textId)
{
    std::string text;
    CLocalizeScript(localizeIniPath).GetCaption(textId, text);
    // When there is no newline, find returns npos, so substr keeps the whole text.
    return text.substr(0, text.find('\n'));
}

void Report(ILayoutView& view, const std::string& file, int textId, const std::string& below, unsigned style)
{
    // Logged with an empty check trail, since no failed check led to these messages.
    const FailedCheckTrail none;
    LogOperationEnd("open", file, textId, none, below);
    view.ShowLocalizedMessageNaming(textId, below, style);
}

} // namespace

void BuildMessages::DropPicture(const std::string& path)
{
    corrected = true;
    // An empty path still marks the build corrected but is not listed; a repeated path is listed
    // once.
    if (!path.empty() &&
        std::find(droppedPictures.begin(), droppedPictures.end(), path) == droppedPictures.end())
        droppedPictures.push_back(path);
}

std::string CorrectionLines(const std::string& localizeIniPath, const std::string& file,
                            const std::vector<std::string>& droppedPictures)
{
    std::string lines = file;
    for (const std::string& picture : droppedPictures) {
        // A path that IsFile accepts is reported with text 25; any other path gets text 150.
        const int what = IsFile(picture) ? kPictureUnreadableText : kFileMissingText;
        // The newline is added only between entries, so an empty file name lets the first picture
        // start the text.
        lines += (lines.empty() ? "" : "\n") + picture + "\n  " + FirstLine(localizeIniPath, what);
    }
    return lines;
}

void BuildMessages::Show(const std::string& localizeIniPath, const std::string& file) const
{
    ILayoutManagerHost* host = GetLayoutManagerHost();
    ILayoutView* view = host ? host->GetActiveEditorView() : nullptr;
    // Without a host or an active view, nothing is shown and nothing is logged.
    if (!view)
        return;
    if (corrected)
        Report(*view, file, kCorrectedText, CorrectionLines(localizeIniPath, file, droppedPictures),
               MB_ICONHAND);
    if (fontReplaced)
        Report(*view, file, kFontReplacedText, file, MB_ICONHAND);
    if (paperRefused)
        Report(*view, file, kPaperRefusedText, file, MB_ICONINFORMATION);
}

bool IsPaperOffered(const std::string& displayName, int paperIndex, int marginMode)
{
    return !displayName.empty() && IsMarginModeOffered(paperIndex, marginMode);
}
