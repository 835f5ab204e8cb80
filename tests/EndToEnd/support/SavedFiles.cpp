/*
 * Drives each save of the end-to-end suite through the program's own dialogs and records what it
 * wrote. PlanSave works out, for each target, the file the save should write and the modal
 * handlers that answer, in order, the save-format dialog, then the file, packaged or registration
 * dialog, then the photos question when the layout would lose photos. SaveLayout chooses the
 * command with those handlers. RecordSave then checks that the file exists, and for the document's
 * own saves that the document took that path unmodified, before appending it to a registry shared
 * by every test in the process.
 */
#include "EndToEnd/support/SavedFiles.h"
#include "EndToEnd/support/Commands.h"

#include "App/MainMenu.h"
#include "App/SaveChecks.h"
#include "App/ZAVEditorDoc.h"
#include "Dialogs/SCRegistDialog.h"
#include "Dialogs/SaveAsPackagedZAVDialog.h"
#include "Dialogs/SelectSaveDialog.h"
#include "EndToEnd/support/ProgramTest.h"
#include "FrameKit/compare/ReadersAgree.h"
#include "Platform/Folders.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <algorithm>

namespace {

// Entry ids as the save-format dialog lists them in Entries; ChooseFormat looks each one up by
// value, so the order the dialog offers them in does not matter.
constexpr int kEditorDocumentEntry = 215;
constexpr int kPackagedFrameEntry = 216;
constexpr int kSharedFolderEntry = 217;
constexpr int kCameraCardEntry = 218;
constexpr int kPhotoCardEntry = 219;

// A function-local static, so it outlives each fixture: SavedFiles sees the saves of every test
// run so far in this process.
std::vector<SavedFile>& Registry()
{
    static std::vector<SavedFile> files;
    return files;
}

// The save-format dialog: the entry chosen, then Yes.
ModalHandler ChooseFormat(int entry)
{
    return [entry](QWidget& modal) {
        auto* dialog = qobject_cast<CSelectSaveDialog*>(&modal);
        ASSERT_NE(dialog, nullptr) << "expected the save-format dialog";
        const std::vector<int> entries = dialog->Entries();
        const auto at = std::find(entries.begin(), entries.end(), entry);
        ASSERT_NE(at, entries.end()) << "the save-format dialog does not offer " << entry;
        // The combo's rows are taken to follow Entries' order, so the id's position there is the
        // row to select.
        dialog->FormatCombo()->setCurrentIndex(static_cast<int>(at - entries.begin()));
        QTest::mouseClick(dialog->YesButton(), Qt::LeftButton);
    };
}

ModalHandler ChooseFile(const std::string& path)
{
    return [path](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        ASSERT_NE(dialog, nullptr) << "expected the file dialog";
        // Typed, as a user does: a selection made through the dialog is
        // replaced by the proposal once the folder has been read.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromStdString(path));
        // What the dialog's Save button does.
        QMetaObject::invokeMethod(dialog, "accept");
    };
}

// The packaged-save dialog: its proposed folder, the name typed, OK.
ModalHandler PackageAs(const std::string& name, std::shared_ptr<std::string> path)
{
    return [name, path](QWidget& modal) {
        auto* dialog = qobject_cast<CSaveAsPackagedZAVDialog*>(&modal);
        ASSERT_NE(dialog, nullptr) << "expected the packaged-save dialog, not "
                                   << modal.metaObject()->className() << " "
                                   << modal.windowTitle().toStdString();
        *path = dialog->Folder() + "/" + name + ".fdp";
        // Cleared first because keyClicks appends to whatever name the dialog proposed.
        dialog->NameEdit()->clear();
        QTest::keyClicks(dialog->NameEdit(), QString::fromStdString(name));
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    };
}

// The registration dialog: the name typed (and, on a card, the test's card), OK.
ModalHandler RegisterAs(const std::string& name)
{
    return [name](QWidget& modal) {
        auto* dialog = qobject_cast<CSCRegistDialog*>(&modal);
        ASSERT_NE(dialog, nullptr) << "expected the registration dialog, not "
                                   << modal.metaObject()->className() << " "
                                   << modal.windowTitle().toStdString();
        // A nonzero mode makes the dialog offer drives; row 0 is taken as the test's card, the one
        // root StartProgram gives the program.
        if (dialog->Mode() != 0) {
            ASSERT_GE(dialog->DriveCombo()->count(), 1) << "the test's memory card is not offered";
            dialog->DriveCombo()->setCurrentIndex(0);
        }
        dialog->NameEdit()->clear();
        QTest::keyClicks(dialog->NameEdit(), QString::fromStdString(name));
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    };
}

} // namespace

const std::vector<SavedFile>& SavedFiles()
{
    return Registry();
}

