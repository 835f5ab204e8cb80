// A package saved or opened where the disk takes no more bytes: the message
// names the folder that refused and the system's reason, and an open that
// could not unpack into the temporary folder does not blame the file.
#include "App/MainMenu.h"
#include "App/ZAVEditorDoc.h"
#include "Core/TempFolders.h"
#include "EndToEnd/support/RecordedMessages.h"
#include "EndToEnd/support/RefusingDisk.h"
#include "EndToEnd/support/SavedFiles.h"
#include "EndToEnd/support/Scenario.h"
#include "Layout/LineItem.h"
#include "Platform/SystemRefusal.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/mount.h>
#include <utility>

namespace {

namespace fs = std::filesystem;

constexpr int kSaveFailedText = 23;
constexpr int kTempFolderRefusedText = 291;

using FullVolumeReasonsTest = ProgramTest;

// A small volume of its own for the documents folder, filled up while the
// temporary folder keeps its room: the package's own write is what fails.
class SmallVolume
{
public:
    explicit SmallVolume(std::string folder) : m_folder(std::move(folder))
    {
        m_mounted = ::mount("tmpfs", m_folder.c_str(), "tmpfs", 0, "size=4m") == 0;
    }
    ~SmallVolume()
    {
        if (m_mounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    SmallVolume(const SmallVolume&) = delete;
    SmallVolume& operator=(const SmallVolume&) = delete;
    bool Mounted() const { return m_mounted; }
    // Writes a file until the volume takes no more.
    void Fill() const
    {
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
    const SmallVolume volume(DocumentsFolder().substr(0, DocumentsFolder().size() - 1));
    if (!volume.Mounted())
        GTEST_SKIP() << "this system does not let the test mount a volume";
    StartProgram();
    NewPostcardLayout(*this);
    DrawLine(*this, 0.2, 0.3, 0.8, 0.3);
    SetLayoutInformation(*this, QStringLiteral("Title"), QStringLiteral("Kim"), QStringLiteral("note"));
    const std::string path = SaveLayout(*this, SaveTarget::PackagedFrame, "full");
    ASSERT_FALSE(path.empty());
    DrawLine(*this, 0.3, 0.7, 0.7, 0.8);
    const std::string folder = fs::path(path).parent_path().string();
    volume.Fill();
    ForgetMessages();
    Choose(ID_FILE_SAVE);
    ASSERT_EQ(Messages().size(), 1u) << AllMessages(*this);
    EXPECT_EQ(Below(*this, kSaveFailedText), path + "\n" + folder + ": " + SystemErrorText(ENOSPC))
        << AllMessages(*this);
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
        const FullDisk full;
        EXPECT_FALSE(App().OpenDocumentFile(path));
    }
    ASSERT_EQ(Messages().size(), 1u) << AllMessages(*this);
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

} // namespace
