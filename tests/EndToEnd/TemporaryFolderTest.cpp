// The editor's own temporary folder where another user got to its name
// first, or where the system's temporary folder takes nothing: the editor
// starts and works in a private folder, or says why it cannot and ends with
// a failure; it never ends quietly as if another editor ran. Where the
// session gives the user a runtime folder of their own, the editor works
// there and a second start finds it there.
#include "App/MainFrame.h"
#include "App/SingleInstance.h"
#include "App/ZAVEditorDoc.h"
#include "Core/support/ScopedEnv.h"
#include "Core/support/ScopedTmpDir.h"
#include "EndToEnd/support/RefusingDisk.h"
#include "EndToEnd/support/SavedFiles.h"
#include "EndToEnd/support/Scenario.h"
#include "Platform/SystemRefusal.h"

#include <QDir>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 65534;
constexpr int kNoTempFolderText = 290;

std::string FixedName()
{
    return QDir::tempPath().toStdString() + "/zaveditor-" + std::to_string(::geteuid());
}

// The folders of this user that stand beside the fixed name.
std::vector<std::string> PrivateFolders()
{
    std::vector<std::string> found;
    const std::string prefix = "zaveditor-" + std::to_string(::geteuid()) + "-";
    for (const auto& entry : fs::directory_iterator(QDir::tempPath().toStdString())) {
        struct stat st;
        if (entry.path().filename().string().rfind(prefix, 0) == 0 &&
            ::lstat(entry.path().c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid())
            found.push_back(entry.path().string());
    }
    return found;
}

class TemporaryFolderTest : public ProgramTest
{
protected:
    // With the layout at `path` open, the installed program started again
    // finds this one where it keeps its folder and hands its file over, and
    // neither says anything.
    void ASecondStartHandsItsFileOver(const std::string& path)
    {
        const std::string other = SavedLinesLayout(*this, "other", 2);
        StartProgram(path);
        EXPECT_TRUE(OpenedLinesLayout(*this, path, 1));
        HandOver(other, [&] { return OpenedLinesLayout(*this, other, 2); });
        FinishProgram();
        EXPECT_TRUE(Messages().empty()) << Messages().front().text.toStdString();
    }
};

TEST_F(TemporaryFolderTest, AnotherUsersFolderAtTheNameLeavesTheEditorWorkingInAPrivateFolder)
{
    const std::string fixed = FixedName();
    ASSERT_EQ(::mkdir(fixed.c_str(), 0777), 0);
    ::chmod(fixed.c_str(), 0777);
    if (::chown(fixed.c_str(), kOtherUser, kOtherUser) != 0)
        GTEST_SKIP() << "only the superuser may give a folder to another user";

    const std::string path = StartAndSaveALine(*this, "page");
    ASSERT_FALSE(path.empty()) << "the editor did not start or save";
    ASSERT_EQ(PrivateFolders().size(), 1u);
    const std::string own = PrivateFolders().front();
    struct stat st;
    ASSERT_EQ(::stat(own.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A second start of the program finds this one in the private folder.
    ASecondStartHandsItsFileOver(path);
    ASSERT_EQ(::lstat(fixed.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kOtherUser);
    EXPECT_EQ(st.st_mode & 07777, 0777u);
    EXPECT_TRUE(fs::is_empty(fixed)) << "the editor wrote into another user's folder";
}

TEST_F(TemporaryFolderTest, ARuntimeFolderOfTheUsersOwnHoldsTheEditorsFolderWhereASecondStartFindsIt)
{
    const std::string runtime = ScratchFolder() + "run";
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    const ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime);
    const std::string own = runtime + "/zaveditor";

    const std::string path = StartAndSaveALine(*this, "page");
    ASSERT_FALSE(path.empty()) << "the editor did not start or save";
    struct stat st;
    ASSERT_EQ(::lstat(own.c_str(), &st), 0) << "no folder in the runtime folder";
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_TRUE(fs::exists(own + "/instance.lock"));

    ASecondStartHandsItsFileOver(path);
    EXPECT_FALSE(fs::exists(FixedName())) << "the temporary folder was used beside the runtime folder";
    EXPECT_TRUE(PrivateFolders().empty());
}

// Not a ProgramTest, whose start must succeed: the program as main wires it,
// in folders of its own, with a temporary folder that takes nothing.
TEST(TemporaryFolderStartTest, AReadOnlyTemporaryFolderIsSaidWithItsReasonAndTheStartFails)
{
    EnsureApp();
    AppFolders folders;
    const std::string tmp = folders.Root().toStdString() + "/tmp";
    ASSERT_TRUE(fs::create_directory(tmp));
    const ReadOnlyFolder readOnly(tmp);
    if (!readOnly.Made())
        GTEST_SKIP() << "no folder can be made read-only here";
    const ScopedTmpDir tmpDir(tmp);
    MessageRecorder recorder;
    AppEnvironment environment = folders.Environment();
    environment.instanceFolder = DefaultInstanceFolder();
    EditorProgram program(std::move(environment));
    EXPECT_FALSE(program.Start(std::nullopt));
    EXPECT_NE(program.Finish(), 0) << "a start that cannot run ended as a success";
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].text,
              ShippedCaption(kNoTempFolderText) + QStringLiteral("\n\n") +
                  QString::fromStdString(tmp + "\n" + SystemErrorText(readOnly.Error())));
    EXPECT_EQ(recorder.messages[0].type, MB_ICONSTOP);
    EXPECT_TRUE(fs::is_empty(tmp));
}

} // namespace
