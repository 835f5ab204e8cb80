// Drives a save through the save seam stopped after each of its steps in
// turn, as a crash stops it, and checks after every stop that the next open
// finds exactly the previous or exactly the new save and nothing the save
// left behind, and that a save right after the stop, with no open between,
// leaves nothing of either behind.
#pragma once

#include "App/support/FileKindsFakes.h"

#include "Core/SameEntry.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

using SavedContent = std::map<std::string, std::string>;

// Each entry's size and a hash of its bytes: a failure names what differs
// without printing pictures.
SavedContent Digest(const SavedContent& content);

struct InterruptedSave
{
    // A whole save of the previous layout, after which the document holds
    // the changed one again.
    std::function<void()> saveOld;
    // The save of the changed layout: 0 saved.
    std::function<int()> saveNew;
    // Opens the target in another document (which recovers a cut-off save):
    // true when it opened without a message.
    std::function<bool()> reopen;
    // What the target holds, by content.
    std::function<SavedContent()> content;
    // The entries beside the target (and in the temporary folder) that only
    // a save makes.
    std::function<std::vector<std::string>()> leftovers;
    // The step after which the new save counts: its journal's, or for a save
    // replaced in one rename, that rename's.
    std::function<bool(const TakenStep& step)> commits;
};

// A share of a save's stops: the `part`-th (counted from 0) of `parts` equal
// runs of them, so that the stops of a long save can be tests of their own
// that run side by side.
struct StopRange
{
    int part = 0;
    int parts = 1;
};

// The stops of a save of `steps` steps that fall into the range.
int StopsIn(const StopRange& range, int steps);
// Every part of a save cut into `parts`, and a part's name in a test's name
// ("2of6").
std::vector<StopRange> StopRanges(int parts);
std::string StopRangeName(const StopRange& range);

// Runs the save once through, then stopped after each number of steps of the
// range in turn (0, 1, 2 ... for the whole save); returns the number of steps
// the whole save takes. `afterStop` runs between each stop and the open that
// follows it (a card taken out and mounted again elsewhere, say).
int ExpectOldOrNewAfterEveryStop(SteppingFileSystem& files, const InterruptedSave& run,
                                 const std::function<void()>& afterStop = {}, const StopRange& range = {});

// The commit step of a save with a journal: the journal of `path` placed at
// its name (a save staged in the temporary folder on the way writes its own
// first).
std::function<bool(const TakenStep&)> WritesJournalOf(const std::string& path);

// The names directly in the folder that begin with a dot.
std::vector<std::string> HiddenNamesIn(const std::string& folder);

// What is at a path, through the system's own seam (IdentityOf in
// SaveFileSystem.h), for a journal a test writes by hand.
EntryIdentity IdentityOf(const std::string& path);
