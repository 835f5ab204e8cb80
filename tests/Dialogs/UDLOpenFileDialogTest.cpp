/*
 * Exercises the layout open-file dialog: its preview of each file kind, the temporary folder a
 * package preview uses, the remembered file type and folder, the name filters the installation
 * offers, the texts and widths of its list columns, and its use from the new-document wizard's
 * browse button. The fixture gives each test a temporary root and points TMPDIR and
 * XDG_CONFIG_HOME into it, so the package folder and the file dialog's settings stay inside that
 * root. Run shows the dialog modally and hands control to a callback once it runs. Look reduces a
 * preview to its two texts and the bounds of its red pixels, and the tests compare those against
 * expected values.
 */
#include "Dialogs/UDLOpenFileDialog.h"
#include "App/AppSettings.h"
#include "App/PaperNames.h"
#include "App/QtTranslation.h"
#include "App/support/AppTestSupport.h"
#include "App/support/ModalScript.h"
#include "Core/Files.h"
#include "Core/SystemFolders.h"
#include "Core/TempFolders.h"
#include "Core/support/ScopedEnv.h"
#include "Dialogs/DialogSupport.h"
#include "Dialogs/NewWizard.h"
#include "Dialogs/WidgetDialogLayout.h"
#include "Dialogs/WizardDocumentUi.h"
#include "Dialogs/support/BarFixture.h"
#include "Dialogs/support/LayoutFileFixtures.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageDC.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWizard>

#include <cstdlib>
#include <optional>

namespace {

// The colour the preview's inside shows where there is no picture; comparisons against it mask off
// the alpha byte.
const QRgb kGreyBlue = qRgb(0xC8, 0xC8, 0xDC);

// What a preview showed: its texts and where the picture landed.
struct Shown
{
    std::string first, second;
    QRect picture;                  // the red pixels' bounds; empty when none
    bool otherwiseGreyBlue = false; // the inside outside the picture is the empty colour
};

// Scans a 122-pixel square copy of the preview. Inside 2..119, red pixels widen the picture bounds
// and any other colour that is not grey-blue clears otherwiseGreyBlue. The ring at 1 and 120 is
// only searched for red, so a frame drawn there never spoils the empty-colour check. Row and
// column 0 and 121 are never examined.
Shown Look(const CUDLOpenFileDialog& dialog)
{
    Shown shown;
    shown.first = dialog.FirstText();
    shown.second = dialog.SecondText();
    const QImage image = dialog.PreviewImage().GetDC()->ToQImage(0, 0, 122, 122);
    shown.otherwiseGreyBlue = true;
    for (int y = 2; y < 120; ++y) {
        for (int x = 2; x < 120; ++x) {
            const QColor c = image.pixelColor(x, y);
            // Loose thresholds rather than an exact colour, so that red decoded from a lossy JPEG
            // still counts as picture.
            if (c.red() > 200 && c.green() < 70 && c.blue() < 70)
                shown.picture |= QRect(x, y, 1, 1);
            else if ((image.pixel(x, y) & 0xFFFFFF) != (kGreyBlue & 0xFFFFFF))
                shown.otherwiseGreyBlue = false;
        }
    }
    // The rows and columns 1 and 120 belong to the picture when it reaches them.
    for (int n = 1; n <= 120; ++n) {
        // Each n visits one point on the left, right, top and bottom edges; corners are visited
        // twice, which is harmless because uniting a rectangle with itself changes nothing.
        for (const QPoint p : {QPoint(1, n), QPoint(120, n), QPoint(n, 1), QPoint(n, 120)}) {
            const QColor c = image.pixelColor(p);
            if (c.red() > 200 && c.green() < 70 && c.blue() < 70)
                shown.picture |= QRect(p, QSize(1, 1));
        }
    }
    return shown;
}

class OpenFileDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureApp();
        // An assertion in SetUp stops the test before anything is written when the temporary root
        // could not be made.
        ASSERT_TRUE(root.isValid());
        // The temporary package folder, and the file dialog's own settings,
        // under folders of this test's own.
        QDir().mkpath(QString::fromStdString(Path("tmp")));
        QDir().mkpath(QString::fromStdString(Path("config")));
        // Held in optionals so that TearDown can drop both overrides before the fixture, and with
        // it the root folder, is destroyed.
        temp.emplace("TMPDIR", Path("tmp"));
        config.emplace("XDG_CONFIG_HOME", Path("config"));
    }
    void TearDown() override
    {
        temp.reset();
        config.reset();
    }
    // Joins with '/', so names such as "lay/wide.usd" land in subfolders of the root.
    std::string Path(const std::string& name) const { return root.path().toStdString() + "/" + name; }
    std::string Text(int id) const { return bars.Text(id); }
    // Runs the dialog, handing it to `during` once it shows.
    int Run(CUDLOpenFileDialog& dialog, const std::function<void()>& during)
    {
        // The callback is registered before DoModal blocks; the tests expect DoModal to return 0
        // after reject and 1 after accept.
        modaltest::OnceRunning<CUDLOpenFileDialog>(dialog, [during](CUDLOpenFileDialog&) { during(); });
        return dialog.DoModal();
    }

    QTemporaryDir root;
    BarFixture bars;
    std::optional<ScopedEnv> temp;
    std::optional<ScopedEnv> config;
};

