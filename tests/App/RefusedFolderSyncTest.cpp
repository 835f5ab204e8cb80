// A sync the system refuses (of a folder's moves, or of what was staged), at
// each sync of a save of every kind, a first save and one replacing the
// previous (with a file of the user's in its folder, where the kind has one):
// the save fails, the message says so with the file and the reason, and the
// previous save (or nothing) stays. Only the clear-up's syncs,
// once the swap into place is durable, may be refused without a message.
#include "App/support/FileKindsFakes.h"
#include "App/support/InterruptedSave.h"
#include "App/support/SaveKinds.h"

#include "App/ZAVEditorDoc.h"
#include "Platform/SystemRefusal.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kSaveFailedText = 23;

// Whether the steps taken reach the clear-up after the swap: what the save
// set aside or staged going, marks taken off, the journal removed, after the
// last move into place. The swap was made durable before the clear-up began.
// The journal's own scratch folder loses its mark long before the moves:
// that is no clear-up.
bool ClearingUp(const std::vector<TakenStep>& steps)
{
    const auto lastMoveIn = std::find_if(steps.rbegin(), steps.rend(),
                                         [](const TakenStep& step) { return step.kind == SaveStep::SwapIn; });
    if (lastMoveIn == steps.rend())
        return false;
    return std::any_of(steps.rbegin(), lastMoveIn, [](const TakenStep& step) {
        return step.kind == SaveStep::RemoveAfterSwap || step.kind == SaveStep::RemoveJournal ||
               step.kind == SaveStep::Unmark || step.kind == SaveStep::UnmarkPrevious;
    });
}

// A document with its page, saved once first when the case replaces a save,
// the page changed since.
struct Arranged
{
    // `usersFile`: the user put a file into the previous save's own folder,
    // which the save carries into the folder that takes its place.
    Arranged(const DocumentSaveKind& kind, bool replacing, bool usersFile)
    {
        path = f.Work() + kind.file;
        folder = path.substr(0, path.rfind('/'));
        if (kind.camera)
            EXPECT_TRUE(f.Doc().NewDSCLayout(0));
        else
            f.MakePhotoPage();
        if (replacing) {
            EXPECT_TRUE(f.Doc().OnSaveDocument(path)) << MessagesText(f.base.recorder.messages);
            if (usersFile) {
                const fs::path own = fs::path(path).replace_extension();
                EXPECT_TRUE(fs::is_directory(own)) << own;
                std::ofstream(own / "mine.txt") << "the user's";
            }
            if (kind.camera)
                EXPECT_TRUE(f.Doc().NewDSCLayout(1));
            else
                ChangeThePhoto(f, 0xff0000);
        }
        f.files.Refuse([this](const TakenStep& step) {
            const std::string_view call = step.call;
            if (refuseAt == 0 || (call != "SyncFolderAt" && call != "SyncTreeAt") || ++syncs != refuseAt)
                return false;
            refused = std::string(step.Name()) + " " + step.path;
            refusedInClearUp = ClearingUp(f.files.Steps());
            return true;
        });
        f.base.recorder.messages.clear();
        before = Digest(ReadTree(folder));
    }

    RealKindsFixture f;
    std::string path;
    std::string folder;
    // What the folder holds before the save.
    SavedContent before;
    // The sync (counted from 1 among the save's syncs) the system refuses; 0 none.
    int refuseAt = 0;
    int syncs = 0;
    std::string refused;
    bool refusedInClearUp = false;
};

class RefusedFolderSyncTest : public ::testing::TestWithParam<int>
{
};

TEST_P(RefusedFolderSyncTest, ASaveWhoseFolderSyncIsRefusedFailsWithItsReasonAndLeavesThePreviousSave)
{
    const DocumentSaveKind& kind = kDocumentSaveKinds[GetParam()];
    struct Start
    {
        const char* what;
        bool replacing;
        bool usersFile;
    };
    const bool ownFolder = !kind.camera && fs::path(kind.file).extension() != ".fdp";
    for (const Start& start :
         {Start{"a first save", false, false}, Start{"replacing a save", true, false},
          Start{"replacing a save whose folder holds a file of the user's", true, true}}) {
        if (start.usersFile && !ownFolder)
            continue;
        SCOPED_TRACE(start.what);
        const bool replacing = start.replacing;
        auto arranged = std::make_unique<Arranged>(kind, replacing, start.usersFile);
        int silent = 0;
        int refusedSyncs = 0;
        for (int n = 1;; ++n) {
            SCOPED_TRACE(testing::Message() << "sync " << n);
            Arranged& a = *arranged;
            const int refusals = a.f.files.Refusals();
            a.f.files.Reset();
            a.refuseAt = n;
            a.syncs = 0;
            a.refused.clear();
            const bool saved = a.f.Doc().OnSaveDocument(a.path);
            a.refuseAt = 0;
            if (a.f.files.Refusals() == refusals) {
                // Fewer syncs than n: the save went through untouched.
                EXPECT_TRUE(saved) << MessagesText(a.f.base.recorder.messages);
                break;
            }
            ++refusedSyncs;
            if (saved) {
                // Only a sync of the clear-up: the new entries are in place
                // and durable, and what a crash could bring back is the
                // save's own (its set-aside entries, marked, or its journal),
                // which the next open or save takes away.
                EXPECT_TRUE(a.refusedInClearUp) << a.refused << " refused, and the save reported done";
                ++silent;
                // What the save put in place is the next round's previous
                // save: start again from the arranged state.
                arranged.reset();
                arranged = std::make_unique<Arranged>(kind, replacing, start.usersFile);
                continue;
            }
            ASSERT_EQ(a.f.base.MessageIds(), std::vector<int>{kSaveFailedText})
                << a.refused << ": " << MessagesText(a.f.base.recorder.messages);
            const QString text = a.f.base.recorder.messages.front().text;
            EXPECT_TRUE(text.contains(QString::fromStdString(a.path)))
                << a.refused << ": " << text.toStdString();
            EXPECT_TRUE(text.contains(QString::fromStdString(SystemErrorText(EIO))))
                << a.refused << ": " << text.toStdString();
            EXPECT_EQ(Digest(ReadTree(a.folder)), a.before) << a.refused;
            a.f.base.recorder.messages.clear();
        }
        EXPECT_GT(refusedSyncs, silent) << "no refused sync failed the save";
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, RefusedFolderSyncTest,
                         ::testing::Range(0, static_cast<int>(std::size(kDocumentSaveKinds))),
                         [](const auto& info) { return std::string(kDocumentSaveKinds[info.param].name); });

} // namespace
