// A save killed as a crash or a power cut kills it: a child process (this test
// program run again) saves a changed layout over its previous save and holds
// still right after a chosen file-system step until the test kills it with
// SIGKILL. The editor started afterwards opens exactly the previous or exactly
// the new layout, without a message and without anything of the save left.
#include "App/DocumentFileKinds.h"
#include "App/SaveFileSystem.h"
#include "App/ZAVEditorDoc.h"
#include "EndToEnd/support/Scenario.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kFolderVariable = "ZAV_KILLED_SAVE_FOLDER";
constexpr const char* kStepVariable = "ZAV_KILLED_SAVE_STEP";
// "usd" for a .usd layout; a .zvd layout otherwise.
constexpr const char* kKindVariable = "ZAV_KILLED_SAVE_KIND";
constexpr const char* kHeldMark = "held";

using KilledSaveTest = ProgramTest;

// The system's steps; after the n-th step of the chosen kind ("rename 2") it
// marks that it is holding and waits to be killed.
class HoldingFileSystem : public ISaveFileSystem
{
public:
    HoldingFileSystem(std::string kind, int count, std::string mark)
        : m_kind(std::move(kind)), m_count(count), m_mark(std::move(mark))
    {
    }
    int MakeFolder(const std::string& path) override
    {
        const int error = System().MakeFolder(path);
        After("make", error == 0);
        return error;
    }
    bool MarkFolder(int folder, const std::string& name) override
    {
        return After("mark", System().MarkFolder(folder, name));
    }
    bool RemoveAt(int folder, const std::string& name, bool isFolder) override
    {
        return After("delete", System().RemoveAt(folder, name, isFolder));
    }
    bool StatusAt(int folder, const std::string& name, struct stat& status) override
    {
        return System().StatusAt(folder, name, status);
    }
    bool SyncTree(const std::string& path) override { return After("sync-tree", System().SyncTree(path)); }
    bool WriteNew(const std::string& path, std::string_view bytes) override
    {
        return After("write", System().WriteNew(path, bytes));
    }
    int RenameNoReplace(const std::string& from, const std::string& to) override
    {
        // The journal's placing, apart from a made folder's move to its name.
        const int error = System().RenameNoReplace(from, to);
        After(to.ends_with(".journal") ? "place" : "name", error == 0);
        return error;
    }
    int Link(const std::string& from, const std::string& to) override
    {
        const int error = System().Link(from, to);
        After("link", error == 0);
        return error;
    }
    bool Status(const std::string& path, struct stat& status) override
    {
        return System().Status(path, status);
    }
    bool Rename(const std::string& from, const std::string& to) override
    {
        return After("rename", System().Rename(from, to));
    }
    bool SyncFolder(const std::string& folder) override { return After("sync", System().SyncFolder(folder)); }
    bool DeleteTree(const std::string& folder) override
    {
        return After("delete", System().DeleteTree(folder));
    }
    bool RemoveFile(const std::string& path) override { return After("remove", System().RemoveFile(path)); }

private:
    static ISaveFileSystem& System() { return SystemSaveFileSystem(); }
    bool After(const char* kind, bool result)
    {
        if (kind == m_kind && ++m_seen == m_count) {
            std::ofstream(m_mark) << kind;
            for (;;)
                ::pause();
        }
        return result;
    }
    std::string m_kind;
    int m_count;
    int m_seen = 0;
    std::string m_mark;
};

// The names in the folder that begin with a dot: only the program makes them there.
std::vector<std::string> HiddenNamesIn(const std::string& folder)
{
    std::vector<std::string> hidden;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("."))
            hidden.push_back(entry.path().filename().string());
    return hidden;
}

std::map<std::string, std::string> FilesBelow(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string& bytes = files[fs::relative(entry.path(), folder).string()];
        if (entry.is_directory()) {
            bytes = "/";
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// This program's child part, to save in `base` and hold at `step`.
QProcessEnvironment ChildEnvironment(const std::string& base, const char* step)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kFolderVariable, QString::fromStdString(base));
    environment.insert(kStepVariable, step);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    return environment;
}

// Starts the child part and kills it where it holds, as a crash would stop
// the save there; `ended` is how it ended.
void KillChildWhereItHolds(const std::string& base, const QProcessEnvironment& environment,
                           QProcess::ExitStatus& ended)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QString::fromStdString(fs::read_symlink("/proc/self/exe").string()),
                {"--gtest_filter=KilledSaveTest.ChildSavesAndHolds"});
    ASSERT_TRUE(child.waitForStarted());
    const bool held = QTest::qWaitFor(
        [&] { return fs::exists(base + "/" + kHeldMark) || child.state() == QProcess::NotRunning; }, 120000);
    ASSERT_TRUE(held && fs::exists(base + "/" + kHeldMark)) << "the child did not reach the step";
    ASSERT_EQ(::kill(static_cast<pid_t>(child.processId()), SIGKILL), 0);
    ASSERT_TRUE(child.waitForFinished());
    ended = child.exitStatus();
}