TEST_F(OpenFileDialogTest, PreviewsEveryKindAndNothingElse)
{
    // Layout scripts and documents.
    WriteFileBytes(Path("lay/wide.usd"), LayoutScriptText("Wide", ".\\wide\\THUMB.USF"));
    // A 240x120 thumbnail scales to 120x60 and is centred in the 120-pixel square starting at 1: x
    // from 1, y from 1 + (120 - 60) / 2 = 31, the wide rectangle below.
    ASSERT_TRUE(WriteRedJpeg(Path("lay/wide/THUMB.USF"), 240, 120));
    WriteFileBytes(Path("lay/tall.usd"), LayoutScriptText("Tall", ".\\TALL.TGA", "3.5x5"));
    // The script names TALL.TGA while the file is written in lower case. At 100x200 it scales to
    // 60x120 at (31, 1).
    WriteRedTga(Path("lay/tall.tga"), 100, 200); // found without regard to case
    // The script names a thumbnail that does not exist.
    WriteFileBytes(Path("lay/nothumb.usd"), LayoutScriptText("Bare", ".\\gone.jpg"));
    // The thumbnail path climbs out of the layout's folder, although the file it names exists.
    WriteFileBytes(Path("lay/outside.usd"), LayoutScriptText("Far", ".\\..\\wide\\THUMB.USF"));
    // The explicit length of 20 keeps the leading NUL byte, which would otherwise end the literal
    // at once.
    WriteFileBytes(Path("lay/damaged.usd"), std::string("\x00\xFF[HEADER\r\nHdTitle=\"x", 20));
    WriteFileBytes(Path("lay/camera.zvd"), CameraDocumentText("Cam", ".\\wide\\THUMB.USF"));
    WriteFileBytes(Path("lay/notes.txt"), "text");
    // Set indexes: the first member missing, the second present under another case.
    WriteFileBytes(Path("set/SET.usm"), SetIndexText({"MISSING.usd", "second.usd"}));
    WriteFileBytes(Path("set/SECOND.USD"), LayoutScriptText("Second", "THUMB.USF"));
    ASSERT_TRUE(WriteRedJpeg(Path("set/thumb.usf"), 240, 120));
    // Both members climb out through a parent folder, one with backslashes and one with slashes.
    // Both x.usd files exist, so only a refusal explains the case's empty expectation.
    WriteFileBytes(Path("set/inner/EVIL.usm"), SetIndexText({"..\\x.usd", "../x.usd"}));
    WriteFileBytes(Path("set/inner/x.usd"), LayoutScriptText("Inner", ""));
    WriteFileBytes(Path("set/x.usd"), LayoutScriptText("Outside", ""));

    // Packages made with the kit: one layout, and a camera set whose first
    // layout has no thumbnail.
    WriteFileBytes(Path("src/one.usd"), LayoutScriptText("\xE5\x86\x99\xE7\x9C\x9F", "THUMB.USF"));
    ASSERT_TRUE(WriteRedJpeg(Path("src/THUMB.USF"), 100, 200));
    WriteFileBytes(Path("cam/A.usd"), LayoutScriptText("A", ""));
    WriteFileBytes(Path("cam/B.usd"), LayoutScriptText("B", "TB.USF"));
    ASSERT_TRUE(WriteRedJpeg(Path("cam/TB.USF"), 240, 120));
    WriteFileBytes(Path("cam/CAM.usm"), SetIndexText({"A.usd", "B.usd"}));
    ASSERT_TRUE(PackageLayout(Path("src/one.usd"), Path("lay/one.fdp")));
    ASSERT_TRUE(PackageCameraSet(Path("cam/CAM.usm"), Path("lay/set.fdp")));

    // Scripts with no paper size are expected to show the name at index 0; the tall script's
    // "3.5x5" picks its own name.
    const std::string postcard = GetPaperSizeName(bars.shell.GetLocalizeIniPath(), 0);
    const std::string lSize = GetPaperSizeName(bars.shell.GetLocalizeIniPath(), PaperIndexFromName("3.5x5"));
    const std::string camera = Text(247);
    ASSERT_FALSE(postcard.empty());
    ASSERT_FALSE(camera.empty());
    const QRect wide(1, 31, 120, 60);
    const QRect tall(31, 1, 60, 120);
    struct Case
    {
        const char* file;
        std::string first, second;
        QRect picture;
    };
    // Folders, unrelated, missing, damaged and escaping files all expect empty texts and no
    // picture.
    const Case cases[] = {
        {"lay/wide.usd", "Wide", postcard, wide},
        {"lay/tall.usd", "Tall", lSize, tall},
        {"lay/nothumb.usd", "Bare", postcard, {}},
        {"lay/outside.usd", "Far", postcard, {}}, // a thumbnail outside the folder is not read
        {"lay/damaged.usd", "", "", {}},
        {"lay/camera.zvd", "Cam", camera, wide},
        {"lay/one.fdp", "\xE5\x86\x99\xE7\x9C\x9F", postcard, tall},
        {"lay/set.fdp", "Set", camera, wide},
        {"set/SET.usm", "Second", camera, wide},
        {"set/inner/EVIL.usm", "", "", {}},
        {"lay", "", "", {}},
        {"lay/notes.txt", "", "", {}},
        {"lay/missing.usd", "", "", {}},
    };
    CUDLOpenFileDialog dialog(bars.shell);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The previous preview must not show through.
        dialog.ShowPreviewOf(Path("lay/wide.usd"));
        dialog.ShowPreviewOf(Path(c.file));
        const Shown shown = Look(dialog);
        EXPECT_EQ(shown.first, c.first);
        EXPECT_EQ(shown.second, c.second);
        EXPECT_EQ(shown.picture, c.picture);
        EXPECT_TRUE(shown.otherwiseGreyBlue);
        // Checked after every case, including the two packages, whose previews must not leave
        // their folder behind.
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(CUDLOpenFileDialog::PreviewFolder())));
    }
}