ModalHandler AnswerPhotosQuestion(bool save, std::shared_ptr<QString> asked)
{
    return [save, asked](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        ASSERT_NE(box, nullptr) << "expected the question about the photos, not "
                                << modal.metaObject()->className();
        if (asked)
            *asked = box->text();
        const QMessageBox::ButtonRole role = save ? QMessageBox::AcceptRole : QMessageBox::RejectRole;
        // The first button with the wanted role is clicked; a box with none fails the test and
        // stays open.
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == role) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "the question has no button of role " << role;
    };
}

PlannedSave PlanSave(ProgramTest& test, SaveTarget target, const std::string& name)
{
    // The path lives behind a shared pointer so that handlers copied into the vector can still
    // fill it in.
    PlannedSave save{target, std::make_shared<std::string>(), {}};
    std::string& path = *save.path;
    switch (target) {
    case SaveTarget::EditorDocument:
        path = test.DocumentsFolder() + name + ".zvd";
        save.handlers = {ChooseFormat(kEditorDocumentEntry), ChooseFile(path)};
        break;
    case SaveTarget::InPlace:
        // File > Save asks nothing here, so no handlers; the expected file is the document's
        // current path.
        path = test.Document().GetPathName();
        break;
    case SaveTarget::PackagedFrame:
        save.handlers = {ChooseFormat(kPackagedFrameEntry), PackageAs(name, save.path)};
        break;
    case SaveTarget::SharedLayoutFolder: {
        std::string shared;
        EXPECT_TRUE(test.App().FolderServices().GetUDLFolder(shared)) << "no shared layout folder";
        // The folder may come without a trailing slash; one is added so "name.usd" lands inside it
        // rather than being glued to its last component.
        if (!shared.empty() && shared.back() != '/')
            shared += '/';
        path = shared + name + ".usd";
        save.handlers = {ChooseFormat(kSharedFolderEntry), RegisterAs(name)};
        break;
    }
    case SaveTarget::CameraCard:
        // A camera layout set is named after its first layout.
        path = test.MemoryCardRoot() + "VLUDL/" + name + "_0.usm";
        save.handlers = {ChooseFormat(kCameraCardEntry), RegisterAs(name)};
        break;
    case SaveTarget::PhotoCard:
        path = test.MemoryCardRoot() + "VLUDL/" + name + ".usd";
        save.handlers = {ChooseFormat(kPhotoCardEntry), RegisterAs(name)};
        break;
    }
    // The packaged save's folder is known once its dialog shows; its kind is not.
    const std::string kind = target == SaveTarget::PackagedFrame ? ".fdp" : path;
    // Where that check holds, the program asks its photos question after the format choice, so its
    // handler goes last and answers Save.
    if (SaveDropsPhotos(test.Layout(), kind))
        save.handlers.push_back(AnswerPhotosQuestion(true));
    return save;
}

std::string RecordSave(ProgramTest& test, const PlannedSave& save)
{
    CZAVEditorDoc& document = test.Document();
    const std::string& expected = *save.path;
    // An empty path means the packaged dialog never showed, which counts as no save.
    const bool written = !expected.empty() && QFileInfo::exists(QString::fromStdString(expected));
    // A save of the editor document makes the file the document's own, unmodified.
    const bool own = save.target == SaveTarget::EditorDocument || save.target == SaveTarget::InPlace;
    // For the document's own saves, a file that exists is not enough: a stale path or a
    // still-modified document also counts as a failed save.
    if (!written || (own && (document.GetPathName() != expected || document.IsModified()))) {
        const QFileInfo target(QString::fromStdString(expected));
        ADD_FAILURE()
            << "the save to " << expected << " did not happen (document: " << document.GetPathName()
            << "; the folder holds: "
            << target.dir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ').toStdString() << ")";
        // Nothing is recorded for a failed save, so later checks over SavedFiles never see a path
        // that was not written.
        return std::string();
    }
    Registry().push_back(SavedFile{save.target, expected});
    // Every file the editor writes reads alike through its own reader and the kit.
    if (ReadersCompareKind(expected)) {
        EXPECT_TRUE(ReadersAgree(expected));
    }
    return expected;
}

std::string SaveLayout(ProgramTest& test, SaveTarget target, const std::string& name)
{
    PlannedSave save = PlanSave(test, target, name);
    // InPlace uses File > Save; every other target goes through Save as / register, whose first
    // modal is the format dialog.
    test.ChooseWithModals(target == SaveTarget::InPlace ? ID_FILE_SAVE : commands::kSaveAsRegister,
                          save.handlers);
    return RecordSave(test, save);
}

QByteArray FileBytes(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    // An unreadable or missing file gives the same empty array as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::map<QString, QByteArray> CompanionFiles(const std::string& layoutPath)
{
    // The companion folder is the layout's path passed through StripExtension.
    const QString folder = QString::fromStdString(CZAVEditorDoc::StripExtension(layoutPath));
    std::map<QString, QByteArray> files;
    // Only plain files are taken, not subfolders; a folder that does not exist yields an empty
    // map.
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        files[name] = FileBytes((folder + "/" + name).toStdString());
    return files;
}
