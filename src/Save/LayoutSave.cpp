#include "Save/LayoutSave.h"

#include "Core/ErrorCheck.h"
#include "Core/Files.h"
#include "Core/Path.h"
#include "Platform/FileSystem.h"
#include "Platform/RegularFile.h"
#include "Platform/SaveNames.h"
#include "Platform/SystemRefusal.h"
#include "Save/HeldFolders.h"
#include "Save/SaveFolders.h"
#include "Save/SaveIdentity.h"
#include "Save/SaveJournal.h"
#include "Save/SaveLock.h"
#include "Save/SaveSession.h"
#include "Save/StagedSave.h"

#include <cerrno>
#include <memory>
#include <new>
#include <sys/stat.h>

namespace {

using OwnRule = std::function<bool(const std::string& path, const KnownEntry& now)>;

// Stops the save with what stopped its step; the save's end catches it.
void Require(SaveStop stop)
{
    if (stop.Stopped())
        throw stop;
}

// The layer's one conversion of a note into a stop. A writer of the layer
// above (an entry's write or complete, a hook) and the atomic writer say
// why they failed only by noting it (NoteSystemRefusal): taken here, once,
// where such a writer stopped the save; nothing where it said nothing.
SaveStop WriterStop()
{
    const SystemRefusal noted = TakeSystemRefusal();
    if (noted.Empty())
        return {};
    return SaveStop{SaveStop::Kind::Refused, noted.path, noted.error};
}

// In a save's handler: what stopped the save of `saved`, the layer's own
// stop, the int a writer or hook of the layer above threw (with that
// writer's note), or memory a step could not have, kept in the result;
// anything else goes on up. By then what the save began is undone.
void KeepWhatStopped(LayoutSaveResult& result, const std::string& saved)
{
    try {
        throw;
    } catch (const SaveStop& stop) {
        result.stop = stop;
    } catch (int code) {
        result.code = code;
        result.stop = WriterStop();
    } catch (const std::bad_alloc&) {
        result.stop = SaveStop::Refused(saved, ENOMEM);
    }
}

// Where a save through the path the user chose lands; a path that cannot
// be followed stops the save.
std::string Followed(const std::string& chosen)
{
    SaveStop why;
    std::string real = FollowChosenPath(chosen, &why);
    if (real.empty())
        throw why.Stopped() ? why : SaveStop::Refused(chosen, EIO);
    return real;
}

// The entry at `target` a save may replace: the layout's own as the document
// opened or last saved it there, else the one at the name now, as the save
// starts, which is when the user asked for it; no other entry that stands
// there later.
KnownEntry EntryToReplace(const LayoutEntryMap* known, HeldFolders& place, const std::string& target)
{
    if (known)
        if (const auto entry = known->find(target); entry != known->end())
            return entry->second;
    return KnownEntryIn(place, target);
}

SaveSession::Recovery RecoveryOf(const CutOffSave& cutOff, CutOffFindings& found)
{
    return [&cutOff, &found](HeldFolders& folders, SaveLock& lock, const std::string& path) {
        if (cutOff.targets.empty())
            return;
        std::vector<std::string> kept;
        const SaveRecovery outcome = FinishInterruptedSave(folders, lock, path, cutOff.targets, &kept);
        // A record that does not fit the disk is set aside and the next save
        // goes on: the user learns what stays, once.
        if (outcome == SaveRecovery::Ignored || outcome == SaveRecovery::Unfinished)
            found = std::move(kept);
    };
}

std::chrono::milliseconds LockWait(const LayoutSaveStart& start)
{
    return start.lockWait.value_or(kSaveLockWait);
}

// Runs the document's end of a save when the save leaves, whichever way.
class EndOfSave
{
public:
    explicit EndOfSave(const std::function<void()>& end) : m_end(end) {}
    ~EndOfSave()
    {
        if (m_end)
            m_end();
    }
    EndOfSave(const EndOfSave&) = delete;
    EndOfSave& operator=(const EndOfSave&) = delete;

private:
    const std::function<void()>& m_end;
};

// The user's entries of the previous folder at `target` (`known`, the
// layout's own), which the save carries into its new folder `staged`.
SaveStop UsersEntriesOf(HeldFolders& place, const std::string& target, const KnownEntry& known,
                        const std::string& staged, const OwnRule& isOwn, FolderEntries& entries)
{
    if (known.kind != EntryIdentity::Folder)
        return {};
    const UniqueFd previous = OpenKnownEntry(place, target, known);
    // Another folder there stops the swap, which names it.
    if (!previous.IsOpen())
        return {};
    const auto own = [&](const std::string& name, const KnownEntry& now) {
        if (!isOwn) {
            struct stat st;
            return place.Status(CombinePath(staged, name), st);
        }
        return isOwn(CombinePath(target, name), now);
    };
    return UsersEntriesToCarry(place, previous.Get(), target, staged, own, entries);
}

// The layout file and its companion folder: the folder's content, then the
// file, made under fresh names beside their targets and swapped in
// together, so a failure at any step leaves the previous save as it was.
LayoutSaveResult SaveWithCompanion(HeldFolders& place, const LayoutSave& save)
{
    LayoutSaveResult result;
    try {
        BoolCheck(save.entries.size() == 2 && save.entries[0].isFolder && !save.entries[1].isFolder, 0);
        const LayoutSaveEntry& folder = save.entries[0];
        const LayoutSaveEntry& file = save.entries[1];
        // A journal of the user's that stays at the name (one that could not
        // be applied) is in the way before anything is staged; another's
        // entry there is not (the save writes its journal beside it).
        const std::string journal = SaveJournalPath(save.savedPath);
        if (UsersJournalAt(place, journal))
            throw SaveStop::InTheWay(journal);
        if (save.check)
            save.check();

        // Each staging lies beside its own target, on its file system.
        const std::string folderTarget = Followed(folder.path);
        const std::string fileTarget = Followed(file.path);
        const KnownEntry knownFolder = EntryToReplace(save.known, place, folderTarget);
        const KnownEntry knownFile = EntryToReplace(save.known, place, fileTarget);

        StagingFolder staging(place);
        Require(staging.Make(folderTarget));
        std::optional<StagingFolder> fileStaging;
        StagingFolder* fileBeside = &staging;
        if (GetFolderFromPath(fileTarget) != GetFolderFromPath(folderTarget)) {
            fileStaging.emplace(place);
            Require(fileStaging->Make(fileTarget));
            fileBeside = &*fileStaging;
        }
        // The scratch lies inside the staging folder, on the target's file
        // system, so that placing a file made there is a rename.
        const std::string written = staging.WritePath();
        const std::string scratch =
            folder.scratch.empty() ? std::string() : CombinePath(written, folder.scratch);
        if (!scratch.empty())
            Require(MakeParentFolders(place.Seam(), SaveStep::MakeWork, scratch));
        BoolCheck(folder.write && folder.write(StagedWrite{written, staging.Path(), scratch, {}}), 0);
        if (!scratch.empty()) {
            Require(place.DeleteTree(SaveStep::RemoveWork, scratch));
            // Whatever stands at its name since stays, and stops the save.
            if (PathExists(scratch))
                throw SaveStop::Refused(scratch, ENOTEMPTY);
        }
        if (folder.complete)
            BoolCheck(folder.complete(StagedWrite{written, staging.Path(), {}, {}}), 0);
        std::string stagedFile;
        Require(fileBeside->SiblingFile(GetFileExtension(file.path), stagedFile));
        // Written through the handle of the folder the save opened, so that
        // a folder exchanged meanwhile never takes the file while the empty
        // one the save made is swapped in. What the file names relative to
        // itself goes through the same handle, where one folder holds both
        // (else both by their paths).
        std::string fileWritten = place.ThroughHandle(stagedFile);
        std::string named = file.names.empty() ? std::string() : place.ThroughHandle(file.names);
        if (GetFolderFromPath(fileWritten) != GetFolderFromPath(GetFolderFromPath(named))) {
            fileWritten = stagedFile;
            named = file.names;
        }
        BoolCheck(file.write && file.write(StagedWrite{fileWritten, stagedFile, {}, named}), 0);

        // The folder first and the file last, both recorded beside the
        // layout before either moves.
        const std::string stagedFolder = staging.Path();
        // What the save wrote is the layout's own from now on.
        std::vector<std::string> writtenNames;
        if (const auto names = place.List(stagedFolder))
            for (const FolderEntry& entry : *names)
                if (!IsSaveMarkName(entry.name))
                    writtenNames.push_back(entry.name);
        FolderEntries previousEntries;
        Require(
            UsersEntriesOf(place, folderTarget, knownFolder, stagedFolder, folder.isOwn, previousEntries));
        SaveSwap swap(place, journal);
        Require(swap.Add(stagedFolder, folderTarget, knownFolder, std::move(previousEntries)));
        Require(swap.Add(stagedFile, fileTarget, knownFile));
        swap.RemoveWhenDone(staging.Path());
        if (fileStaging)
            swap.RemoveWhenDone(fileStaging->Path());
        // The swap moves or removes the staging from here on.
        swap.Hold(staging.HandOver());
        if (fileStaging)
            swap.Hold(fileStaging->HandOver());
        Require(swap.Swap());
        result.placedIn = true;
        const SaveStop asideStays = swap.Finish();
        const auto placedFolder = swap.Placed(stagedFolder);
        const auto placedFile = swap.Placed(stagedFile);
        if (placedFolder && placedFile) {
            LayoutEntryMap placed{{fileTarget, *placedFile}, {folderTarget, *placedFolder}};
            for (const std::string& name : writtenNames)
                placed[CombinePath(folderTarget, name)] =
                    KnownEntryIn(place, CombinePath(folderTarget, name));
            result.placed = std::move(placed);
        }
        staging.SwapDone();
        if (fileStaging)
            fileStaging->SwapDone();
        // The new save is in place, but a copy of the previous one that stays
        // beside it must not pass for a clean save, nor one another user
        // moved on from its name since.
        Require(asideStays);
        result.saved = true;
    } catch (...) {
        KeepWhatStopped(result, save.savedPath);
    }
    return result;
}

// Adds the work folders' swaps; stopped at the first that cannot be added.
SaveStop AddWorkSwaps(SaveSwap& swap, const std::vector<std::pair<std::string, std::string>>& workSwaps)
{
    for (const auto& [staged, target] : workSwaps)
        if (SaveStop stop = swap.Add(staged, target); stop.Stopped())
            return stop;
    return {};
}

// One file made beside its target from what `prepare` left in the work
// folder; the work folders go in after it and are undone before it.
LayoutSaveResult SavePackage(ISaveFileSystem& files, const LayoutSave& save)
{
    LayoutSaveResult result;
    if (save.entries.size() != 1 || save.entries[0].isFolder || save.workFolder.empty())
        return result;
    const LayoutSaveEntry& package = save.entries[0];
    // Made afresh: each of its steps is one of the save's.
    const std::string& work = save.workFolder;
    HeldFolders workPlace(files, GetFolderFromPath(work));
    workPlace.DeleteTree(SaveStep::RemoveWork, work);
    try {
        Require(MakeParentFolders(files, SaveStep::MakeWork, work));
        const std::string target = Followed(package.path);
        HeldFolders place(files, GetFolderFromPath(SaveJournalPath(save.savedPath)));
        const KnownEntry previous = EntryToReplace(save.known, place, target);
        if (save.prepare)
            save.prepare();

        // Made beside the target, it takes the target's place only when
        // complete, so the previous one stays until then.
        StagingFolder staging(place);
        Require(staging.Make(target));
        const std::string name = GetFileNameFromPath(package.path, true);
        const std::string staged = CombinePath(staging.Path(), name);
        // Made through the staging folder's handle, moved by its name.
        BoolCheck(package.write &&
                      package.write(StagedWrite{CombinePath(staging.WritePath(), name), staged, {}, {}}),
                  0);

        SaveSwap swap(place, SaveJournalPath(save.savedPath));
        SaveSwap workSwap(place, std::string());
        Require(swap.Add(staged, target, previous));
        Require(AddWorkSwaps(workSwap, save.workSwaps));
        swap.RemoveWhenDone(staging.Path());
        // The swap removes the staging from here on.
        swap.Hold(staging.HandOver());
        Require(swap.Swap());
        Require(workSwap.Swap());
        result.placedIn = true;
        // The file's last look comes after the last change of the save.
        result.stop = workSwap.Finish();
        result.stop.Keep(swap.Finish());
        if (const auto placed = swap.Placed(staged))
            result.placed = LayoutEntryMap{{target, *placed}};
        staging.SwapDone();
        result.saved = !result.stop.Stopped();
        return result;
    } catch (...) {
        KeepWhatStopped(result, save.savedPath);
    }
    workPlace.DeleteTree(SaveStep::RemoveWork, work);
    return result;
}

// The set's entry at the path as the save took it when it started, which is
// of the kind given or was not there yet: anything else (the user's folder at
// a member's name, say) is never the set's, and stops the save, as does a
// path the save did not start with (a link changed since).
KnownEntry KnownOfKind(const LayoutEntryMap& taken, const std::string& path, EntryIdentity::Kind kind)
{
    const auto known = taken.find(path);
    if (known == taken.end() || (known->second.kind != EntryIdentity::None && known->second.kind != kind))
        throw SaveStop::InTheWay(path);
    return known->second;
}

// Through the atomic writer, so that a full or pulled card fails the copy
// without leaving a part of the file.
bool CopyWholeFile(const std::string& from, const std::string& to)
{
    return CopyRegularFile(from, to, CopyTarget::Staged);
}

std::string InFolder(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : CombinePath(folder, name);
}

// The set's entries at its destination, taken as the save starts (before the
// set is written): what another user puts at their names from here on is
// never taken for the set's.
LayoutEntryMap TakeEntriesToReplace(ISaveFileSystem& files, const LayoutSave& save)
{
    HeldFolders place(files, GetFolderFromPath(SaveJournalPath(save.savedPath)));
    BoolCheck(!save.entries.empty(), 0);
    LayoutEntryMap taken;
    for (const LayoutSaveEntry& entry : save.entries) {
        const std::string target = Followed(entry.path);
        taken[target] = EntryToReplace(save.known, place, target);
    }
    return taken;
}

// A camera set: everything is copied under staging names first, so a card
// that fills up or is pulled out meanwhile costs only the staging; then the
// folders first and the index last go into place, so that no index names
// files that are not there yet.
LayoutSaveResult SaveCameraSet(ISaveFileSystem& files, const LayoutSave& save)
{
    LayoutSaveResult result;
    try {
        const LayoutEntryMap taken = TakeEntriesToReplace(files, save);
        if (save.prepare)
            save.prepare();

        const std::string destination = GetFolderFromPath(save.savedPath);
        // Every step from here on acts in the folders opened now.
        HeldFolders place(files, GetFolderFromPath(SaveJournalPath(save.savedPath)));
        // The set's own entries as the save took them: the swap sets aside
        // only these, and stops where anything else has taken one of their
        // names since.
        struct SetEntry
        {
            const LayoutSaveEntry* entry;
            std::string name;
            std::string real;
            KnownEntry known;
            std::string staged;
        };
        std::vector<SetEntry> folders;
        std::vector<SetEntry> setFiles;
        for (const LayoutSaveEntry& entry : save.entries) {
            const std::string name = GetFileNameFromPath(entry.path, true);
            const std::string real = Followed(entry.isFolder ? entry.path : InFolder(destination, name));
            const KnownEntry known =
                KnownOfKind(taken, real, entry.isFolder ? EntryIdentity::Folder : EntryIdentity::File);
            (entry.isFolder ? folders : setFiles).push_back(SetEntry{&entry, name, real, known, {}});
        }

        // A folder reached through a link is staged beside its target, on
        // its own file system.
        StagingFolder staging(place);
        Require(staging.Make(save.savedPath));
        std::vector<std::unique_ptr<StagingFolder>> folderStagings;
        for (SetEntry& folder : folders) {
            StagingFolder* beside = &staging;
            if (GetFolderFromPath(folder.real) != GetFolderFromPath(folder.entry->path)) {
                beside = folderStagings.emplace_back(std::make_unique<StagingFolder>(place)).get();
                Require(beside->Make(folder.real));
            }
            // Named by its path in the journal, and written through the
            // staging folder's handle.
            folder.staged = CombinePath(beside->Path(), folder.name);
            const std::string written = CombinePath(beside->WritePath(), folder.name);
            if (SystemRefusal refused; !CreateFolderPath(written, refused))
                throw SaveStop::Refused(refused.path.empty() ? written : refused.path, refused.error);
            // Marked as the save's own, so that on a card mounted again the
            // new folder is told from the previous one.
            if (MarkSaveFolder(files, written).empty())
                throw SaveStop::Refused(written, EIO);
            BoolCheck(folder.entry->write && folder.entry->write(StagedWrite{written, folder.staged, {}, {}}),
                      0);
        }
        for (SetEntry& file : setFiles) {
            file.staged = CombinePath(staging.Path(), file.name);
            BoolCheck(file.entry->write &&
                          file.entry->write(
                              StagedWrite{CombinePath(staging.WritePath(), file.name), file.staged, {}, {}}),
                      0);
        }

        // All recorded beside the index first, so that a card pulled or a
        // crash mid-way is completed or undone when the set is next opened or
        // registered. An entry reached through a symbolic link is replaced
        // from a copy staged beside its target, on its own file system.
        std::vector<std::unique_ptr<StagingFolder>> besideLinks;
        SaveSwap swap(place, SaveJournalPath(save.savedPath));
        // Each staged entry by its target, for what the save placed.
        std::map<std::string, std::string> stagedFor;
        for (const SetEntry& folder : folders) {
            // Files and folders of the user's in the previous folder stay:
            // the set's own alone go with it.
            FolderEntries previous;
            Require(UsersEntriesOf(place, folder.real, folder.known, folder.staged, folder.entry->isOwn,
                                   previous));
            Require(swap.Add(folder.staged, folder.real, folder.known, std::move(previous)));
            stagedFor[folder.real] = folder.staged;
        }
        for (const SetEntry& file : setFiles) {
            std::string staged = file.staged;
            if (file.real != InFolder(destination, file.name)) {
                auto& beside = besideLinks.emplace_back(std::make_unique<StagingFolder>(place));
                Require(beside->Make(file.real));
                const std::string realName = GetFileNameFromPath(file.real, true);
                BoolCheck(CopyWholeFile(CombinePath(staging.WritePath(), file.name),
                                        CombinePath(beside->WritePath(), realName)),
                          0);
                swap.RemoveWhenDone(beside->Path());
                staged = CombinePath(beside->Path(), realName);
            }
            Require(swap.Add(staged, file.real, file.known));
            stagedFor[file.real] = staged;
        }
        swap.RemoveWhenDone(staging.Path());
        for (const auto& folderStaging : folderStagings)
            swap.RemoveWhenDone(folderStaging->Path());
        // The swap moves or removes every staging from here on.
        swap.Hold(staging.HandOver());
        for (const auto& folderStaging : folderStagings)
            swap.Hold(folderStaging->HandOver());
        for (const auto& beside : besideLinks)
            swap.Hold(beside->HandOver());
        Require(swap.Swap());
        result.placedIn = true;
        const SaveStop asideStays = swap.Finish();
        LayoutEntryMap placed;
        for (const auto& [target, staged] : stagedFor)
            if (const auto entry = swap.Placed(staged))
                placed[target] = *entry;
        if (placed.size() == stagedFor.size())
            result.placed = std::move(placed);
        staging.SwapDone();
        for (const auto& folderStaging : folderStagings)
            folderStaging->SwapDone();
        for (const auto& beside : besideLinks)
            beside->SwapDone();
        // The set is in place, but a copy of the previous one that stays
        // beside it must not pass for a clean save.
        Require(asideStays);
        result.saved = true;
    } catch (...) {
        KeepWhatStopped(result, save.savedPath);
    }
    return result;
}

} // namespace

