/*
 * Tests the settings dialog that chooses the picture new insert frames show, and where that choice
 * ends up. Each test starts an application through StartedApp, scripts file choices through
 * app.shell.chosenFiles, and drives the mode buttons, Browse and OK. Results are read from the
 * chosen path and preview bytes, the messages the shell recorded, the copy kept in the temporary
 * insert-frame folder, the document's insert-frame prototype, the application settings, and the
 * settings file after exit.
 */
#include "Dialogs/SetEnvDialog.h"
#include "App/MessageBoxes.h"
#include "App/ZAVEditorDoc.h"
#include "Core/TempFolders.h"
#include "Dialogs/DialogSupport.h"
#include "Dialogs/support/SettingsDialogsSupport.h"
#include "Layout/InsertImageFrameItem.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QSettings>

#include <sys/stat.h>

#include <cstdint>
#include <vector>

namespace {

class SetEnvDialogTest : public ::testing::Test
{
protected:
    // A picture of one colour written at test time.
    std::string Picture(const char* name, int width, int height, QColor color = Qt::red)
    {
        // Writes a solid-colour RGB32 image into the app's temp folder; QImage picks the format
        // from the name's suffix. A failed save fails the test, but the path is still returned.
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(color);
        const QString path = QDir(app.TempFolder()).filePath(QString::fromLatin1(name));
        EXPECT_TRUE(image.save(path));
        return path.toStdString();
    }

    // Clicking the group's button with that id fires the group's signals just as a mouse click
    // would.
    static void Click(QButtonGroup* group, int id) { group->button(id)->click(); }

    // Mode 1 with the picture chosen through Browse, confirmed.
    void ConfirmUserPicture(const std::string& path)
    {
        // Mode 1 enables Browse, and the pushed path is what the shell's file chooser hands back.
        // An ASSERT here ends only this helper, not the calling test.
        CSetEnvDialog dialog(app.shell);
        dialog.show();
        Click(dialog.ModeGroup(), 1);
        app.shell.chosenFiles.push_back(path);
        dialog.BrowseButton()->click();
        ASSERT_EQ(dialog.GetImagePath(), path);
        dialog.OkButton()->click();
        ASSERT_TRUE(ClosedWithOk(dialog));
    }

    static std::vector<std::uint8_t> PreviewBytes(const CSetEnvDialog& dialog)
    {
        // Copies row bytes × height from the preview bits, so two previews compare byte for byte,
        // including any row padding.
        const CImage& preview = dialog.GetPreview();
        const std::uint8_t* bits = preview.GetBits();
        return std::vector<std::uint8_t>(bits,
                                         bits + std::size_t(preview.GetRowBytes()) * preview.GetHeight());
    }

    CInsertImageFrameItem& Prototype() { return app.Document().GetInsertFramePrototype(); }
    // Tests append file names directly to this folder path, so it ends with a separator.
    static std::string Folder() { return GetTempInsertFrameImageFolder(false); }

