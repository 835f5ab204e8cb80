/*
 * Builds the common steps of the end-to-end scenarios on top of ProgramTest. New layouts come from
 * the wizards, lines are drawn by mouse drags at fractions of the page, and the layout information
 * is filled in through its dialog. Ready-made handlers answer the image-information, text and
 * picture dialogs. Each step drives the program's menus, dialogs and view as a user would, so the
 * program must already be running; StartAndSaveALine and SavedLinesLayout start it themselves, and
 * SavedLinesLayout also finishes it.
 */
#include "EndToEnd/support/Scenario.h"
#include "EndToEnd/support/Commands.h"

#include "App/MainMenu.h"
#include "App/ZAVEditorDoc.h"
#include "Dialogs/FolderTreeCtrl.h"
#include "Dialogs/HeaderInfoDialog.h"
#include "Dialogs/ImageListCtrl.h"
#include "Dialogs/LayoutList.h"
#include "Dialogs/SelectExistsLayoutDialog.h"
#include "Dialogs/SelectImageDialog.h"
#include "Dialogs/SetImageInfoDialog.h"
#include "Dialogs/ShiftJisEdit.h"
#include "Dialogs/StringItemFontDialog.h"
#include "EndToEnd/support/Controls.h"
#include "EndToEnd/support/SavedFiles.h"
#include "Layout/LayoutManager.h"
#include "Layout/LineItem.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWizard>

namespace {

// The control id of the wizard's paper combo, found through ControlOf.
constexpr int kPaperList = 1340;
// The item data of the postcard row, which is also the paper-size index the layout reports
// afterwards.
constexpr int kPostcardPaper = 0;

} // namespace

void NewPostcardLayout(ProgramTest& test)
{
    test.ChooseWithModals(ID_FILE_NEW, {[](QWidget& modal) {
                              auto* wizard = qobject_cast<QWizard*>(&modal);
                              ASSERT_NE(wizard, nullptr) << "expected the new-layout wizard";
                              QWizardPage* page = wizard->currentPage();
                              ASSERT_NE(page, nullptr);
                              auto* papers = ControlOf<QComboBox>(*page, kPaperList);
                              ASSERT_NE(papers, nullptr) << "expected the paper page";
                              // Looked up by item data rather than by row, so the order in which
                              // papers are listed does not matter.
                              const int postcard = papers->findData(kPostcardPaper);
                              ASSERT_GE(postcard, 0);
                              papers->setCurrentIndex(postcard);
                              wizard->button(QWizard::FinishButton)->click();
                          }});
    // Confirms that the finished wizard really produced a postcard layout, not just a closed
    // dialog.
    ASSERT_EQ(test.Layout().GetPaperSizeIndex(), kPostcardPaper);
}

void NewCameraLayout(ProgramTest& test)
{
    test.ChooseWithModals(ID_FILE_NEW_DSC, {[](QWidget& modal) {
                              auto* wizard = qobject_cast<QWizard*>(&modal);
                              ASSERT_NE(wizard, nullptr) << "expected the new-layout wizard";
                              // The camera wizard is finished on its defaults; only the kind of
                              // layout that results is checked.
                              wizard->button(QWizard::FinishButton)->click();
                          }});
    EXPECT_TRUE(test.Document().IsDSCLayout());
}

int ListedRow(CSelectExistsLayoutDialog& page, const std::string& path, int sourceRadio)
{
    // A zero radio id leaves the source as the page shows it; any other id switches the source
    // first, so the list is read after it refills.
    if (sourceRadio != 0) {
        auto* radio = ControlOf<QRadioButton>(page, sourceRadio);
        EXPECT_NE(radio, nullptr) << "no source " << sourceRadio;
        if (!radio)
            return -1;
        QTest::mouseClick(radio, Qt::LeftButton);
    }
    CLayoutList& list = *page.List();
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetText(i) == path)
            return i;
    // Returns -1 with a test failure when the path is absent or its source radio is missing, so
    // callers must check the result before using it as a row.
    ADD_FAILURE() << path << " is not listed";
    return -1;
}

void DrawLine(ProgramTest& test, double fx1, double fy1, double fx2, double fy2)
{
    test.Choose(commands::kLineTool);
    test.Drag(test.OnPage(fx1, fy1), test.OnPage(fx2, fy2));
}

