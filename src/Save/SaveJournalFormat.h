// The journal of a save that puts several staged entries in place: what it
// records, and its text on the disk with the seal that tells a whole journal
// from one whose writing was cut off. The format is told once, where it is
// written (FormatSaveJournal).
#pragma once

#include "Core/SameEntry.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An entry inside the previous folder at a target: one of the user's, which
// the layout does not name and which goes on in the folder at the target
// whichever way the save ends; or one the layout names, which goes with the
// previous folder only while it is the entry recorded.
struct SaveCarriedEntry
{
    // A plain name inside the folder.
    std::string name;
    EntryIdentity identity;
};

// One staged file or folder that takes the place of its target. The previous
// target, if there was one, waits under `aside` until the save is complete.
struct SaveSwapEntry
{
    std::string staged;
    std::string target;
    // Empty when there was nothing at the target.
    std::string aside;
    // What the save made, and what was at the target before (None: nothing).
    EntryIdentity stagedIdentity;
    EntryIdentity previousIdentity;
    // The token of the set-aside folder's mark.
    std::string asideToken;
    // The user's entries in the previous folder, and the layout's own
    // there; whatever else is there when it goes is the user's too.
    std::vector<SaveCarriedEntry> carried;
    std::vector<SaveCarriedEntry> replaced;
};

// Staging of the save, removed once everything is in place or back, while it
// is still the entry the save made.
struct SaveStagingEntry
{
    std::string path;
    EntryIdentity identity;
};

struct SaveJournal
{
    // In the order they are moved into place.
    std::vector<SaveSwapEntry> swaps;
    // Removed when done (SaveSwap::RemoveWhenDone).
    std::vector<SaveStagingEntry> staging;
};

// The most bytes a journal holds; a longer file is none.
constexpr std::size_t kMostSaveJournalBytes = 1 << 20;

// The journal's text; the paths are written relative to `folder`, the
// journal's own folder.
std::string FormatSaveJournal(const SaveJournal& journal, const std::string& folder);
// Nothing for a text that is not a whole, sealed journal of this format; the
// paths come back resolved against `folder`. Journals of the format before
// are not applied: their identities held device and inode numbers alone.
std::optional<SaveJournal> ParseSaveJournal(std::string_view text, const std::string& folder);
// A whole journal whose seal this user's editor keyed (the user's secret,
// Platform/SaveSecret.h): where the volume keeps no owners, the only proof
// that the journal is this user's, not one another user forged from what
// anyone can see.
bool IsSealedByThisUser(std::string_view text);
// A journal whose writing was cut off: empty, or the start of one of this
// format that is not whole. No step of a save was taken after it.
bool IsCutOffJournal(std::string_view text);

// A name a journal may carry: a plain name inside a folder, no mark's.
bool IsCarriedName(const std::string& name);
