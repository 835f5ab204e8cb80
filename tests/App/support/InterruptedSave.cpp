#include "App/support/InterruptedSave.h"

#include "App/SaveJournal.h"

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

int ExpectOldOrNewAfterEveryStop(FailingSaveFileSystem& files, const InterruptedSave& run,
                                 const std::function<void()>& afterStop)
{
    const auto content = [&run] { return Digest(run.content()); };
    run.saveOld();
    const SavedContent previous = content();
    EXPECT_FALSE(previous.empty());
    std::vector<std::pair<int, SavedContent>> reopened;
    int commitStep = -1;
    SavedContent saved;
    constexpr int kMostSteps = 400;
    for (int stop = 0; stop < kMostSteps; ++stop) {
        SCOPED_TRACE(stop);
        if (stop > 0) {
            // The next save after a crash leaves nothing of it behind.
            run.saveOld();
            EXPECT_EQ(content(), previous);
            EXPECT_EQ(run.leftovers(), std::vector<std::string>{});
        }
        files.StopAfter(stop);
        bool stopped = false;
        int result = -1;
        try {
            result = run.saveNew();
        } catch (const SimulatedCrash&) {
            stopped = true;
        }
        const std::vector<std::string> steps = files.Steps();
        files.StopAfter(-1);
        if (!stopped) {
            EXPECT_EQ(result, 0);
            saved = content();
            const auto commit = std::find_if(steps.begin(), steps.end(), run.commits);
            EXPECT_NE(commit, steps.end());
            commitStep = static_cast<int>(commit - steps.begin());
            break;
        }
        if (afterStop)
            afterStop();
        EXPECT_TRUE(run.reopen()) << "after " << (stop ? steps[stop - 1] : "nothing");
        reopened.emplace_back(stop, content());
        EXPECT_EQ(run.leftovers(), std::vector<std::string>{})
            << "after " << (stop ? steps[stop - 1] : "nothing");
    }
    // And the save right after a cut, with no open between: it finishes the
    // cut-off save itself and leaves nothing of either behind.
    const int stops = static_cast<int>(reopened.size());
    for (int stop = 1; stop < stops; ++stop) {
        SCOPED_TRACE(testing::Message() << "saved again right after stop " << stop);
        run.saveOld();
        files.StopAfter(stop);
        try {
            run.saveNew();
        } catch (const SimulatedCrash&) {
        }
        files.StopAfter(-1);
        if (afterStop)
            afterStop();
        run.saveOld();
        EXPECT_EQ(content(), previous);
        EXPECT_EQ(run.leftovers(), std::vector<std::string>{});
    }
    EXPECT_GE(commitStep, 0) << "the save never ran through";
    EXPECT_NE(saved, previous);
    for (const auto& [stop, content] : reopened) {
        // Before the commit step the previous save, from it on the new one.
        SCOPED_TRACE(stop);
        EXPECT_EQ(content, stop <= commitStep ? previous : saved);
    }
    return static_cast<int>(reopened.size());
}

std::function<bool(const std::string&)> WritesJournalOf(const std::string& path)
{
    // Placed by a move that refuses to replace or by a link, or where the
    // volume has neither, written at its name.
    const std::string journal = SaveJournalPath(path);
    return [journal](const std::string& taken) {
        return taken == "write " + journal || ((taken.starts_with("place ") || taken.starts_with("link ")) &&
                                               taken.ends_with(" " + journal));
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
