// The standard dialogs the program opens speak as its own windows do: the
// folder chooser says フォルダ, never ディレクトリ, and a file dialog gives
// sizes in the program's units, not "50.71 KiB".
#include "Dialogs/SaveAsPackagedZAVDialog.h"
#include "Dialogs/SelectSaveDialog.h"
#include "EndToEnd/support/Commands.h"
#include "EndToEnd/support/Scenario.h"
#include "EndToEnd/support/Shots.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace {

// Checks the words of the standard dialogs the program opens. A 51928-byte file is placed in the
// documents folder before the program starts, then a postcard layout with a line and a title is
// made. Save As register is chosen twice: once with the packaged format, whose folder button
// brings up the folder chooser and its texts are gathered, and once with the editor's document
// format, whose file dialog is switched to the detail view to read the file's size.
constexpr int kEditorDocumentEntry = 215;
constexpr int kPackagedFrameEntry = 216;

class FileDialogWordsTest : public ProgramTest
{
};

// The entry is found by its item data, not its row, so 215 and 216 match wherever they sit in the
// combo; the test fails if none carries it. Clicking Yes leads on to the chosen format's own
// dialog.
ModalHandler ChooseFormat(int entry)
{
    return [entry](QWidget& modal) {
        auto* dialog = qobject_cast<CSelectSaveDialog*>(&modal);
        ASSERT_NE(dialog, nullptr) << "expected the save-format dialog";
        const int at = dialog->FormatCombo()->findData(entry);
        ASSERT_GE(at, 0) << "no entry " << entry;
        dialog->FormatCombo()->setCurrentIndex(at);
        QTest::mouseClick(dialog->YesButton(), Qt::LeftButton);
    };
}

// Every text the dialog shows.
QStringList Texts(const QWidget& dialog)
{
    // Labels, every button's text and tool tip (empty ones too) and each combo item are added
    // after the title, so the checks below see every word the chooser shows.
    QStringList texts{dialog.windowTitle()};
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        texts << button->text() << button->toolTip();
    for (const QComboBox* combo : dialog.findChildren<QComboBox*>())
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
    return texts;
}

TEST_F(FileDialogWordsTest, TheFolderChooserSaysFolderAndTheFileDialogGivesSizesInTheProgramsUnits)
{
    // 51928 / 1024 = 50.71, so the size column is expected to read 50.71 KB rather than 50.71 KiB.
    // The file exists before the start, so the dialog lists it.
    QFile sized(QString::fromStdString(DocumentsFolder()) + QStringLiteral("sized.zvd"));
    ASSERT_TRUE(sized.open(QIODevice::WriteOnly));
    sized.write(QByteArray(51928, 'x'));
    sized.close();
    StartProgram();
    NewPostcardLayout(*this);
    DrawLine(*this, 0.2, 0.2, 0.8, 0.6);
    // A layout is saved with its title.
    SetLayoutInformation(*this, QStringLiteral("Words"), QStringLiteral("Kim"), QStringLiteral("dialogs"));

    // The packaged save's folder choice.
    QStringList chooserTexts;
    // The handlers answer the modals in this order: the format choice, the packaged save (whose
    // folder button opens the chooser before it is rejected), then the chooser.
    ChooseWithModals(commands::kSaveAsRegister,
                     {ChooseFormat(kPackagedFrameEntry),
                      [](QWidget& modal) {
                          auto* dialog = qobject_cast<CSaveAsPackagedZAVDialog*>(&modal);
                          ASSERT_NE(dialog, nullptr) << "expected the packaged save";
                          QTest::mouseClick(dialog->SelectFolderButton(), Qt::LeftButton);
                          dialog->reject();
                      },
                      [&](QWidget& modal) {
                          auto* chooser = qobject_cast<QFileDialog*>(&modal);
                          ASSERT_NE(chooser, nullptr) << "expected the folder chooser";
                          chooserTexts = Texts(*chooser);
                          Shot(QStringLiteral("3a-folder-chooser-words"));
                          chooser->reject();
                      }});
    const std::string said = chooserTexts.join(QStringLiteral(" | ")).toStdString();
    // The label with its colon must be a whole entry; the ディレクトリ check runs on the joined text, so
    // it also catches the word inside longer texts.
    EXPECT_TRUE(chooserTexts.contains(QStringLiteral("フォルダ:"))) << said;
    EXPECT_FALSE(chooserTexts.join(' ').contains(QStringLiteral("ディレクトリ"))) << said;

    // Save as the editor's document, its file dialog in the detail view.
    QString size;
    ChooseWithModals(commands::kSaveAsRegister,
                     {ChooseFormat(kEditorDocumentEntry), [&](QWidget& modal) {
                          auto* files = qobject_cast<QFileDialog*>(&modal);
                          ASSERT_NE(files, nullptr) << "expected the file dialog";
                          // These object names are those of Qt's widget-based file dialog; without
                          // them the asserts stop the test.
                          auto* detail = files->findChild<QToolButton*>(QStringLiteral("detailModeButton"));
                          ASSERT_NE(detail, nullptr);
                          QTest::mouseClick(detail, Qt::LeftButton);
                          QTreeView* view = files->findChild<QTreeView*>(QStringLiteral("treeView"));
                          ASSERT_NE(view, nullptr);
                          (void)QTest::qWaitFor([&] {
                              const QModelIndex root = view->rootIndex();
                              for (int row = 0; row < view->model()->rowCount(root); ++row)
                                  if (view->model()->index(row, 0, root).data().toString() ==
                                      QStringLiteral("sized.zvd"))
                                      size = view->model()->index(row, 1, root).data().toString();
                              return !size.isEmpty();
                          });
                          Shot(QStringLiteral("3b-file-dialog-sizes"));
                          files->reject();
                      }});
    EXPECT_EQ(size, QStringLiteral("50.71 KB"));
}

} // namespace
