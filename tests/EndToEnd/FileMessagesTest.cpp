// What the user and the log learn when an open or a save ends with a message:
// the fixed text has the file below it, with the entry the system refused and
// its reason where it refused a step, and the program's log gets a line
// naming the file. Handed-over files that are gone are reported without a
// question about the current layout, and the one that is still there opens.
// The first picture browse without the installation's picture folder starts
// in the user's pictures folder.
#include "App/AppSettings.h"
#include "App/MainFrame.h"
#include "App/MainMenu.h"
#include "App/MessageBoxes.h"
#include "App/SettingsWriter.h"
#include "App/ZAVEditorDoc.h"
#include "Core/ProgramLog.h"
#include "Core/support/ScopedEnv.h"
#include "Dialogs/FolderTreeCtrl.h"
#include "Dialogs/ImageListCtrl.h"
#include "Dialogs/SelectImageDialog.h"
#include "EndToEnd/support/Commands.h"
#include "EndToEnd/support/Pictures.h"
#include "EndToEnd/support/RecordedMessages.h"
#include "EndToEnd/support/RefusingDisk.h"
#include "EndToEnd/support/SavedFiles.h"
#include "EndToEnd/support/Scenario.h"
#include "Jpeg/support/PhotoJpeg.h"
#include "Layout/InsertImageFrameItem.h"
#include "Layout/LineItem.h"
#include "Platform/SystemRefusal.h"

#include <QTest>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>

namespace {

namespace fs = std::filesystem;

constexpr int kFileNotFoundText = 150;
constexpr int kSaveFailedText = 23;
constexpr int kCorrectedText = 169;
constexpr int kPictureUnreadableText = 25;

// The lines the program's log got from the making of the mark on.
class LogSince
{
public:
    LogSince() : m_from(Size()) {}