LayoutSaveResult SaveLayout(ISaveFileSystem& files, const LayoutSave& save)
{
    LayoutSaveResult result;
    CutOffFindings found;
    {
        // The recovery and the save act in the folders opened now, under the
        // lock of the layout's saves.
        SaveSession session(files, save.savedPath);
        if (SaveStop stop = session.BeginSave(LockWait(save.start), RecoveryOf(save.start.recovery, found));
            stop.Stopped()) {
            result.stop = std::move(stop);
        } else {
            const EndOfSave end(save.end);
            switch (save.kind) {
            case LayoutSaveKind::WithCompanion:
                result = SaveWithCompanion(session.Folders(), save);
                break;
            case LayoutSaveKind::Package:
                result = SavePackage(files, save);
                break;
            case LayoutSaveKind::CameraSet:
                result = SaveCameraSet(files, save);
                break;
            }
        }
    }
    result.cutOff = std::move(found);
    return result;
}

CutOffFindings RecoverLayoutBeforeOpen(ISaveFileSystem& files, const std::string& path,
                                       const LayoutSaveStart& start)
{
    CutOffFindings found;
    {
        SaveSession session(files, path);
        session.RecoverBeforeOpen(LockWait(start), RecoveryOf(start.recovery, found));
    }
    return found;
}

bool RemoveWorkFolder(ISaveFileSystem& files, const std::string& folder)
{
    HeldFolders place(files, GetFolderFromPath(NormalPath(folder)));
    return !place.DeleteTree(SaveStep::RemoveWork, folder).Stopped();
}

std::vector<KnownEntry> KnownEntriesIn(ISaveFileSystem& files, const std::string& folder,
                                       const std::vector<std::string>& paths)
{
    HeldFolders place(files, folder);
    std::vector<KnownEntry> known;
    for (const std::string& path : paths)
        known.push_back(KnownEntryIn(place, path));
    return known;
}

std::optional<LayoutEntryMap> OpenedLayoutEntries(ISaveFileSystem& files, const std::string& folder,
                                                  const std::vector<std::string>& paths)
{
    HeldFolders place(files, folder);
    LayoutEntryMap known;
    for (const std::string& path : paths) {
        const std::string real = FollowSymbolicLinks(path);
        if (real.empty())
            return std::nullopt;
        known[real] = KnownEntryIn(place, real);
    }
    return known;
}
