#include "App/support/InterruptedSave.h"

#include "Save/SaveFileSystem.h"
#include "Save/SaveIdentity.h"
#include "Save/SaveJournal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

SavedContent Digest(const SavedContent& content)
{
    SavedContent digest;
    for (const auto& [name, bytes] : content)
        digest[name] =
            std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
    return digest;
}

namespace {

int FirstStopOf(const StopRange& range, int steps)
{
    return steps * range.part / range.parts;
}

} // namespace

int StopsIn(const StopRange& range, int steps)
{
    return FirstStopOf(StopRange{range.part + 1, range.parts}, steps) - FirstStopOf(range, steps);
}

std::vector<StopRange> StopRanges(int parts)
{
    std::vector<StopRange> ranges;
    for (int part = 0; part < parts; ++part)
        ranges.push_back(StopRange{part, parts});
    return ranges;
}

std::string StopRangeName(const StopRange& range)
{
    return std::to_string(range.part + 1) + "of" + std::to_string(range.parts);
}

int ExpectOldOrNewAfterEveryStop(SteppingFileSystem& files, const InterruptedSave& run,
                                 const std::function<void()>& afterStop, const StopRange& range)
{
    const auto content = [&run] { return Digest(run.content()); };
    run.saveOld();
    const SavedContent previous = content();
    EXPECT_FALSE(previous.empty());
    // The whole save first: its steps, the one after which it counts and
    // what it leaves, which every stop of the range is held against.
    files.StopAfterChanges(-1);
    EXPECT_EQ(run.saveNew(), 0);
    const std::vector<TakenStep> allSteps = files.Changes();
    const SavedContent saved = content();
    const auto commit = std::find_if(allSteps.begin(), allSteps.end(), run.commits);
    EXPECT_NE(commit, allSteps.end()) << "the save never took its commit step";
    const int commitStep = static_cast<int>(commit - allSteps.begin());
    EXPECT_NE(saved, previous);
    const int steps = static_cast<int>(allSteps.size());
    const int first = FirstStopOf(range, steps);
    const int end = first + StopsIn(range, steps);
    for (int stop = first; stop < end; ++stop) {
        SCOPED_TRACE(stop);
        // The next save after a crash leaves nothing of it behind.
        run.saveOld();
        EXPECT_EQ(content(), previous);
        EXPECT_EQ(run.leftovers(), std::vector<std::string>{});
        files.StopAfterChanges(stop);
        const int code = run.saveNew();
        const bool stopped = files.Crashed();
        const std::vector<TakenStep> taken = files.Changes();
        files.StopAfterChanges(-1);
        EXPECT_TRUE(stopped) << "the save ran through after " << stop << " of its " << steps << " steps";
        EXPECT_NE(code, 0) << "a save cut off after " << stop << " steps told of no failure";
        if (afterStop)
            afterStop();
        const std::string after =
            stop == 0 ? "nothing"
                      : (stop <= static_cast<int>(taken.size()) ? taken[stop - 1].Text() : "the end");
        EXPECT_TRUE(run.reopen()) << "after " << after;
        // Before the commit step the previous save, from it on the new one.
        EXPECT_EQ(content(), stop <= commitStep ? previous : saved) << "after " << after;
        EXPECT_EQ(run.leftovers(), std::vector<std::string>{}) << "after " << after;
    }
    // The save after the range's last stop.
    run.saveOld();
    EXPECT_EQ(content(), previous);
    EXPECT_EQ(run.leftovers(), std::vector<std::string>{});
    // And the save right after a cut, with no open between: it finishes the
    // cut-off save itself and leaves nothing of either behind.
    for (int stop = std::max(first, 1); stop < end; ++stop) {
        SCOPED_TRACE(testing::Message() << "saved again right after stop " << stop);
        files.StopAfterChanges(stop);
        EXPECT_NE(run.saveNew(), 0);
        EXPECT_TRUE(files.Crashed());
        files.StopAfterChanges(-1);
        if (afterStop)
            afterStop();
        run.saveOld();
        EXPECT_EQ(content(), previous);
        EXPECT_EQ(run.leftovers(), std::vector<std::string>{});
    }
    return steps;
}

std::function<bool(const TakenStep&)> WritesJournalOf(const std::string& path)
{
    // Placed by a move that refuses to replace or by a link, or where the
    // volume has neither, written at its name.
    const std::string journal = SaveJournalPath(path);
    return [journal](const TakenStep& taken) {
        return (taken.kind == SaveStep::WriteJournal && taken.path == journal) ||
               (taken.kind == SaveStep::PlaceJournal && taken.to == journal);
    };
}

std::vector<std::string> HiddenNamesIn(const std::string& folder)
{
    std::vector<std::string> hidden;
    for (const std::string& name : NamesIn(folder))
        if (!name.empty() && name[0] == '.')
            hidden.push_back(name);
    return hidden;
}

EntryIdentity IdentityOf(const std::string& path)
{
    return IdentityOf(SystemSaveFileSystem(), path, {});
}
