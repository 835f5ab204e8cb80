// Steps of the user's road shared by the end-to-end tests.
#pragma once

#include "EndToEnd/support/ModalDriver.h"
#include "EndToEnd/support/ProgramTest.h"
#include "ImageProcessing/Image.h"
#include "Layout/LayoutManager.h"

#include <cstddef>
#include <string>
#include <vector>

class CSelectExistsLayoutDialog;

// File > New, the wizard's paper page: a postcard, upright.
void NewPostcardLayout(ProgramTest& test);
// File > New for the camera, the wizard finished as it opens.
void NewCameraLayout(ProgramTest& test);
// On the wizard's existing-layout page: the layouts of a source shown (the
// id of its radio button; 0 keeps the page's first), the row of `path`
// among them; -1, with a test failure, when it is not listed.
int ListedRow(CSelectExistsLayoutDialog& page, const std::string& path, int sourceRadio = 0);
// Item > Line, drawn with the mouse between two fractions of the page.
void DrawLine(ProgramTest& test, double fx1, double fy1, double fx2, double fy2);

// The program started on a new postcard with one line drawn, saved as the
// editor's document `name`: the document's path, empty when it was not saved.
std::string StartAndSaveALine(ProgramTest& test, const std::string& name);

// The program started, a new postcard of `lines` level lines saved as the
// editor's document `name`, and the program finished: a file to hand over.
std::string SavedLinesLayout(ProgramTest& test, const std::string& name, int lines);
// Whether the open document is the one at `path` with its `lines` lines.
bool OpenedLinesLayout(ProgramTest& test, const std::string& path, std::size_t lines);

// File > Layout information: the three header texts typed, OK.
void SetLayoutInformation(ProgramTest& test, const QString& title, const QString& author,
                          const QString& comment);

// The image-information dialog: the check boxes `switches` (those the dialog
// has) switched on, the captions' face IPAMincho, the radio button 1081, OK.
ModalHandler SwitchOnCaptions(std::vector<int> switches);

// How a text reaches the text dialog's field: typed key by key, or whole as
// an input method hands it over.
enum class TextEntry { KeyByKey, Whole };
// The text dialog: `text` entered into its text field, OK.
ModalHandler WriteInTextDialog(const QString& text, TextEntry entry = TextEntry::KeyByKey);

// The image browser: the one picture of `folder` chosen, OK.
ModalHandler ChoosePicture(const std::string& folder);

// The page as the view draws it, nothing selected, on a canvas of 1600 x 1600.
CImage DrawnPage(CLayoutManager& layout);

// The items of a class on the page.
template <typename Item> std::vector<const Item*> ItemsOf(CLayoutManager& layout)
{
    std::vector<const Item*> found;
    for (const auto& item : layout.GetItems())
        if (const auto* typed = dynamic_cast<const Item*>(item.get()))
            found.push_back(typed);
    return found;
}