CImage DrawnPage(CLayoutManager& layout)
{
    layout.SelectAll(false);
    CImage canvas;
    // A fixed 1600 by 1600 canvas with the page drawn from the origin, so two drawings of the same
    // page compare pixel for pixel.
    EXPECT_TRUE(canvas.Create(1600, 1600));
    const POINT origin{0, 0};
    layout.DrawPage(&canvas, &origin);
    return canvas;
}

std::string StartAndSaveALine(ProgramTest& test, const std::string& name)
{
    test.StartProgram();
    NewPostcardLayout(test);
    // A slanted line from 20% across and 20% down the page to 80% across and 60% down.
    DrawLine(test, 0.2, 0.2, 0.8, 0.6);
    return SaveLayout(test, SaveTarget::EditorDocument, name);
}

std::string SavedLinesLayout(ProgramTest& test, const std::string& name, int lines)
{
    test.StartProgram();
    NewPostcardLayout(test);
    // Horizontal lines at 20%, 30%, 40% … of the page height; the ninth line, at i = 8, falls on
    // the page's bottom edge at 1.0.
    for (int i = 0; i < lines; ++i)
        DrawLine(test, 0.1, 0.2 + 0.1 * i, 0.9, 0.2 + 0.1 * i);
    const std::string path = SaveLayout(test, SaveTarget::EditorDocument, name);
    // The program is finished before returning, so the caller's next StartProgram opens the saved
    // file in a fresh program.
    test.FinishProgram();
    return path;
}

bool OpenedLinesLayout(ProgramTest& test, const std::string& path, std::size_t lines)
{
    // Both must hold: the open document has the saved path, and it holds exactly that many line
    // items.
    return test.Document().GetPathName() == path && ItemsOf<CLineItem>(test.Layout()).size() == lines;
}

void SetLayoutInformation(ProgramTest& test, const QString& title, const QString& author,
                          const QString& comment)
{
    // Capturing by reference is sound here because the handler runs within ChooseWithModals, while
    // the three strings are still alive; keyClicks appends to whatever the fields already hold.
    test.ChooseWithModals(commands::kLayoutInfo, {[&](QWidget& modal) {
                              auto* dialog = qobject_cast<CHeaderInfoDialog*>(&modal);
                              ASSERT_NE(dialog, nullptr) << "expected the layout information dialog";
                              QTest::keyClicks(dialog->TitleEdit(), title);
                              QTest::keyClicks(dialog->AuthorEdit(), author);
                              QTest::keyClicks(dialog->CommentEdit(), comment);
                              QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
                          }});
}

ModalHandler SwitchOnCaptions(std::vector<int> switches)
{
    return [switches](QWidget& modal) {
        auto* dialog = qobject_cast<CSetImageInfoDialog*>(&modal);
        ASSERT_NE(dialog, nullptr) << "expected the image-information dialog";
        for (const int box : switches)
            if (auto* check = ControlOf<QCheckBox>(modal, box))
                check->setChecked(true);
        auto* faces = ControlOf<QComboBox>(modal, 1341);
        ASSERT_NE(faces, nullptr);
        // Shown under the desktop's name for the family; the layout keeps this one.
        const int mincho = faces->findData(QStringLiteral("IPAMincho"));
        ASSERT_GE(mincho, 0);
        faces->setCurrentIndex(mincho);
        ControlOf<QRadioButton>(modal, 1081)->setChecked(true);
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    };
}

ModalHandler WriteInTextDialog(const QString& text, TextEntry entry)
{
    return [text, entry](QWidget& modal) {
        auto* dialog = qobject_cast<CStringItemFontDialog*>(&modal);
        ASSERT_NE(dialog, nullptr) << "expected the text dialog";
        auto* field = ControlOf<QLineEdit>(modal, 1471);
        ASSERT_NE(field, nullptr);
        // Whole replaces the field's text in one go, while any other entry types it key by key,
        // appending to what is already there.
        if (entry == TextEntry::Whole)
            field->setText(text);
        else
            QTest::keyClicks(field, text);
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    };
}

ModalHandler ChoosePicture(const std::string& folder)
{
    return [folder](QWidget& modal) {
        auto* dialog = qobject_cast<CSelectImageDialog*>(&modal);
        ASSERT_NE(dialog, nullptr) << "expected the picture choice";
        ASSERT_TRUE(dialog->FolderTree()->SelectFolder(folder));
        // The folder must hold exactly one picture, which becomes the choice.
        ASSERT_EQ(dialog->ImageList()->count(), 1);
        dialog->ImageList()->item(0)->setSelected(true);
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    };
}
