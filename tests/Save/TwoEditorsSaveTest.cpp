// Two editors, one layout: while the first editor's save is stopped after
// each of its changes, a second editor opens the same layout and saves it.
// The second waits a moment and then says that another editor is saving it;
// the first reports success exactly when its layout is in place; the layout
// is the previous or the new one; and the next save leaves nothing of either.
#include "App/support/ActiveDocumentShell.h"
#include "App/support/FileKindsFakes.h"
#include "App/support/InterruptedSave.h"
#include "App/support/SaveKinds.h"
#include "App/support/TwoLayouts.h"

#include "Core/LocalizeScript.h"
#include "Core/Path.h"
#include "Layout/LineItem.h"
#include "Platform/SaveNames.h"
#include "Platform/SystemRefusal.h"

#include <gtest/gtest.h>

#include <QString>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The message a save gets while another editor saves the same layout.
constexpr int kAnotherEditorSavesText = 3430;

namespace fs = std::filesystem;

// The lock file of the saves of `path`.
std::string LockPathOf(const std::string& path)
{
    return CombinePath(GetFolderFromPath(path), SaveLockName(path));
}

bool Says(const RealKindsFixture& f, int textId)
{
    std::string text;
    if (!CLocalizeScript(f.base.host.localizeIniPath).GetCaption(textId, text))
        return false;
    for (const RecordedMessage& message : f.base.recorder.messages)
        if (message.text.startsWith(QString::fromStdString(text)))
            return true;
    return false;
}

// The second editor's open and save run inside a step of the first's, on
// the same thread: what the first noted for its own message stays its own.
void AsAnotherEditor(const std::function<void()>& act)
{
    const SystemRefusal refusal = TakeSystemRefusal();
    act();
    TakeSystemRefusal();
    if (refusal.error != 0)
        NoteSystemRefusal(refusal.path, refusal.error);
}