TEST_F(OpenFileDialogTest, APackagePreviewWorksInItsOwnFolderOnly)
{
    WriteFileBytes(Path("src/one.usd"), LayoutScriptText("One", "THUMB.USF"));
    ASSERT_TRUE(WriteRedJpeg(Path("src/THUMB.USF"), 240, 120));
    ASSERT_TRUE(PackageLayout(Path("src/one.usd"), Path("one.fdp")));

    const std::string package = GetTempPackageFolder(true);
    // The package folder must lie under this test's tmp folder, proving that the TMPDIR override
    // took effect.
    ASSERT_EQ(package.rfind(Path("tmp"), 0), 0u);
    // Files of another reader in the shared package folder, which the dialog's clean-up must leave
    // in place.
    const std::string listed = package + "/List/jpg0001.tmp";
    const std::string beside = package + "/Temp.jpg";
    WriteFileBytes(listed, "another reader's thumbnail");
    WriteFileBytes(beside, "kept");
    {
        CUDLOpenFileDialog dialog(bars.shell);
        dialog.ShowPreviewOf(Path("one.fdp"));
        // The packaged 240x120 thumbnail lands in the same wide rectangle as an unpackaged one.
        EXPECT_EQ(Look(dialog).picture, QRect(1, 31, 120, 60));
        EXPECT_FALSE(IsDirectory(CUDLOpenFileDialog::PreviewFolder()));
        // A file where the preview's folder would go is replaced, not followed.
        WriteFileBytes(CUDLOpenFileDialog::PreviewFolder(), "in the way");
        dialog.ShowPreviewOf(Path("one.fdp"));
        EXPECT_EQ(Look(dialog).picture, QRect(1, 31, 120, 60));
        // The folder is made again while the dialog still exists, so the check after the block
        // shows that the dialog's destruction removes it.
        CreateFolderPath(CUDLOpenFileDialog::PreviewFolder());
    }
    // The dialog's end removes its folder too.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(CUDLOpenFileDialog::PreviewFolder())));
    // Only the dialog's own folder goes; the other files in the package folder remain.
    EXPECT_TRUE(IsFile(listed));
    EXPECT_TRUE(IsFile(beside));
}