    StartedApp app;
};

TEST_F(SetEnvDialogTest, PicturesOutsideTheFramesLimitsAreRefusedWithTheirText)
{
    struct Case
    {
        std::string path;
        int refusal;
        int text;
        // The size the reader found, named below the file; 0 where it found none.
        int width = 0;
        int height = 0;
    };
    // A file that starts with a bitmap's signature but has no valid content, so it must be refused
    // as unreadable.
    QFile garbage(QDir(app.TempFolder()).filePath(QStringLiteral("broken.bmp")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("BM not a bitmap at all");
    garbage.close();
    // Expected texts are 146 for too large, 147 for too small, and 25 for both a bad shape and an
    // unreadable file. The last two rows have no size, so their message gets no size line.
    const Case cases[] = {
        {Picture("wide.bmp", 4096, 200), CSetEnvDialog::TooLarge, 146, 4096, 200},
        {Picture("tall.jpg", 200, 4096), CSetEnvDialog::TooLarge, 146, 200, 4096},
        {Picture("small.bmp", 159, 300), CSetEnvDialog::TooSmall, 147, 159, 300},
        // A 100:1 strip is refused for its shape, though it is also too thin.
        {Picture("strip.bmp", 4000, 40), CSetEnvDialog::TooLong, 25, 4000, 40},
        // 80.4:1 is 81 when rounded up, as the frames count it.
        {Picture("strip80.bmp", 4020, 50), CSetEnvDialog::TooLong, 25, 4020, 50},
        {garbage.fileName().toStdString(), CSetEnvDialog::Unreadable, 25},
        {QDir(app.TempFolder()).filePath(QStringLiteral("missing.jpg")).toStdString(),
         CSetEnvDialog::Unreadable, 25},
    };
    // Each row first loads this 320×240 picture. The second Browse then uses the row's path, the
    // second entry in chosenFiles.
    const std::string good = Picture("good.jpg", 320, 240);
    for (const Case& c : cases) {
        app.shell.textMessages.clear();
        CSetEnvDialog dialog(app.shell);
        dialog.show();
        Click(dialog.ModeGroup(), 1);
        app.shell.chosenFiles = {good, c.path};
        dialog.BrowseButton()->click();
        ASSERT_EQ(dialog.GetImagePath(), good);
        ASSERT_TRUE(dialog.GetPreview().IsValid());
        const std::vector<std::uint8_t> shown = PreviewBytes(dialog);
        dialog.BrowseButton()->click();
        // The refused one replaces neither the picture nor its preview.
        EXPECT_EQ(dialog.GetImagePath(), good) << c.path;
        ASSERT_TRUE(dialog.GetPreview().IsValid()) << c.path;
        EXPECT_EQ(PreviewBytes(dialog), shown) << c.path;
        EXPECT_TRUE(dialog.OkButton()->isEnabled()) << c.path;
        // The expected message is the refusal text, a blank line and the path. Readable files add
        // a line from template 3461 filled in with the width and height, e.g. 4096 and 200 for the
        // wide picture.
        std::string told = LocalizedText(app.shell, c.text) + "\n\n" + c.path;
        if (c.width > 0)
            told += "\n" + FormatRangeText(LocalizedText(app.shell, 3461), std::to_string(c.width),
                                           std::to_string(c.height));
        ASSERT_EQ(app.shell.textMessages.size(), 1u) << c.path;
        EXPECT_EQ(app.shell.textMessages[0], std::make_pair(told, MB_ICONSTOP)) << c.path;
        // LoadPreview called with false returns the refusal code without showing a message, which
        // the unchanged message count confirms.
        EXPECT_EQ(dialog.LoadPreview(c.path, false), c.refusal) << c.path;
        EXPECT_EQ(app.shell.textMessages.size(), 1u) << "without messages";
    }
    // The Browse calls recorded the file filter: caption 134 with the bmp and jpg patterns.
    ASSERT_FALSE(app.shell.fileFilters.empty());
    EXPECT_EQ(app.shell.fileFilters[0].first, LocalizedText(app.shell, 134));
    EXPECT_EQ(app.shell.fileFilters[0].second, "*.bmp;*.jpg");
}

TEST_F(SetEnvDialogTest, TheUsersPictureModeNeedsAPictureBeforeOk)
{
    CSetEnvDialog dialog(app.shell);
    dialog.show();
    EXPECT_TRUE(dialog.ModeGroup()->button(0)->isChecked()); // the start-up fell back to the default
    EXPECT_FALSE(dialog.BrowseButton()->isEnabled());
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    // Mode 1 enables Browse and disables OK until a picture has been chosen.
    Click(dialog.ModeGroup(), 1);
    EXPECT_TRUE(dialog.BrowseButton()->isEnabled());
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    dialog.BrowseButton()->click(); // cancelled
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    app.shell.chosenFiles.push_back(Picture("photo.bmp", 300, 200));
    dialog.BrowseButton()->click();
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    // Leaving mode 1 disables Browse again.
    Click(dialog.ModeGroup(), 2);
    EXPECT_FALSE(dialog.BrowseButton()->isEnabled());
}

TEST_F(SetEnvDialogTest, TheConfirmedPictureIsCopiedOnceAndBecomesThePrototypes)
{
    const std::string source = Picture("Photo.JPG", 400, 300);
    // The source is made read-only, yet its copy must still be writable by its owner.
    ASSERT_EQ(chmod(source.c_str(), 0444), 0);
    ConfirmUserPicture(source);
    // The copy keeps the source's name, including the upper-case suffix.
    const std::string copy = Folder() + "Photo.JPG";
    EXPECT_EQ(FindFirstPictureFile(Folder()), copy);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(copy)).permissions() & QFile::WriteOwner);
    EXPECT_EQ(Prototype().GetImageFileName(), copy);
    EXPECT_EQ(Prototype().GetPictureSize().cx, 400);
    // The settings record mode 1 once the picture is confirmed.
    EXPECT_EQ(app.App().Settings().GetInsertFrameImage(), 1);

    // Confirmed again as the dialog now finds it: nothing is copied.
    QFile kept(QString::fromStdString(copy));
    ASSERT_TRUE(kept.open(QIODevice::ReadWrite));
    // Setting an older modification time on the copy shows whether a second confirmation rewrites
    // it.
    const QDateTime old(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC);
    ASSERT_TRUE(kept.setFileTime(old, QFileDevice::FileModificationTime));
    kept.close();
    CSetEnvDialog again(app.shell);
    again.show();
    // A reopened dialog starts in mode 1 on the copy, with a valid preview loaded from it.
    EXPECT_TRUE(again.ModeGroup()->button(1)->isChecked());
    EXPECT_EQ(again.GetImagePath(), copy);
    EXPECT_TRUE(again.GetPreview().IsValid());
    again.OkButton()->click();
    ASSERT_TRUE(ClosedWithOk(again));
    // An unchanged modification time means the copy was not written again.
    EXPECT_EQ(QFileInfo(QString::fromStdString(copy)).lastModified().toSecsSinceEpoch(),
              old.toSecsSinceEpoch());
    EXPECT_EQ(Prototype().GetImageFileName(), copy);

    // Another picture replaces the first in the folder.
    const std::string second = Picture("second.bmp", 300, 300, Qt::blue);
    ConfirmUserPicture(second);
    EXPECT_EQ(FindFirstPictureFile(Folder()), Folder() + "second.bmp");
    // Confirming the second picture removes the first copy from the folder.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(copy)));
}

TEST_F(SetEnvDialogTest, APictureThePrototypeCannotLoadFallsBackToTheDefault)
{
    const std::string source = Picture("gone.bmp", 300, 300);
    CSetEnvDialog dialog(app.shell);
    dialog.show();
    Click(dialog.ModeGroup(), 1);
    app.shell.chosenFiles.push_back(source);
    dialog.BrowseButton()->click();
    ASSERT_EQ(dialog.GetImagePath(), source);
    ASSERT_TRUE(QFile::remove(QString::fromStdString(source))); // gone before OK
    dialog.OkButton()->click();
    ASSERT_TRUE(ClosedWithOk(dialog));
    // With the file gone, OK stores mode 0, clears the prototype's file name, gives its buffer
    // resource 520, and removes the folder.
    EXPECT_EQ(app.App().Settings().GetInsertFrameImage(), 0);
    EXPECT_EQ(Prototype().GetImageFileName(), "");
    EXPECT_EQ(Prototype().GetImageBuffer1()->GetResourceId(), 520);
    EXPECT_FALSE(QDir(QString::fromStdString(Folder())).exists());
}

TEST_F(SetEnvDialogTest, OtherModesLeaveTheFolderAndThePrototypeAlone)
{
    const std::string source = Picture("kept.bmp", 300, 300);
    ConfirmUserPicture(source);
    const std::string copy = Folder() + "kept.bmp";
    // Each of modes 2, 3 and 0 is stored as chosen, while the copied picture and the prototype's
    // file name stay as they were.
    for (const int mode : {2, 3, 0}) {
        CSetEnvDialog dialog(app.shell);
        dialog.show();
        Click(dialog.ModeGroup(), mode);
        dialog.OkButton()->click();
        ASSERT_TRUE(ClosedWithOk(dialog));
        EXPECT_EQ(app.App().Settings().GetInsertFrameImage(), mode);
        EXPECT_EQ(FindFirstPictureFile(Folder()), copy) << mode;
        EXPECT_EQ(Prototype().GetImageFileName(), copy) << mode;
    }
}

TEST_F(SetEnvDialogTest, TheSettingsLandInTheSettingsFile)
{
    CSetEnvDialog dialog(app.shell);
    dialog.show();
    dialog.OpeningBox()->setChecked(true);
    dialog.WizardBox()->setChecked(true);
    Click(dialog.UnitGroup(), 2);
    Click(dialog.ModeGroup(), 3);
    dialog.OkButton()->click();
    ASSERT_TRUE(ClosedWithOk(dialog));
    // The file is read only after Exit, by which point the test expects the values to be written
    // under the App Info group.
    app.Exit();
    QSettings store(app.SettingsFile(), QSettings::IniFormat);
    EXPECT_EQ(store.value(QStringLiteral("App Info/ShowOpeningOnStartUp")).toInt(), 1);
    EXPECT_EQ(store.value(QStringLiteral("App Info/ShowNewWizardOnStartUp")).toInt(), 1);
    EXPECT_EQ(store.value(QStringLiteral("App Info/Unit")).toInt(), 2);
    EXPECT_EQ(store.value(QStringLiteral("App Info/InsertFrameImage")).toInt(), 3);
}

TEST_F(SetEnvDialogTest, ThePreviewShowsWhatNewFramesWillShow)
{
    CSetEnvDialog dialog(app.shell);
    dialog.show();
    // Samples the centre pixel of a grab of the preview area, which shows what the dialog paints
    // for the current mode.
    const auto centre = [&dialog] {
        const QImage shot = dialog.PreviewArea()->grab().toImage();
        return shot.pixelColor(shot.width() / 2, shot.height() / 2);
    };
    Click(dialog.ModeGroup(), 2);
    // Mode 2 paints a mid grey, mode 3 white, and mode 1 the chosen picture's own colour.
    EXPECT_EQ(centre(), QColor(0xA0, 0xA0, 0xA0));
    Click(dialog.ModeGroup(), 3);
    EXPECT_EQ(centre(), QColor(Qt::white));
    Click(dialog.ModeGroup(), 1);
    app.shell.chosenFiles.push_back(Picture("green.bmp", 300, 200, QColor(0, 200, 0)));
    dialog.BrowseButton()->click();
    EXPECT_EQ(centre(), QColor(0, 200, 0));
}

} // namespace