// The second editor works in a temporary folder of its own while it lives,
// as a second program does.
class OwnTemporaryFolder
{
public:
    explicit OwnTemporaryFolder(RealKindsFixture& editor)
    {
        if (const char* saved = std::getenv("TMPDIR"))
            m_saved = saved;
        const std::string folder = editor.Work() + "/tmp";
        fs::create_directories(folder);
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~OwnTemporaryFolder()
    {
        if (m_saved)
            ::setenv("TMPDIR", m_saved->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    OwnTemporaryFolder(const OwnTemporaryFolder&) = delete;
    OwnTemporaryFolder& operator=(const OwnTemporaryFolder&) = delete;

private:
    std::optional<std::string> m_saved;
};

// The layout kinds, one to each test so that they run side by side.
enum class Kind { Zvd, Usd, Package, CameraSet };
constexpr Kind kKinds[] = {Kind::Zvd, Kind::Usd, Kind::Package, Kind::CameraSet};

const char* KindName(Kind kind)
{
    switch (kind) {
    case Kind::Zvd:
        return "zvd";
    case Kind::Usd:
        return "usd";
    case Kind::Package:
        return "fdp";
    case Kind::CameraSet:
        return "camera_set";
    }
    return "";
}

void AddLine(RealKindsFixture& f)
{
    auto line = std::make_unique<CLineItem>();
    line->SetWidth(8);
    line->SetColor(RGB(200, 20, 20));
    line->SetRect(RECT{100, 300, 900, 300});
    ASSERT_TRUE(f.Layout().AddItem(0, std::move(line)));
}

// A kind and the part of its save's steps that one test stops at.
struct EditorsCase
{
    Kind kind;
    StopRange range;
};

std::vector<EditorsCase> EditorsCases()
{
    std::vector<EditorsCase> cases;
    // A camera set's save takes three times the steps of the others.
    for (const Kind kind : kKinds)
        for (const StopRange& range : StopRanges(kind == Kind::CameraSet ? 6 : 2))
            cases.push_back({kind, range});
    return cases;
}

class TwoEditorsSaveTest : public ::testing::TestWithParam<EditorsCase>
{
};

TEST_P(TwoEditorsSaveTest,
       ASecondEditorSavingDuringAnySaveStepWaitsAndSaysSoWhileTheFirstSaveCountsWhenInPlace)
{
    const Kind kind = GetParam().kind;
    const bool camera = kind == Kind::CameraSet;
    RealKindsFixture f;
    RealKindsFixture second;
    second.kinds.SetSaveLockWait(std::chrono::milliseconds(30));
    const FixedClock clock(f);
    // The camera set's document acts through the shell of the editor at work.
    std::optional<ActiveDocumentShell> shell;
    shell.emplace(f.Doc(), f.base.host.localizeIniPath);
    std::optional<TwoLayouts> layouts;
    if (!camera)
        layouts.emplace(f);
    const std::string folder = f.Work() + (camera ? "/card/VLUDL" : "/lay");
    fs::create_directories(folder);
    const std::string path =
        folder + "/" + (camera ? std::string("ABCDEF_0.usm") : "page." + std::string(KindName(kind)));
    const auto save = [&] {
        switch (kind) {
        case Kind::Zvd:
            return f.Doc().SaveZvdDocument(path);
        case Kind::Usd:
            return f.Doc().SaveUsdLayout(path, 0);
        case Kind::Package:
            return f.Doc().SaveFdpLayout(path);
        case Kind::CameraSet:
            return f.Doc().SaveUsmLayout(path);
        }
        return 1;
    };
    // The document made the new layout, knowing nothing of what is at the path.
    const auto makeNew = [&] {
        if (camera)
            ASSERT_TRUE(f.Doc().NewDSCLayout(1));
        else
            ASSERT_TRUE(f.Doc().OnOpenDocument(layouts->newSource));
    };
    // The previous layout saved, and the document made the new one.
    const auto saveOld = [&] {
        if (camera) {
            ASSERT_TRUE(f.Doc().NewDSCLayout(0));
            AddLine(f);
        } else {
            ASSERT_TRUE(f.Doc().OnOpenDocument(layouts->oldSource));
        }
        ASSERT_EQ(save(), 0);
        makeNew();
    };
    const auto content = [&] { return Digest(ReadTree(folder)); };

    saveOld();
    const SavedContent previous = content();
    // The previous layout as saved, copied back before each round: the
    // rounds then take one save each.
    const std::string kept = f.Work() + "/kept";
    fs::copy(folder, kept, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const auto putBackOld = [&] {
        fs::remove_all(folder);
        fs::copy(kept, folder, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        makeNew();
    };
    f.files.Reset();
    ASSERT_EQ(save(), 0);
    const SavedContent saved = content();
    const int changes = static_cast<int>(f.files.Changes().size());
    ASSERT_NE(saved, previous);
    ASSERT_GT(changes, 10);

    // The second editor steps in after change n, n from 1 to one past the
    // last, in parts.
    const StopRange& range = GetParam().range;
    const int first = (changes + 1) * range.part / range.parts + 1;
    for (int n = first; n < first + StopsIn(range, changes + 1); ++n) {
        putBackOld();
        ASSERT_EQ(content(), previous);
        f.files.Reset();
        bool secondSaved = false;
        bool secondToldBusy = false;
        // After its last step the first save no longer holds the layout.
        bool firstHeld = true;
        std::string at;
        // The step after which the second editor steps in: a change, or
        // after the last one the first save giving up the layout's lock.
        const auto when = [n, changes, lock = LockPathOf(path)](const TakenStep& step) {
            return n <= changes ? step.change == n : step.kind == SaveStep::Unlock && step.path == lock;
        };
        f.files.After(when, [&](const TakenStep& step) {
            at = step.Text();
            firstHeld = !(step.kind == SaveStep::Unlock && step.path == LockPathOf(path));
            AsAnotherEditor([&] {
                const OwnTemporaryFolder own(second);
                shell.reset();
                {
                    const ActiveDocumentShell secondShell(second.Doc(), second.base.host.localizeIniPath);
                    second.base.recorder.messages.clear();
                    second.Doc().OnOpenDocument(path);
                    second.base.recorder.messages.clear();
                    secondSaved = second.Doc().OnSaveDocument(path);
                    secondToldBusy = Says(second, kAnotherEditorSavesText);
                }
                shell.emplace(f.Doc(), f.base.host.localizeIniPath);
            });
        });
        const bool firstSaved = save() == 0;
        f.files.Reset();
        SCOPED_TRACE(testing::Message() << "the second editor saved after step " << n << ": " << at);
        EXPECT_EQ(secondSaved, !firstHeld);
        EXPECT_EQ(secondToldBusy, firstHeld) << MessagesText(second.base.recorder.messages);
        const SavedContent now = content();
        EXPECT_TRUE(now == previous || now == saved);
        EXPECT_EQ(firstSaved, now == saved);
        // Both saves ran to their end: nothing of either is left.
        EXPECT_EQ(HiddenNamesIn(folder), std::vector<std::string>{});
    }
    // Nor after the next save.
    saveOld();
    EXPECT_EQ(content(), previous);
    EXPECT_EQ(HiddenNamesIn(folder), std::vector<std::string>{});
}

// What stands at the lock's name when a save begins: a lock of another
// user's editor that is saving, which is said as such; anything of the
// user's that is not a lock, which the save does not take and names; another
// user's entry, beside which the save takes a lock of its own and saves; and
// the lock file a crash left, which the save takes and removes.
TEST(SaveLockNameTest, WhatStandsAtTheLocksNameIsTakenOnlyWhenItIsTheUsersOwnLock)
{
    constexpr uid_t kNobody = 65534;
    const bool root = ::geteuid() == 0;
    enum class Expect { Saved, SavedBeside, AnotherSaves, NameTaken };
    struct Case
    {
        const char* what;
        bool needsRoot;
        std::function<void(const std::string& lock, UniqueFd& held)> put;
        Expect expect;
    };
    const auto emptyFile = [](const std::string& lock) {
        std::ofstream(lock).flush();
        ::chmod(lock.c_str(), 0644);
    };
    const auto lockWhole = [](const std::string& lock, UniqueFd& held) {
        held = UniqueFd(::open(lock.c_str(), O_RDWR | O_CLOEXEC));
        struct flock whole = {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        ASSERT_EQ(::fcntl(held.Get(), F_OFD_SETLK, &whole), 0);
    };
    const Case cases[] = {
        {"the lock file a crash left", false, [&](const std::string& lock, UniqueFd&) { emptyFile(lock); },
         Expect::Saved},
        {"a file of the user's with content", false,
         [](const std::string& lock, UniqueFd&) { std::ofstream(lock) << "mine"; }, Expect::NameTaken},
        {"a link of the user's", false,
         [](const std::string& lock, UniqueFd&) { fs::create_symlink("page.zvd", lock); }, Expect::NameTaken},
        {"a folder", false, [](const std::string& lock, UniqueFd&) { fs::create_directory(lock); },
         Expect::NameTaken},
        {"another user's lock, held by their save", true,
         [&](const std::string& lock, UniqueFd& held) {
             emptyFile(lock);
             lockWhole(lock, held);
             ASSERT_EQ(::chown(lock.c_str(), kNobody, kNobody), 0);
         },
         Expect::AnotherSaves},
        {"another user's lock, no longer held", true,
         [&](const std::string& lock, UniqueFd&) {
             emptyFile(lock);
             ASSERT_EQ(::chown(lock.c_str(), kNobody, kNobody), 0);
         },
         Expect::SavedBeside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && !root)
            continue;
        RealKindsFixture f;
        f.kinds.SetSaveLockWait(std::chrono::milliseconds(30));
        f.MakePhotoPage();
        // Shared with other users, as a group's folder is.
        const std::string folder = f.Work() + "/shared";
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::all);
        const std::string path = folder + "/page.zvd";
        ASSERT_EQ(f.Doc().SaveZvdDocument(path), 0);
        const SavedContent previous = Digest(ReadTree(folder));
        const std::string lock = LockPathOf(path);
        UniqueFd held;
        c.put(lock, held);
        const std::string atLock = fs::is_symlink(lock)     ? "link"
                                   : fs::is_directory(lock) ? "folder"
                                                            : ReadFileBytes(lock);
        f.base.recorder.messages.clear();
        const bool saved = f.Doc().OnSaveDocument(path);
        EXPECT_EQ(saved, c.expect == Expect::Saved || c.expect == Expect::SavedBeside)
            << MessagesText(f.base.recorder.messages);
        if (c.expect == Expect::Saved) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(lock)));
            EXPECT_EQ(HiddenNamesIn(folder), std::vector<std::string>{});
            continue;
        }
        if (c.expect == Expect::SavedBeside) {
            EXPECT_EQ(ReadFileBytes(lock), atLock);
            EXPECT_EQ(HiddenNamesIn(folder), std::vector<std::string>{GetFileNameFromPath(lock, true)});
            continue;
        }
        EXPECT_EQ(Says(f, kAnotherEditorSavesText), c.expect == Expect::AnotherSaves)
            << MessagesText(f.base.recorder.messages);
        if (c.expect == Expect::NameTaken) {
            bool named = false;
            for (const RecordedMessage& message : f.base.recorder.messages)
                named = named || message.text.contains(QString::fromStdString(lock));
            EXPECT_TRUE(named) << MessagesText(f.base.recorder.messages);
        }
        // Nothing changed: the layout, and what stands at the lock's name.
        SavedContent now = Digest(ReadTree(folder));
        now.erase(GetFileNameFromPath(lock, true));
        EXPECT_EQ(now, previous);
        EXPECT_EQ(fs::is_symlink(lock)     ? "link"
                  : fs::is_directory(lock) ? "folder"
                                           : ReadFileBytes(lock),
                  atLock);
    }
    if (!root)
        GTEST_SKIP() << "another user's lock: only the superuser may give a file another owner";
}

INSTANTIATE_TEST_SUITE_P(Kinds, TwoEditorsSaveTest, ::testing::ValuesIn(EditorsCases()),
                         [](const auto& info) {
                             return std::string(KindName(info.param.kind)) + "_" +
                                    StopRangeName(info.param.range);
                         });

} // namespace