TEST_F(OpenFileDialogTest, AStoredTypeBeyondTheListOpensOnTheFirstAndIsStoredBack)
{
    // Setting 4 is beyond the three filters, which the stored setting counts from 1.
    for (int stored : {4}) {
        // The setter's result of 1 is asserted before the dialog reads the setting.
        ASSERT_EQ(bars.shell.settings.SetOpenFileFilterIndex(stored), 1);
        CUDLOpenFileDialog dialog(bars.shell);
        QString filter;
        EXPECT_EQ(Run(dialog,
                      [&] {
                          filter = dialog.selectedNameFilter();
                          dialog.reject();
                      }),
                  0);
        EXPECT_EQ(filter.toStdString(), Text(3422)); // the first type, shown by its description
        // Even a cancelled dialog stores the index back, corrected to the first type.
        EXPECT_EQ(bars.shell.settings.GetOpenFileFilterIndex(), 1);
        EXPECT_EQ(dialog.windowTitle().toStdString(), Text(171));
    }
}

TEST_F(OpenFileDialogTest, AFolderThatIsGoneOpensTheDocumentsFolder)
{
    // The user's documents folder, named by the user's folder list.
    WriteFileBytes(Path("config/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"" + Path("docs") + "\"\n");
    QDir().mkpath(QString::fromStdString(Path("docs")));
    ASSERT_EQ(GetMyDocumentsFolder(), Path("docs") + "/");

    const std::string gone = Path("gone");
    bars.shell.settings.SetLoadLayoutFolder(&gone);
    QString folder;
    {
        CUDLOpenFileDialog dialog(bars.shell);
        Run(dialog, [&] {
            folder = dialog.directory().absolutePath();
            dialog.reject();
        });
    }
    // The stored folder no longer exists, so the dialog opens in the documents folder instead.
    EXPECT_EQ(folder.toStdString(), Path("docs"));
    // A rejected dialog leaves the stored folder unchanged, even though it does not exist.
    EXPECT_EQ(bars.shell.settings.GetLoadLayoutFolder(), gone);
}

TEST_F(OpenFileDialogTest, TheFileTypesFollowTheInstallation)
{
    // Type 1 drops the usd kind from the first and third filters; types 0 and 2 offer it.
    for (int type : {0, 1, 2}) {
        InstallSettings install;
        install.editableFrameType = type;
        bars.shell.settings.SetInstallSettings(install);
        CUDLOpenFileDialog dialog(bars.shell);
        Run(dialog, [&] { dialog.reject(); });
        const QStringList filters = dialog.nameFilters();
        // There are three filters whatever the type; bracketed letter pairs make each pattern
        // match both cases, as b.FDP relies on later.
        ASSERT_EQ(filters.size(), 3);
        // First every kind the others offer, at once.
        if (type == 1)
            EXPECT_EQ(filters[0].toStdString(), Text(3422) + " (*.[zZ][vV][dD] *.[fF][dD][pP])");
        else
            EXPECT_EQ(filters[0].toStdString(),
                      Text(3422) + " (*.[zZ][vV][dD] *.[fF][dD][pP] *.[uU][sS][dD])");
        EXPECT_EQ(filters[1].toStdString(), Text(162) + " (*.[zZ][vV][dD])");
        if (type == 1)
            EXPECT_EQ(filters[2].toStdString(), Text(203) + " (*.[fF][dD][pP])");
        else
            EXPECT_EQ(filters[2].toStdString(), Text(193) + " (*.[fF][dD][pP] *.[uU][sS][dD])");
    }
}

TEST_F(OpenFileDialogTest, OkStoresTheFolderAndTheType)
{
    WriteFileBytes(Path("lay/wide.usd"), LayoutScriptText("Wide", ""));
    const std::string start = Path("lay");
    bars.shell.settings.SetLoadLayoutFolder(&start);
    // The dialog starts on the first type; the test then switches to the third.
    bars.shell.settings.SetOpenFileFilterIndex(1);
    CUDLOpenFileDialog dialog(bars.shell);
    QString opened;
    bool previewed = false;
    EXPECT_EQ(Run(dialog,
                  [&] {
                      opened = dialog.directory().absolutePath();
                      dialog.selectNameFilter(dialog.nameFilters().value(2));
                      // Choosing the file previews it (once the folder is listed).
                      previewed = QTest::qWaitFor(
                          [&] {
                              dialog.selectFile(QString::fromStdString(Path("lay/wide.usd")));
                              return dialog.FirstText() == "Wide";
                          },
                          5000);
                      // Calls the accept slot directly, as pressing the dialog's button would.
                      QMetaObject::invokeMethod(&dialog, "accept", Qt::DirectConnection);
                  }),
              1);
    EXPECT_EQ(opened.toStdString(), start);
    EXPECT_TRUE(previewed);
    EXPECT_EQ(dialog.GetPathName(), Path("lay/wide.usd"));
    EXPECT_EQ(bars.shell.settings.GetLoadLayoutFolder(), start);
    // The third filter is stored as 3, since the setting counts from 1.
    EXPECT_EQ(bars.shell.settings.GetOpenFileFilterIndex(), 3);
}

// The names the dialog lists, through the file type chosen; once the folder
// has been read.
QStringList Listed(CUDLOpenFileDialog& dialog, int expected)
{
    // The first tree view found is taken as the dialog's file list.
    auto* view = dialog.findChild<QTreeView*>();
    QStringList names;
    // A list that never reaches the count fails the caller's comparison.
    static_cast<void>(QTest::qWaitFor(
        [&] {
            names.clear();
            const QAbstractItemModel* model = view->model();
            const QModelIndex root = view->rootIndex();
            for (int row = 0; row < model->rowCount(root); ++row) {
                const QModelIndex index = model->index(row, 0, root);
                // Only enabled rows count as listed.
                if (index.flags() & Qt::ItemIsEnabled)
                    names << index.data().toString();
            }
            // On timeout the last gathered names are returned; sorting makes the caller's
            // comparison independent of listing order.
            return names.size() == expected;
        },
        5000));
    names.sort();
    return names;
}

TEST_F(OpenFileDialogTest, TheFirstTypeListsEveryLayoutKindAtOnce)
{
    // Of these five, only the zvd, FDP and usd files belong to the first type; txt and usm do not.
    for (const char* name : {"a.zvd", "b.FDP", "c.usd", "d.txt", "e.usm"})
        WriteFileBytes(Path("kinds/") + name, "x");
    const std::string start = Path("kinds");
    bars.shell.settings.SetLoadLayoutFolder(&start);
    bars.shell.settings.SetOpenFileFilterIndex(1);
    CUDLOpenFileDialog dialog(bars.shell);
    QStringList first, documents;
    Run(dialog, [&] {
        first = Listed(dialog, 3);
        // The second filter offers only zvd documents.
        dialog.selectNameFilter(dialog.nameFilters().value(1));
        documents = Listed(dialog, 1);
        dialog.reject();
    });
    EXPECT_EQ(first, (QStringList{"a.zvd", "b.FDP", "c.usd"}));
    EXPECT_EQ(documents, QStringList{"a.zvd"});
}

// Every column shows its whole text in the program's language: the size of
// a small file ("6 バイト" in Japanese), a folder's type, with the name taking the room.
TEST_F(OpenFileDialogTest, TheColumnsShowTheirWholeTextsInTheProgramsLanguage)
{
    const auto translation = InstallQtTranslation(ZAV_SOURCE_DIR "/resources/Localize.ini");
    // The column texts below are Japanese, so the test cannot run without Qt's Japanese
    // translation.
    ASSERT_NE(translation, nullptr) << "Qt's Japanese translation (qt6-translations-l10n) is missing";
    // A subfolder and a six-byte document give exactly two rows.
    QDir().mkpath(QString::fromStdString(Path("cols/Sub")));
    WriteFileBytes(Path("cols/six.zvd"), "123456");
    const std::string start = Path("cols");
    bars.shell.settings.SetLoadLayoutFolder(&start);
    bars.shell.settings.SetOpenFileFilterIndex(1);
    CUDLOpenFileDialog dialog(bars.shell);
    QStringList listed;
    QString folderType, size;
    std::vector<std::pair<int, int>> widths; // needed, given; per column
    int spare = -1;
    Run(dialog, [&] {
        listed = Listed(dialog, 2);
        auto* view = dialog.findChild<QTreeView*>();
        const QAbstractItemModel* model = view->model();
        // Column 2 holds the subfolder's type and column 1 the document's size.
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
            const QModelIndex name = model->index(row, 0, view->rootIndex());
            if (name.data().toString() == QStringLiteral("Sub"))
                folderType = model->index(row, 2, view->rootIndex()).data().toString();
            else
                size = model->index(row, 1, view->rootIndex()).data().toString();
        }
        // Lets the header finish resizing its sections before they are measured.
        QApplication::processEvents();
        QHeaderView* header = view->header();
        for (int column = 1; column < header->count(); ++column) {
            if (header->isSectionHidden(column))
                continue;
            // A column needs the widest of its header hint and every row's hint in that column.
            int needed = header->sectionSizeHint(column);
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
                needed = std::max(
                    needed, view->sizeHintForIndex(model->index(row, column, view->rootIndex())).width());
            widths.emplace_back(needed, header->sectionSize(column));
        }
        // Viewport width minus the header's total length; zero or less means no empty strip is
        // left beside the last column.
        spare = view->viewport()->width() - header->length();
        dialog.reject();
    });
    EXPECT_EQ(listed, (QStringList{"Sub", "six.zvd"}));
    EXPECT_EQ(folderType, QStringLiteral("フォルダ"));
    // In the program's units, not Qt's "6 bytes".
    EXPECT_EQ(size, QStringLiteral("6 バイト"));
    // Three visible columns follow the name column.
    ASSERT_EQ(widths.size(), 3u);
    for (const auto& [needed, given] : widths)
        EXPECT_GE(given, needed);
    // No room left over beside the last column: the name column has it.
    EXPECT_LE(spare, 0);
}

