// The one entry of the save layer a document calls per save of a layout, and
// the one it calls before an open. The document says which entries the
// layout has and writes what goes into them; the lock of the layout's saves,
// the recovery of a save a crash cut off, the staging beside each target,
// the swap and its clearing all happen here, in the folders the save opened.
#pragma once

#include "Core/SameEntry.h"
#include "Save/SaveFileSystem.h"
#include "Save/SaveStop.h"
#include "Save/SaveTargets.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The layout's own entries by the path each resolves to, as a document keeps
// them from one open or save of the layout to the next.
using LayoutEntryMap = std::map<std::string, KnownEntry>;

// The recovery of a save of the layout that a crash cut off.
struct CutOffSave
{
    // Every entry a save of the layout replaces; none: nothing is recovered.
    std::vector<std::string> targets;
};

// What the recovery before a save or an open found for the user to learn,
// once: the record of a cut-off save did not fit what is on the disk and was
// set aside, or could not be finished; what stays of that save (the record
// and what it names on the disk). Nothing when it found nothing to tell.
// Returned, to be told once the lock is given back: nothing waits on the
// user under it.
using CutOffFindings = std::optional<std::vector<std::string>>;

// How a save or an open of the layout begins: it waits this long for
// another editor's save of it (nothing: the layer's own wait), then
// recovers.
struct LayoutSaveStart
{
    std::optional<std::chrono::milliseconds> lockWait;
    CutOffSave recovery;
};

// Where a writer fills its staged entry.
struct StagedWrite
{
    // Through the handle of the folder the save made: a name another user
    // exchanged meanwhile never leads the writer into another folder.
    std::string path;
    // The staged entry by the name the save's journal gives it.
    std::string staged;
    // A folder's scratch folder inside it (LayoutSaveEntry::scratch).
    std::string scratch;
    // A file's LayoutSaveEntry::names, in the form the file may name it by
    // relative to `path`.
    std::string named;
};

// One entry of the layout that a save puts in place of its target.
struct LayoutSaveEntry
{
    // As the layout names it. Through a symbolic link the user or root owns,
    // the link's target is replaced and the link stays.
    std::string path;
    bool isFolder = false;
    // Fills the staged entry: false, or an int thrown, stops the save.
    std::function<bool(const StagedWrite&)> write;
    // A folder's: a scratch folder of this name is made inside it for
    // `write`, and taken away before `complete` runs.
    std::string scratch;
    std::function<bool(const StagedWrite&)> complete;
    // A file's: a path in a folder beside it that the file names relative to
    // itself (a script its thumbnail).
    std::string names;
    // A folder's: which entries of the previous folder at the target (by
    // their path there, as they are now) are the layout's own and go with
    // it; the others, the user's, are carried into the new folder. None:
    // those the save writes anew.
    std::function<bool(const std::string& path, const KnownEntry& now)> isOwn;
};

// How the entries of each kind of layout are staged.
enum class LayoutSaveKind {
    // The companion folder, then the layout file: the folder is staged as a
    // folder of the save's beside its target, the file beside the folder
    // (or beside its own target). A journal of the user's at the journal's
    // name stops the save before `check`.
    WithCompanion,
    // One file, staged in a folder of the save's beside its target, after
    // `prepare` wrote what it is made from into `workFolder`.
    Package,
    // A camera set: its image folder, its members, then its index. Each is
    // staged in one folder of the save's beside the index (an entry a link
    // leads elsewhere beside its own target) once `prepare` wrote the set;
    // the targets are followed again then, and one that now resolves
    // elsewhere, or to an entry of the other kind, stops the save.
    CameraSet,
};

struct LayoutSave
{
    LayoutSaveKind kind = LayoutSaveKind::WithCompanion;
    // The layout's file (a camera set's index): its lock and journal lie
    // beside it.
    std::string savedPath;
    LayoutSaveStart start;
    // The layout's own entries as the document opened or last saved the
    // layout at this path; null when it did neither. Only these are set
    // aside; where it knows none at a target, the entry there as the save
    // starts.
    const LayoutEntryMap* known = nullptr;
    // Under the lock, before any target is looked at: the document's checks.
    // An int thrown stops the save.
    std::function<void()> check;
    // A work folder of the program's own, made afresh under the lock and
    // taken away again when the save fails before its swap.
    std::string workFolder;
    // Once the entries to replace are known, before anything is staged: the
    // document makes what the writers copy from. An int thrown stops the save.
    std::function<void()> prepare;
    std::vector<LayoutSaveEntry> entries;
    // Work folders of the program's own (staged, target) that go into place
    // with the save, whatever stands at their targets: no other user reaches
    // them, and every open builds them anew, so no journal records them.
    std::vector<std::pair<std::string, std::string>> workSwaps;
    // Runs when a save that took its lock ends, whichever way, before the
    // lock is given back: the document's own temporary files go then. Must
    // not throw.
    std::function<void()> end;
};

struct LayoutSaveResult
{
    // Everything in place, and nothing of the previous save left beside it.
    bool saved = false;
    // The int a hook or writer stopped the save with; 0 for the layer's own
    // stops.
    int code = 0;
    // What stopped the save, for the document's message: the layer's own
    // stop, or the reason a writer of the layer above gave; none when it
    // was saved, or when a writer that stopped it said nothing.
    SaveStop stop;
    // The new entries went into place, whether or not the previous ones
    // could be cleared away after: the document follows them from now on.
    bool placedIn = false;
    // The entries the save placed (a companion folder's content too), by
    // their targets; empty unless it placed them all.
    LayoutEntryMap placed;
    // What the recovery under the save's lock found.
    CutOffFindings cutOff;
};

// Saves the layout as `save` describes, through `files`.
LayoutSaveResult SaveLayout(ISaveFileSystem& files, const LayoutSave& save);

// Before the layout at `path` is opened: waits for another editor's save of
// it, then completes or undoes a save of it a crash cut off; what it found
// for the user, to be told now that its lock is given back.
CutOffFindings RecoverLayoutBeforeOpen(ISaveFileSystem& files, const std::string& path,
                                       const LayoutSaveStart& start);

// Takes the program's own work folder away with all in it; true when it is
// gone.
bool RemoveWorkFolder(ISaveFileSystem& files, const std::string& folder);

// The entries at `paths` as a document records them (KnownEntry), looked at
// through the folder `folder`, opened once.
std::vector<KnownEntry> KnownEntriesIn(ISaveFileSystem& files, const std::string& folder,
                                       const std::vector<std::string>& paths);
// The same of the layout's own entries as an open finds them, by the path
// each resolves to; nothing when one cannot be followed.
std::optional<LayoutEntryMap> OpenedLayoutEntries(ISaveFileSystem& files, const std::string& folder,
                                                  const std::vector<std::string>& paths);