// The child's part, run only when the parent starts this program with the
// folder and the step: the previous save, a copy of it, the new save whole
// elsewhere, then the new save over the previous one, held at the step.
TEST_F(KilledSaveTest, ChildSavesAndHolds)
{
    const char* folder = std::getenv(kFolderVariable);
    const char* step = std::getenv(kStepVariable);
    if (!folder || !step)
        GTEST_SKIP() << "run by the killed-save test as its child";
    const std::string base = folder;
    const char* saved = std::getenv(kKindVariable);
    const bool usd = saved && std::string(saved) == "usd";
    const std::string name = usd ? "/page.usd" : "/page.zvd";
    const auto save = [&](DocumentFileKinds& kinds, const std::string& path) {
        return usd ? kinds.SaveUsdLayout(Document(), path, 0) : kinds.SaveZvdDocument(Document(), path);
    };
    StartProgram();
    NewPostcardLayout(*this);
    DrawLine(*this, 0.2, 0.2, 0.8, 0.2);
    DocumentFileKinds plain;
    ASSERT_EQ(save(plain, base + "/lay" + name), 0);
    fs::copy(base + "/lay", base + "/old", fs::copy_options::recursive);
    DrawLine(*this, 0.2, 0.6, 0.8, 0.6);
    ASSERT_EQ(save(plain, base + "/new" + name), 0);

    const std::string kind(step, std::strchr(step, ' '));
    HoldingFileSystem holding(kind, std::atoi(std::strchr(step, ' ') + 1), base + "/" + kHeldMark);
    DocumentFileKinds held(MakeFramePackageKit, holding);
    save(held, base + "/lay" + name);
    ADD_FAILURE() << "the save ran through without reaching " << step;
}

TEST_F(KilledSaveTest, ASaveKilledMidwayOpensAsThePreviousOrTheNewLayout)
{
    struct Case
    {
        const char* step;
        const char* what;
        const char* expected;
    } cases[] = {
        {"make 1", "the staging folder made, not yet marked", "old"},
        {"mark 1", "the staging folder marked under its making name", "old"},
        {"name 1", "the staging folder under its own name", "old"},
        {"sync-tree 1", "the new pictures staged", "old"},
        {"make 4", "the journal's scratch folder made", "old"},
        {"write 1", "the journal written in its scratch folder", "old"},
        {"place 1", "the journal placed", "new"},
        {"rename 1", "the previous picture folder set aside", "new"},
        {"rename 2", "the new picture folder in place", "new"},
        {"rename 3", "the previous script set aside", "new"},
        {"delete 2", "the journal's scratch folder emptied but for its mark", "new"},
        {"delete 5", "the previous picture folder half removed", "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string base =
            ScratchFolder() + "killed-" + std::string(c.step).replace(std::string(c.step).find(' '), 1, "-");
        fs::create_directories(base);
        const QProcessEnvironment environment = ChildEnvironment(base, c.step);
        QProcess::ExitStatus ended = QProcess::NormalExit;
        ASSERT_NO_FATAL_FAILURE(KillChildWhereItHolds(base, environment, ended));
        EXPECT_EQ(ended, QProcess::CrashExit);

        StartProgram();
        ASSERT_TRUE(Document().OnOpenDocument(base + "/lay/page.zvd"));
        EXPECT_TRUE(Messages().empty());
        EXPECT_EQ(FilesBelow(base + "/lay"), FilesBelow(base + "/" + c.expected));
        EXPECT_EQ(HiddenNamesIn(base + "/lay"), std::vector<std::string>{});
        FinishProgram();

        // Killed the same way, then saved again without an open between:
        // the save finishes what the killed one left and leaves nothing.
        fs::remove_all(base);
        fs::create_directories(base);
        ASSERT_NO_FATAL_FAILURE(KillChildWhereItHolds(base, environment, ended));
        StartProgram();
        NewPostcardLayout(*this);
        DrawLine(*this, 0.2, 0.4, 0.8, 0.4);
        ASSERT_EQ(DocumentFileKinds().SaveZvdDocument(Document(), base + "/lay/page.zvd"), 0);
        EXPECT_TRUE(Messages().empty());
        EXPECT_EQ(HiddenNamesIn(base + "/lay"), std::vector<std::string>{});
        FinishProgram();
    }
}

TEST_F(KilledSaveTest, AUsdSaveKilledWhileItMakesOrEmptiesItsFoldersLeavesNothingOfThem)
{
    // Between a folder's making and its mark, marked under its making name,
    // and in the middle of emptying the scratch and a set-aside folder.
    for (const char* step : {"make 1", "mark 1", "name 1", "make 4", "delete 2", "delete 5"}) {
        SCOPED_TRACE(step);
        const std::string base =
            ScratchFolder() + "killed-usd-" + std::string(step).replace(std::string(step).find(' '), 1, "-");
        fs::create_directories(base);
        QProcessEnvironment environment = ChildEnvironment(base, step);
        environment.insert(kKindVariable, "usd");
        QProcess::ExitStatus ended = QProcess::NormalExit;
        ASSERT_NO_FATAL_FAILURE(KillChildWhereItHolds(base, environment, ended));

        StartProgram();
        ASSERT_TRUE(Document().OnOpenDocument(base + "/lay/page.usd"));
        EXPECT_TRUE(Messages().empty());
        const auto files = FilesBelow(base + "/lay");
        EXPECT_TRUE(files == FilesBelow(base + "/old") || files == FilesBelow(base + "/new"));
        EXPECT_EQ(HiddenNamesIn(base + "/lay"), std::vector<std::string>{});
        FinishProgram();
    }
}

} // namespace