TEST_F(OpenFileDialogTest, TheInformationShowsBothLinesOnTheButtonFace)
{
    WriteFileBytes(Path("lay/a.usd"), LayoutScriptText("Title line", ""));
    CUDLOpenFileDialog dialog(bars.shell);
    // Counts pixels that differ from the button face inside a 2-pixel margin, in the upper or
    // lower half. For a height of 40, middle is 1 + 38 / 2 = 20, so the upper half is rows 2..19
    // and the lower half is rows 20..37.
    auto inks = [&](bool upper) {
        const QImage& info = dialog.InfoImage();
        const QRgb face = QApplication::palette().color(QPalette::Button).rgb();
        const int middle = 1 + (info.height() - 2) / 2;
        int count = 0;
        for (int y = upper ? 2 : middle; y < (upper ? middle : info.height() - 2); ++y)
            for (int x = 2; x < info.width() - 2; ++x)
                if ((info.pixel(x, y) & 0xFFFFFF) != (face & 0xFFFFFF))
                    ++count;
        return count;
    };
    // The information image is as wide as the preview.
    ASSERT_EQ(dialog.InfoImage().width(), 122);
    // Before any preview both lines are blank.
    EXPECT_EQ(inks(true) + inks(false), 0);
    dialog.ShowPreviewOf(Path("lay/a.usd"));
    // Over ten inked pixels in each half show that both lines were drawn.
    EXPECT_GT(inks(true), 10);
    EXPECT_GT(inks(false), 10);
    // Previewing a folder blanks both lines again.
    dialog.ShowPreviewOf(Path("lay"));
    EXPECT_EQ(inks(true) + inks(false), 0);
}

