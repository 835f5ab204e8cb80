// A package saved or opened where the disk takes no more bytes: the message
// names the folder that refused and the system's reason, and an open that
// could not unpack into the temporary folder does not blame the file.
#include "App/MainMenu.h"
#include "App/ZAVEditorDoc.h"
#include "Core/TempFolders.h"
#include "EndToEnd/support/Commands.h"
#include "EndToEnd/support/RecordedMessages.h"
#include "EndToEnd/support/RefusingDisk.h"
#include "EndToEnd/support/SavedFiles.h"
#include "EndToEnd/support/Scenario.h"
#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/LineItem.h"
#include "Platform/SystemRefusal.h"

#include <QImage>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/mount.h>
#include <utility>

namespace {

namespace fs = std::filesystem;

// Both message ids are passed to Below, which each test compares against the text expected under
// that message.
constexpr int kSaveFailedText = 23;
constexpr int kTempFolderRefusedText = 291;

using FullVolumeReasonsTest = ProgramTest;

// A small volume of its own for the documents folder, filled up while the
// temporary folder keeps its room: the package's own write is what fails.
class SmallVolume
{
public:
    // Mounts a 4 MB tmpfs over the folder. The mount usually needs privileges, so a failure only
    // leaves m_mounted false and the tests skip.
    explicit SmallVolume(std::string folder) : m_folder(std::move(folder))
    {
        m_mounted = ::mount("tmpfs", m_folder.c_str(), "tmpfs", 0, "size=4m") == 0;
    }
    // MNT_DETACH lets the unmount go through even while the program still holds files open on the
    // volume.
    ~SmallVolume()
    {
        if (m_mounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    // Copying is deleted so that only one object ever unmounts a given folder.
    SmallVolume(const SmallVolume&) = delete;
    SmallVolume& operator=(const SmallVolume&) = delete;
    bool Mounted() const { return m_mounted; }
    // Writes a file until the volume takes no more.
    void Fill() const
    {
        // Each 4096-byte block is flushed at once, so the stream fails as soon as the volume
        // refuses bytes rather than holding them in its buffer. That failure ends the loop.
        std::ofstream filler(m_folder + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
            filler.flush();
    }

private:
    std::string m_folder;
    bool m_mounted = false;
};

TEST_F(FullVolumeReasonsTest, APackageSavedOnAFullDiskNamesItsFolderAndTheReason)
{
    // The last character of DocumentsFolder() is dropped, so the mount covers the folder itself.
    const SmallVolume volume(DocumentsFolder().substr(0, DocumentsFolder().size() - 1));
    if (!volume.Mounted())
        GTEST_SKIP() << "this system does not let the test mount a volume";
    StartProgram();
    NewPostcardLayout(*this);
    DrawLine(*this, 0.2, 0.3, 0.8, 0.3);
    SetLayoutInformation(*this, QStringLiteral("Title"), QStringLiteral("Kim"), QStringLiteral("note"));
    // The first save runs while the volume still has room, so the package already exists at path.
    const std::string path = SaveLayout(*this, SaveTarget::PackagedFrame, "full");
    ASSERT_FALSE(path.empty());
    // A second line leaves the document modified, so ID_FILE_SAVE has something to write.
    DrawLine(*this, 0.3, 0.7, 0.7, 0.8);
    const std::string folder = fs::path(path).parent_path().string();
    // The volume is filled only after the first save, so only the second save meets the full disk.
    volume.Fill();
    ForgetMessages();
    Choose(ID_FILE_SAVE);
    ASSERT_EQ(Messages().size(), 1u) << AllMessages(*this);
    // The expected message is the package's path, then on its own line the refusing folder and the
    // system's text for ENOSPC.
    EXPECT_EQ(Below(*this, kSaveFailedText), path + "\n" + folder + ": " + SystemErrorText(ENOSPC))
        << AllMessages(*this);
    // A failed save must leave the document marked modified, so the unsaved line is not taken as
    // kept.
    EXPECT_TRUE(Document().IsModified());
    FinishProgram();
}

TEST_F(FullVolumeReasonsTest, APackageOpenedWithTheTemporaryVolumeFullSaysSoAndWhy)
{
    StartProgram();
    NewPostcardLayout(*this);
    DrawLine(*this, 0.2, 0.3, 0.8, 0.3);
    SetLayoutInformation(*this, QStringLiteral("Title"), QStringLiteral("Kim"), QStringLiteral("note"));
    const std::string path = SaveLayout(*this, SaveTarget::PackagedFrame, "opened");
    ASSERT_FALSE(path.empty());
    StartProgram();
    ForgetMessages();
    {
        // The full disk is scoped to this block, so the restart below meets a disk with room
        // again.
        const FullDisk full;
        EXPECT_FALSE(App().OpenDocumentFile(path));
    }
    ASSERT_EQ(Messages().size(), 1u) << AllMessages(*this);
    // The temporary decode folder is named here, not the package, so the file itself is not
    // blamed.
    EXPECT_EQ(Below(*this, kTempFolderRefusedText),
              path + "\n" + GetTempDecodeFolder(false) + ": " + SystemErrorText(EFBIG))
        << AllMessages(*this);
    // With room again the package opens.
    ForgetMessages();
    StartProgram(path);
    EXPECT_TRUE(Messages().empty()) << AllMessages(*this);
    EXPECT_EQ(Document().GetPathName(), path);
    EXPECT_EQ(ItemsOf<CLineItem>(Layout()).size(), 1u);
}

TEST_F(FullVolumeReasonsTest, ALayoutOpenedWithTheTemporaryVolumeFullNamesItsFolderAndTheReason)
{
    StartProgram();
    NewPostcardLayout(*this);
    const std::string pictures = ScratchFolder() + "backs";
    fs::create_directories(pictures);
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(QString::fromStdString(pictures + "/picture.bmp"), "BMP"));
    Choose(commands::kBackgroundTool);
    RunWithModals([&] { Drag(OnPage(0.1, 0.1), OnPage(0.9, 0.9)); }, {ChoosePicture(pictures)});
    ASSERT_EQ(ItemsOf<CBackgroundImageFrameItem>(Layout()).size(), 1u);
    const std::string path = SaveLayout(*this, SaveTarget::EditorDocument, "fullopen");
    ASSERT_FALSE(path.empty()) << AllMessages(*this);
    StartProgram();
    ForgetMessages();
    // The pictures' working copies go here: the volume under them is full.
    const std::string working = GetTempImageFolder(true);
    // The trailing separator is trimmed so the volume is mounted over the image folder itself.
    const std::string folder = working.substr(0, working.size() - 1);
    {
        // The volume lives only inside this block. It is unmounted before the layout is opened
        // again.
        const SmallVolume volume(folder);
        if (!volume.Mounted())
            GTEST_SKIP() << "this system does not let the test mount a volume";
        volume.Fill();
        EXPECT_FALSE(App().OpenDocumentFile(path));
    }
    ASSERT_EQ(Messages().size(), 1u) << AllMessages(*this);
    const std::optional<std::string> below = Below(*this, kTempFolderRefusedText);
    ASSERT_TRUE(below) << AllMessages(*this);
    // Only the start of the message is pinned exactly. The folder and the reason are looked for
    // anywhere in the rest of it.
    EXPECT_EQ(below->substr(0, path.size() + 1), path + "\n") << *below;
    EXPECT_NE(below->find(folder), std::string::npos) << *below;
    EXPECT_NE(below->find(SystemErrorText(ENOSPC)), std::string::npos) << *below;
    // With room again the layout opens with its picture.
    ForgetMessages();
    StartProgram(path);
    EXPECT_TRUE(Messages().empty()) << AllMessages(*this);
    EXPECT_EQ(Document().GetPathName(), path);
    EXPECT_EQ(ItemsOf<CBackgroundImageFrameItem>(Layout()).size(), 1u);
}

} // namespace