    std::vector<std::string> Lines() const
    {
        std::ifstream in(GetProgramLog().FilePath(), std::ios::binary);
        in.seekg(static_cast<std::streamoff>(m_from));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // Whether one line holds every part.
    bool HasLine(std::initializer_list<std::string> parts) const
    {
        for (const std::string& line : Lines()) {
            bool all = true;
            for (const std::string& part : parts)
                all = all && line.find(part) != std::string::npos;
            if (all)
                return true;
        }
        return false;
    }
    std::string All() const
    {
        std::string all;
        for (const std::string& line : Lines())
            all += line + "\n";
        return all;
    }

private:
    static std::uintmax_t Size()
    {
        std::error_code error;
        const std::uintmax_t size = fs::file_size(GetProgramLog().FilePath(), error);
        return error ? 0 : size;
    }
    std::uintmax_t m_from;
};

using FileMessagesTest = ProgramTest;

// The save's access check meets the folder first: "could not save" with
// the file, then the entry the system refused there (the folder for a
// permission, the first entry it holds for a read-only mount) and why.
TEST_F(FileMessagesTest, ASaveIntoAReadOnlyFolderNamesTheFileTheEntryAndWhyAndIsLogged)
{
    const std::string path = StartAndSaveALine(*this, "readonly");
    ASSERT_FALSE(path.empty());
    DrawLine(*this, 0.3, 0.7, 0.7, 0.8);
    const std::string folder = fs::path(path).parent_path().string();
    const LogSince log;
    ForgetMessages();
    int error = 0;
    {
        const ReadOnlyFolder readOnly(folder);
        if (!readOnly.Made())
            GTEST_SKIP() << "the folder cannot be made read-only here (the superuser without mount rights)";
        error = readOnly.Error();
        Choose(ID_FILE_SAVE);
    }
    ASSERT_EQ(Messages().size(), 1u) << AllMessages(*this);
    const std::optional<std::string> below = Below(*this, kSaveFailedText);
    ASSERT_TRUE(below.has_value()) << AllMessages(*this);
    const std::string reason = ": " + SystemErrorText(error);
    ASSERT_EQ(below->rfind(path + "\n" + folder, 0), 0u) << *below;
    const std::string entryLine = below->substr(path.size() + 1);
    EXPECT_EQ(entryLine.find('\n'), std::string::npos) << *below;
    ASSERT_GT(entryLine.size(), reason.size());
    EXPECT_EQ(entryLine.substr(entryLine.size() - reason.size()), reason) << *below;
    EXPECT_TRUE(Document().IsModified());
    EXPECT_EQ(ItemsOf<CLineItem>(Layout()).size(), 2u);
    EXPECT_TRUE(log.HasLine({"save of \"" + path + "\" ended with message 23", entryLine})) << log.All();
}

TEST_F(FileMessagesTest, ASaveOnAFullDiskNamesTheFileAndTheFolderThatRefused)
{
    const std::string path = StartAndSaveALine(*this, "full");
    ASSERT_FALSE(path.empty());
    DrawLine(*this, 0.3, 0.7, 0.7, 0.8);
    const std::string folder = fs::path(path).parent_path().string();
    ForgetMessages();
    const QString settingsText = LocalizedMessageText(kSettingsNotSavedText);
    {
        const FullDisk full;
        Choose(ID_FILE_SAVE);
        QCoreApplication::processEvents();
    }
    // The disk refuses the settings the save changed too, and says so once.
    const auto settings = std::count_if(Messages().begin(), Messages().end(), [&](const RecordedMessage& m) {
        return m.text.startsWith(settingsText) && m.text.contains(SystemErrorText(EFBIG).c_str());
    });
    EXPECT_EQ(settings, 1) << AllMessages(*this);
    ASSERT_EQ(Messages().size() - settings, 1u) << AllMessages(*this);
    // The program's own staging beside the file is not shown: its folder is.
    EXPECT_EQ(Below(*this, kSaveFailedText), path + "\n" + folder + ": " + SystemErrorText(EFBIG))
        << AllMessages(*this);
}

// A photo of the layout's companion folder that is cut short or gone leaves
// its frame empty; the correction message names the layout and the photo
// with what became of it, and the log names the layout.
TEST_F(FileMessagesTest, AnOpenThatDroppedAPhotoNamesTheLayoutAndThePhotoAndIsLogged)
{
    const std::string photos = MakeDetailedPicture(ScratchFolder(), "photo", 300, 200, 5);
    enum class Spoil { CutShort, Deleted, RepeatedScan };
    struct Case
    {
        const char* what;
        Spoil spoil;
        int becameOf;
    } cases[] = {{"cut short", Spoil::CutShort, kPictureUnreadableText},
                 {"deleted", Spoil::Deleted, kFileNotFoundText},
                 // A progressive JPEG repeating a scan costs the whole picture's
                 // blocks per repeat: refused at the scan limit, not decoded for long.
                 {"a scan repeated 20000 times", Spoil::RepeatedScan, kPictureUnreadableText}};
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartProgram();
        NewPostcardLayout(*this);
        Choose(commands::kInsertFrameTool);
        Drag(OnPage(0.2, 0.2), OnPage(0.7, 0.5));
        ChooseWithModals(commands::kApplyImage, {ChoosePicture(photos)});
        const std::string path =
            SaveLayout(*this, SaveTarget::EditorDocument, "photo" + std::to_string(round++));
        ASSERT_FALSE(path.empty());
        FinishProgram();

        std::string photo;
        std::string listed;
        for (const auto& entry : fs::directory_iterator(path.substr(0, path.size() - 4))) {
            listed += entry.path().filename().string() + " ";
            if (entry.path().filename().string().rfind("Image", 0) == 0)
                photo = entry.path().string();
        }
        ASSERT_FALSE(photo.empty()) << "the layout keeps no photo beside it: " << listed;
        switch (c.spoil) {
        case Spoil::CutShort:
            fs::resize_file(photo, 40);
            break;
        case Spoil::Deleted:
            fs::remove(photo);
            break;
        case Spoil::RepeatedScan: {
            ASSERT_EQ(fs::path(photo).extension(), ".jpg");
            const std::vector<std::uint8_t> repeated = RepeatedScanJpeg(320, 240, 20000);
            ASSERT_FALSE(repeated.empty());
            std::ofstream out(photo, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(repeated.data()),
                      static_cast<std::streamsize>(repeated.size()));
            ASSERT_TRUE(out.good());
            break;
        }
        }

        const LogSince log;
        ForgetMessages();
        StartProgram(path);
        EXPECT_EQ(Document().GetPathName(), path);
        const auto frames = ItemsOf<CInsertImageFrameItem>(Layout());
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_TRUE(frames.front()->GetImageFileName().empty());
        EXPECT_EQ(Below(*this, kCorrectedText), path + "\n" + photo + "\n  " + FirstLine(c.becameOf))
            << AllMessages(*this);
        EXPECT_TRUE(log.HasLine({"open of \"" + path + "\" ended with message 169", photo})) << log.All();
    }
}

TEST_F(FileMessagesTest, AFileNamedAtTheStartThatIsMissingIsNamedAndLogged)
{
    const std::string path = DocumentsFolder() + "missing.zvd";
    const LogSince log;
    StartProgram(path);
    EXPECT_EQ(Below(*this, kFileNotFoundText), path) << AllMessages(*this);
    EXPECT_TRUE(log.HasLine({"open of \"" + path + "\" ended with message 150"})) << log.All();
}

class HandedOverGoneTest : public ProgramTest
{
protected:
    std::string SavedLayout(const std::string& name, int lines)
    {
        return SavedLinesLayout(*this, name, lines);
    }
    void HandOverNow(const std::string& path)
    {
        HandOver(path, [&] { return Frame().HandOver().PendingPath() == path; });
    }
    bool Opened(const std::string& path, std::size_t lines) { return OpenedLinesLayout(*this, path, lines); }
};

// Two files handed over while a dialog is up, the last deleted before it
// closes: the first, still there, opens, and the last is reported as not
// found; neither is reported as passed over.
TEST_F(HandedOverGoneTest, OfFilesHandedOverDuringADialogTheLastThatStillExistsOpens)
{
    const std::string first = SavedLayout("first", 1);
    const std::string last = SavedLayout("last", 3);
    StartProgram();
    NewPostcardLayout(*this);
    ForgetMessages();
    ChooseWithModals(commands::kLayoutInfo, {[&](QWidget&) {
                         HandOverNow(first);
                         HandOverNow(last);
                         fs::remove(last);
                     }});
    EXPECT_TRUE(QTest::qWaitFor([&] { return Opened(first, 1); }, 10000))
        << "the document is " << Document().GetPathName();
    ASSERT_EQ(Messages().size(), 1u) << AllMessages(*this);
    EXPECT_EQ(Below(*this, kFileNotFoundText), last);
}

// The layout has changes; the file handed over meanwhile is gone when the
// dialog closes: "not found" with its path, and no question about the
// changes (the modal driver fails on any window it does not expect).
TEST_F(HandedOverGoneTest, AHandedOverFileThatIsGoneIsReportedWithoutAskingAboutTheChanges)
{
    const std::string gone = SavedLayout("gone", 1);
    StartProgram();
    NewPostcardLayout(*this);
    DrawLine(*this, 0.2, 0.2, 0.8, 0.2);
    DrawLine(*this, 0.2, 0.4, 0.8, 0.4);
    ASSERT_TRUE(Document().IsModified());
    ForgetMessages();
    const LogSince log;
    RunWithModals(
        [&] {
            Choose(commands::kLayoutInfo);
            EXPECT_TRUE(QTest::qWaitFor([&] { return SawMessage(kFileNotFoundText); }, 10000));
        },
        {[&](QWidget&) {
            HandOverNow(gone);
            fs::remove(gone);
        }});
    EXPECT_EQ(Below(*this, kFileNotFoundText), gone) << AllMessages(*this);
    EXPECT_EQ(Messages().size(), 1u) << AllMessages(*this);
    EXPECT_TRUE(Document().IsModified());
    EXPECT_EQ(ItemsOf<CLineItem>(Layout()).size(), 2u);
    EXPECT_TRUE(log.HasLine({"open of \"" + gone + "\" ended with message 150"})) << log.All();
}

// The installation's picture folder (the stored default) does not exist: the
// first browse for a background picture starts in the folder the user's
// desktop names for pictures (here not the usual name, so that only the
// desktop's setting can lead there).
TEST_F(FileMessagesTest, TheFirstBackgroundBrowseWithoutTheDefaultFolderStartsInThePictures)
{
    const std::string home = ScratchFolder() + "home";
    const std::string pictures = MakeDetailedPicture(home + "/", "Fotos", 40, 30, 3);
    fs::create_directories(home + "/.config");
    std::ofstream(home + "/.config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n";
    const ScopedEnv homeVariable("HOME", home);
    const ScopedEnv configVariable("XDG_CONFIG_HOME", home + "/.config");

    StartProgram();
    const std::string stored = App().Settings().GetLoadImageFolderForBkFrame();
    ASSERT_FALSE(stored.empty());
    ASSERT_FALSE(fs::exists(stored)) << "the installation's picture folder exists: " << stored;
    NewPostcardLayout(*this);
    Choose(commands::kBackgroundTool);
    RunWithModals([&] { Drag(OnPage(0.1, 0.1), OnPage(0.9, 0.9)); }, {[&](QWidget& modal) {
                      auto* dialog = qobject_cast<CSelectImageDialog*>(&modal);
                      ASSERT_NE(dialog, nullptr) << "expected the picture choice";
                      EXPECT_EQ(dialog->FolderTree()->GetSelectedFolderPath(), pictures);
                      ASSERT_EQ(dialog->ImageList()->count(), 1);
                      EXPECT_EQ(dialog->ImageList()->item(0)->text(), QStringLiteral("Fotos.bmp"));
                      dialog->reject();
                  }});
}

} // namespace