TEST_F(OpenFileDialogTest, FileOpenRunsTheWizardWhoseBrowseOpensTheChosenFile)
{
    WriteFileBytes(Path("lay/wide.usd"), LayoutScriptText("Wide", ""));
    const std::string start = Path("lay");
    bars.shell.settings.SetLoadLayoutFolder(&start);
    bars.shell.settings.SetOpenFileFilterIndex(3);
    WizardDocumentUi ui(bars.shell);
    // The first pass cancels the browse and the second accepts it, so only one load is expected at
    // the end.
    for (bool accept : {false, true}) {
        modaltest::OnNextModal<QWizard>([&](QWizard& modal) {
            auto* wizard = &modal;
            QWidget* browse = nullptr;
            // The browse control is found by its control id among the current page's children.
            for (QWidget* child : wizard->currentPage()->findChildren<QWidget*>())
                if (GetControlId(child) == 1200)
                    browse = child;
            ASSERT_NE(browse, nullptr);
            // Registered before the click, because the click opens the file dialog modally and
            // blocks until it closes.
            modaltest::OnNextModal<CUDLOpenFileDialog>([&](CUDLOpenFileDialog& dialog) {
                if (!accept) {
                    dialog.reject();
                    return;
                }
                dialog.selectFile(QString::fromStdString(Path("lay/wide.usd")));
                QMetaObject::invokeMethod(&dialog, "accept", Qt::DirectConnection);
            });
            qobject_cast<QAbstractButton*>(browse)->click();
            // A cancelled browse leaves the wizard open.
            if (!accept)
                wizard->reject();
        });
        ui.RunNewWizard(*bars.doc.document, nullptr, kExistingPage);
    }
    // Exactly one load, of the chosen script, proves that the cancelled pass loaded nothing.
    EXPECT_EQ(bars.doc.kinds.calls, std::vector<std::string>{"load usd " + Path("lay/wide.usd")});
}

} // namespace
