// A swap entered into a state with one of that state's facts broken is
// stopped by the state's own check on entry, before anything moves: what
// the seam did not let the swap learn is caught there, not at a later step.
#include "App/support/FileKindsFakes.h"
#include "Save/support/SteppingFileSystem.h"

#include "Core/ProgramLog.h"
#include "Save/HeldFolders.h"
#include "Save/SaveIdentity.h"
#include "Save/SaveJournal.h"
#include "Save/StagedSave.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

#ifndef NDEBUG
TEST(SwapStateFactsTest, AStateEnteredWithOneOfItsFactsBrokenIsCaughtOnEntry)
{
    // Each case refuses, through the seam, the look that lets the swap know
    // one of its parts by what it is: the swap goes on without knowing it,
    // and preparing the swap finds the fact broken.
    enum class Unknown { StagedFile, Staging };
    const struct
    {
        const char* what;
        Unknown unknown;
        const char* fact;
    } cases[] = {
        {"the staged file", Unknown::StagedFile, "is not known by what it is before the swap"},
        {"the staging folder to remove", Unknown::Staging, "is not known by what it is before the swap"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir work;
        ASSERT_TRUE(work.isValid());
        GetProgramLog().SetFolder(work.path().toStdString());
        const std::string folder = work.path().toStdString() + "/lay";
        const std::string target = folder + "/page.usd";
        fs::create_directories(folder);
        std::ofstream(target) << "previous";
        {
            SteppingFileSystem files;
            std::string refused;
            files.Refuse([&](const TakenStep& step) {
                return step.kind == SaveStep::Look && !refused.empty() && step.path == refused;
            });
            HeldFolders place(files, folder);
            StagingFolder staging(place);
            ASSERT_FALSE(staging.Make(target).Stopped());
            std::string staged;
            ASSERT_FALSE(staging.SiblingFile(".usd", staged).Stopped());
            std::ofstream(staged) << "new";
            SaveSwap swap(place, SaveJournalPath(target));
            const KnownEntry previous = KnownEntryIn(place, target);
            refused = c.unknown == Unknown::StagedFile ? staged : std::string();
            ASSERT_FALSE(swap.Add(staged, target, previous).Stopped());
            refused = c.unknown == Unknown::Staging ? staging.Path() : std::string();
            swap.RemoveWhenDone(staging.Path());
            refused.clear();
            ASSERT_GT(files.Refusals(), 0) << "the swap looked at no such part";
            swap.Hold(staging.HandOver());

            EXPECT_TRUE(swap.Swap().Stopped());
            // Undone as a failed step of the preparing would be.
            EXPECT_EQ(swap.CurrentState(), SaveSwap::State::Undone);
            EXPECT_NE(swap.Reason().find(c.fact), std::string::npos) << swap.Reason();
            // Caught before the journal or any move.
            EXPECT_TRUE(files.PathsOf(SaveStep::WriteJournal).empty());
            EXPECT_TRUE(files.PathsOf(SaveStep::SetAside).empty());
            EXPECT_TRUE(files.PathsOf(SaveStep::SwapIn).empty());
            EXPECT_EQ(ReadFileBytes(target), "previous");
            // What the swap still knew of its staging goes (the folder by the
            // handle it was made with); a file it could not know stays for the
            // sweep.
            EXPECT_FALSE(fs::exists(staging.Path()));
            EXPECT_EQ(fs::exists(staged), c.unknown == Unknown::StagedFile);
        }
        GetProgramLog().SetFolder(std::string());
    }
}
#endif

} // namespace
