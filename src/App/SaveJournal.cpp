#include "App/SaveJournal.h"

#include "App/SaveFileSystem.h"
#include "App/StagedSave.h"
#include "Core/Files.h"
#include "Core/Path.h"
#include "Core/ProgramLog.h"
#include "Platform/FileSystem.h"
#include "Platform/FolderHandles.h"
#include "Platform/SameInode.h"
#include "Platform/SystemRefusal.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>

namespace {

constexpr std::string_view kHeader = "ZAV save journal 3";
constexpr std::string_view kEnd = "end\t";
constexpr std::string_view kSwap = "swap\t";
constexpr std::string_view kLeftover = "leftover\t";
constexpr std::size_t kMostJournalBytes = 1 << 20;

std::string Escape(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

std::optional<std::string> Unescape(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size())
            return std::nullopt;
        if (text[i] == '\\')
            out += '\\';
        else if (text[i] == 'n')
            out += '\n';
        else if (text[i] == 't')
            out += '\t';
        else
            return std::nullopt;
    }
    return out;
}

std::optional<std::vector<std::string>> SplitFields(std::string_view line)
{
    std::vector<std::string> fields;
    for (;;) {
        const std::size_t tab = line.find('\t');
        auto field = Unescape(line.substr(0, tab));
        if (!field)
            return std::nullopt;
        fields.push_back(std::move(*field));
        if (tab == std::string_view::npos)
            return fields;
        line.remove_prefix(tab + 1);
    }
}

bool IsStagingName(std::string_view name, std::string_view target)
{
    return IsSaveFolderName(name, target, SaveFolderKind::Staging);
}

bool IsAsideName(std::string_view name, std::string_view target)
{
    return IsSaveFolderName(name, target, SaveFolderKind::Aside);
}

// Absolute, without ".." parts (a journal names nothing else once resolved),
// in its normal form, so that a doubled or trailing slash still compares equal.
std::optional<std::string> PlainAbsolute(const std::string& path)
{
    if (path.empty() || path[0] != '/')
        return std::nullopt;
    for (const auto& part : std::filesystem::path(path))
        if (part == "..")
            return std::nullopt;
    std::string normal = NormalPath(path);
    if (normal == "/")
        return std::nullopt;
    return normal;
}

// A path of the journal as written: relative to the journal's folder.
std::optional<std::string> Relative(const std::string& path, const std::string& folder)
{
    const std::string relative = std::filesystem::path(path)
                                     .lexically_normal()
                                     .lexically_relative(std::filesystem::path(folder))
                                     .string();
    if (relative.empty() || relative == ".")
        return std::nullopt;
    return relative;
}

// A path read from a journal, resolved against its folder; nothing for an
// absolute one or one that leaves the root.
std::optional<std::string> Resolve(const std::string& relative, const std::string& folder)
{
    if (relative.empty() || relative[0] == '/')
        return std::nullopt;
    const std::filesystem::path base(folder);
    std::filesystem::path joined = base;
    for (const auto& part : std::filesystem::path(relative)) {
        if (part == "..") {
            if (!joined.has_relative_path())
                return std::nullopt;
            joined = joined.parent_path();
        } else if (part != "." && !part.empty()) {
            joined /= part;
        }
    }
    // A journal names entries in or beside its folder, never the folder itself.
    if (joined.lexically_normal() == base.lexically_normal())
        return std::nullopt;
    return PlainAbsolute(joined.string());
}

std::string FormatIdentity(const EntryIdentity& id)
{
    if (id.kind == EntryIdentity::None)
        return "-";
    std::string text(1, static_cast<char>(id.kind));
    for (const std::uint64_t n : {id.device, id.inode, id.size, static_cast<std::uint64_t>(id.modifiedNs)})
        text.append(":").append(std::to_string(n));
    if (!id.token.empty())
        text.append(":").append(id.token);
    return text;
}

// What the end line vouches for everything before it with: its length in
// bytes, a tab, and its SHA-256 in lower-case hex (see FormatSaveJournal).
std::string Seal(std::string_view body)
{
    return std::to_string(body.size()) + "\t" +
           QCryptographicHash::hash(QByteArrayView(body.data(), static_cast<qsizetype>(body.size())),
                                    QCryptographicHash::Sha256)
               .toHex()
               .toStdString();
}

std::optional<std::uint64_t> ParseNumber(std::string_view text)
{
    if (text.empty() || text.size() > 20)
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<EntryIdentity> ParseIdentity(std::string_view text)
{
    if (text == "-")
        return EntryIdentity{};
    if (text.size() < 2 || text[1] != ':')
        return std::nullopt;
    EntryIdentity id;
    // The kind is written as its own letter (FormatIdentity); only a real
    // entry's letter reads back.
    id.kind = static_cast<EntryIdentity::Kind>(text[0]);
    if (id.kind != EntryIdentity::File && id.kind != EntryIdentity::Folder &&
        id.kind != EntryIdentity::Link && id.kind != EntryIdentity::Other)
        return std::nullopt;
    std::uint64_t numbers[4];
    text.remove_prefix(2);
    for (int i = 0; i < 4; ++i) {
        const std::size_t colon = text.find(':');
        if (i < 3 && colon == std::string_view::npos)
            return std::nullopt;
        const auto n = ParseNumber(text.substr(0, colon));
        if (!n)
            return std::nullopt;
        numbers[i] = *n;
        text.remove_prefix(colon == std::string_view::npos ? text.size() : colon + 1);
        if (i == 3 && colon != std::string_view::npos) {
            // A folder the save made carries its mark's token.
            if (id.kind != EntryIdentity::Folder || !IsRecordedTokenText(text))
                return std::nullopt;
            id.token = std::string(text);
        }
    }
    id.device = numbers[0];
    id.inode = numbers[1];
    id.size = numbers[2];
    id.modifiedNs = static_cast<std::int64_t>(numbers[3]);
    return id;
}

// The targets by folder: the names a save may replace there.
using TargetNames = std::map<std::string, std::set<std::string>>;

TargetNames NamesByFolder(const std::vector<std::string>& targets)
{
    TargetNames names;
    for (const std::string& target : targets) {
        for (const std::string& path : {target, FollowSymbolicLinks(target)}) {
            if (const auto plain = PlainAbsolute(path))
                names[GetFolderFromPath(*plain)].insert(GetFileNameFromPath(*plain, true));
        }
    }
    return names;
}

bool IsOwnedIn(const TargetNames& names, const std::string& folder, std::string_view name, bool aside)
{
    const auto it = names.find(folder);
    if (it == names.end())
        return false;
    return std::any_of(it->second.begin(), it->second.end(), [&](const std::string& target) {
        return IsStagingName(name, target) || (aside && IsAsideName(name, target));
    });
}

bool IsTarget(const TargetNames& names, const std::string& path)
{
    const auto it = names.find(GetFolderFromPath(path));
    return it != names.end() && it->second.count(GetFileNameFromPath(path, true)) != 0;
}

// Every path of the journal is one a save of these targets makes.
bool MatchesTargets(const SaveJournal& journal, const TargetNames& names)
{
    for (const SaveSwapEntry& swap : journal.swaps) {
        const auto target = PlainAbsolute(swap.target);
        const auto staged = PlainAbsolute(swap.staged);
        if (!target || !staged || !IsTarget(names, *target))
            return false;
        const std::string folder = GetFolderFromPath(*target);
        const std::string prefix = folder == "/" ? folder : folder + "/";
        if (staged->compare(0, prefix.size(), prefix) != 0)
            return false;
        const std::string inside = staged->substr(prefix.size());
        if (!IsOwnedIn(names, folder, inside.substr(0, inside.find('/')), false))
            return false;
        if (swap.aside.empty() != (swap.previousIdentity.kind == EntryIdentity::None) ||
            swap.stagedIdentity.kind == EntryIdentity::None)
            return false;
        if (swap.aside.empty())
            continue;
        const auto aside = PlainAbsolute(swap.aside);
        const std::string name = GetFileNameFromPath(*target, true);
        if (!aside || GetFileNameFromPath(*aside, true) != name)
            return false;
        const std::string asideFolder = GetFolderFromPath(*aside);
        if (GetFolderFromPath(asideFolder) != folder ||
            !IsAsideName(GetFileNameFromPath(asideFolder, true), name))
            return false;
    }
    return std::all_of(journal.leftovers.begin(), journal.leftovers.end(), [&](const SaveLeftover& leftover) {
        const auto plain = PlainAbsolute(leftover.path);
        return plain && leftover.identity.kind != EntryIdentity::None &&
               IsOwnedIn(names, GetFolderFromPath(*plain), GetFileNameFromPath(*plain, true), true);
    });
}

// The entry at `path` is the one recorded. A folder is looked at for the
// mark of `token` (the staged entry's, for a target that may hold it).
bool Holds(SavePlace& files, const std::string& path, const EntryIdentity& expected, const std::string& token)
{
    return expected.kind != EntryIdentity::None &&
           IsSameEntry(expected, IdentityOf(files, path, expected.token.empty() ? token : expected.token));
}

bool IsFolderIn(SavePlace& files, const std::string& path)
{
    struct stat st;
    return files.Status(path, st) && S_ISDIR(st.st_mode);
}

bool Empty(SavePlace& files, const std::string& path)
{
    struct stat st;
    return path.empty() || !files.Status(path, st);
}

// Nothing at the path, or an empty folder: what is left of a previous folder
// whose set-aside folder was being emptied once its mark went, and nothing
// of anyone's.
bool Bare(SavePlace& files, const std::string& path)
{
    struct stat st;
    if (path.empty() || !files.Status(path, st))
        return true;
    const auto entries = S_ISDIR(st.st_mode) ? files.List(path) : std::nullopt;
    return entries && entries->empty();
}

enum class EntryState { Pending, Moved, Other };

// What the disk shows of one entry: the staged entry and the previous one
// each where the save leaves them, or not the save's at all.
EntryState StateOf(SavePlace& files, const SaveSwapEntry& swap)
{
    const std::string& token = swap.stagedIdentity.token;
    const bool previous = swap.previousIdentity.kind != EntryIdentity::None;
    if (Holds(files, swap.staged, swap.stagedIdentity, token)) {
        if (!previous)
            return Empty(files, swap.target) ? EntryState::Pending : EntryState::Other;
        if (Holds(files, swap.target, swap.previousIdentity, token) && Empty(files, swap.aside))
            return EntryState::Pending;
        if (Empty(files, swap.target) && Holds(files, swap.aside, swap.previousIdentity, token))
            return EntryState::Pending;
        return EntryState::Other;
    }
    // The set-aside copy may already be cleared away once everything was in place.
    if (Empty(files, swap.staged) && Holds(files, swap.target, swap.stagedIdentity, token) &&
        (!previous || Bare(files, swap.aside) || Holds(files, swap.aside, swap.previousIdentity, token)))
        return EntryState::Moved;
    return EntryState::Other;
}

// Everything of the save cleared but its journal: no staged or set-aside
// entry and no staging left, every target there. On a card mounted again a
// new folder that already lost its mark is known by nothing else, and
// nothing is left to move.
bool OnlyTheJournalLeft(SavePlace& files, const SaveJournal& journal)
{
    for (const SaveSwapEntry& swap : journal.swaps)
        if (!Empty(files, swap.staged) ||
            (!swap.aside.empty() && !Empty(files, GetFolderFromPath(swap.aside))) ||
            IdentityOf(files, swap.target, {}).kind != swap.stagedIdentity.kind)
            return false;
    return std::all_of(journal.leftovers.begin(), journal.leftovers.end(),
                       [&](const SaveLeftover& leftover) { return Empty(files, leftover.path); });
}

// Whether the previous entry can still be put back, with nothing at its
// names but what the save made.
bool PreviousKept(SavePlace& files, const SaveSwapEntry& swap)
{
    const std::string& token = swap.stagedIdentity.token;
    const bool targetEmpty = Empty(files, swap.target);
    const bool targetNew = Holds(files, swap.target, swap.stagedIdentity, token);
    const bool targetPrevious = Holds(files, swap.target, swap.previousIdentity, token);
    const bool stagedOurs =
        Empty(files, swap.staged) || Holds(files, swap.staged, swap.stagedIdentity, token);
    const bool previous = swap.previousIdentity.kind == EntryIdentity::None || targetPrevious ||
                          Holds(files, swap.aside, swap.previousIdentity, token);
    return (targetEmpty || targetNew || targetPrevious) && stagedOurs && previous;
}

// The folder holding the path is the user's and no other user may write it:
// the program's own work folder.
bool InClosedFolder(SavePlace& files, const std::string& path)
{
    const auto entry = files.Entry(path);
    struct stat st;
    return entry && files.StatusAt(entry->entry.folder, "", st) && st.st_uid == ::geteuid() &&
           !OthersMayWriteIn(st);
}

// Removes a file by its name, and a folder through the handle the save made
// it with (`held`) or one checked to carry the mark of `token`; a folder
// that is neither stays, unless it lies in a folder no other user may write.
bool RemoveEntry(SavePlace& files, SaveStep step, const std::string& path, const std::string& token,
                 SaveFolders* held)
{
    struct stat st;
    if (!files.Status(path, st))
        return true;
    if (!S_ISDIR(st.st_mode))
        return files.RemoveFile(step, path);
    struct stat now;
    const auto entry = held ? files.Entry(path) : std::nullopt;
    if (entry && files.StatusAt(entry->entry.folder, entry->entry.name, now)) {
        for (auto& [made, folder] : *held) {
            struct stat opened;
            if (folder.IsOpen() && files.StatusAt(folder.handle.Get(), "", opened) &&
                IsEntryLookedAt(now, opened))
                return RemoveSaveFolder(files, folder, path);
        }
    }
    SaveFolder folder = TakeSaveFolder(files, path, token);
    if (folder.IsOpen())
        return RemoveSaveFolder(files, folder, path);
    return InClosedFolder(files, path) && files.DeleteTree(step, path);
}

// Moves the previous entry into its set-aside folder: through the handle the
// save made that folder with, so that a folder exchanged with it meanwhile
// never receives the entry; by its path after a crash, when the journal's
// mark checks have just named it.
bool SetAside(SavePlace& files, const SaveSwapEntry& swap, SaveFolders* held)
{
    const auto made = held ? held->find(GetFolderFromPath(swap.aside)) : SaveFolders::iterator();
    if (!held || made == held->end() || !made->second.IsOpen())
        return files.Rename(SaveStep::SetAside, swap.target, swap.aside);
    const auto from = files.Entry(swap.target);
    return from && files.Seam().RenameAt(SaveStep::SetAside, from->entry,
                                         SaveEntry{made->second.handle.Get(),
                                                   GetFileNameFromPath(swap.aside, true), swap.aside});
}

bool SyncFolders(SavePlace& files, const SaveJournal& journal)
{
    std::set<std::string> folders;
    for (const SaveSwapEntry& swap : journal.swaps) {
        folders.insert(GetFolderFromPath(swap.target));
        if (!swap.aside.empty())
            folders.insert(GetFolderFromPath(swap.aside));
    }
    bool synced = true;
    for (const std::string& folder : folders)
        if (IsFolderIn(files, folder))
            synced = files.SyncFolder(SaveStep::SyncFolder, folder) && synced;
    return synced;
}

void Report(const std::string& journalPath, const char* what)
{
    GetProgramLog().Write("save journal " + journalPath + ": " + what);
}

struct JournalFile
{
    std::string text;
    EntryIdentity identity;
};

// The journal's bytes, read without following a link or waiting on a pipe;
// nothing for anything but a regular file of a journal's size, or for one
// that changed while it was read.
std::optional<JournalFile> ReadJournalFile(SavePlace& files, const std::string& path)
{
    JournalFile file;
    file.identity = IdentityOf(files, path, {});
    if (file.identity.kind != EntryIdentity::File || file.identity.size > kMostJournalBytes)
        return std::nullopt;
    // In the folder the save opened, whatever another user renamed on the way.
    const auto entry = files.Entry(path);
    auto text = entry ? files.Seam().ReadFileAt(SaveStep::ReadJournal, entry->entry, kMostJournalBytes)
                      : std::nullopt;
    if (!text || text->size() != file.identity.size ||
        !IsSameEntry(file.identity, IdentityOf(files, path, {})))
        return std::nullopt;
    file.text = std::move(*text);
    return file;
}

// The marked staging and set-aside folders of this user beside the targets
// (the journal's scratch folders among them), and the files that lie beside
// such a folder under its name: files first. No journal says which save made
// them, so a mark counts only as the user's own in its folder
// (IsUsersOwnInFolder).
std::vector<std::string> OwnLeftovers(SavePlace& files, const TargetNames& names)
{
    std::vector<std::string> found;
    std::vector<std::string> folders;
    for (const auto& byFolder : names) {
        // Named, not bound: lambdas below take them.
        const std::string& folder = byFolder.first;
        const std::set<std::string>& targets = byFolder.second;
        const auto entries = files.List(folder);
        if (!entries)
            continue;
        const auto ours = [&](const std::string& name) {
            const std::string path = CombinePath(folder, name);
            return std::any_of(targets.begin(), targets.end(),
                               [&](const std::string& target) {
                                   return IsStagingName(name, target) || IsAsideName(name, target);
                               }) &&
                   !SaveMarkToken(files, path).empty() && IsUsersOwnInFolder(files, path);
        };
        std::vector<std::string> marked;
        for (const FolderEntry& entry : *entries)
            if (entry.isFolder && ours(entry.name))
                marked.push_back(entry.name);
        for (const FolderEntry& entry : *entries) {
            if (entry.isFolder)
                continue;
            for (const std::string& target : targets) {
                const auto staging = StagingFolderOf(entry.name, target);
                if (staging && std::find(marked.begin(), marked.end(), *staging) != marked.end()) {
                    found.push_back(CombinePath(folder, entry.name));
                    break;
                }
            }
        }
        for (const std::string& name : marked)
            folders.push_back(CombinePath(folder, name));
    }
    found.insert(found.end(), folders.begin(), folders.end());
    return found;
}

// A save cut off before its journal named the set-aside folder at `aside`
// left the previous folder at its target carrying that folder's mark.
void UnmarkPreviousFolder(SavePlace& files, const TargetNames& names, const std::string& aside,
                          const std::string& token)
{
    const std::string folder = GetFolderFromPath(aside);
    const auto targets = names.find(folder);
    if (token.empty() || targets == names.end())
        return;
    for (const std::string& target : targets->second) {
        const std::string path = CombinePath(folder, target);
        const std::string previous = PreviousMarkToken(path, token);
        if (IsAsideName(GetFileNameFromPath(aside, true), target) && !previous.empty() &&
            HasSaveMark(files, path, previous))
            files.RemoveFile(SaveStep::UnmarkPrevious, SaveMarkPath(path, previous));
    }
}

void RemoveLeftovers(SavePlace& files, const TargetNames& names)
{
    for (const std::string& path : OwnLeftovers(files, names)) {
        struct stat st;
        if (!files.Status(path, st))
            continue;
        if (!S_ISDIR(st.st_mode)) {
            files.RemoveFile(SaveStep::Sweep, path);
            continue;
        }
        SaveFolder folder = TakeSaveFolder(files, path, {});
        if (!folder.IsOpen())
            continue;
        UnmarkPreviousFolder(files, names, path, folder.token);
        RemoveSaveFolder(files, folder, path);
    }
    // What a save cut off while it made a folder left under its making name,
    // and folders of the save's that another user moved from name to name
    // and that hold nothing but marks.
    for (const auto& [folder, targets] : names) {
        const auto entries = files.List(folder);
        if (!entries)
            continue;
        for (const FolderEntry& entry : *entries) {
            if (!entry.isFolder)
                continue;
            const std::string_view own = OwnNameOfMaking(entry.name);
            if (std::any_of(targets.begin(), targets.end(), [&](const std::string& target) {
                    return IsStagingName(own, target) || IsAsideName(own, target);
                }))
                RemoveCutOffFolder(files, CombinePath(folder, entry.name));
        }
    }
}

// No set-aside folder of the program's beside the targets holds anything
// but its mark: no previous entry was moved, so no swap began.
bool NothingSetAside(SavePlace& files, const TargetNames& names)
{
    for (const std::string& path : OwnLeftovers(files, names)) {
        const std::string name = GetFileNameFromPath(path, true);
        const auto targets = names.find(GetFolderFromPath(path));
        if (targets == names.end() ||
            std::none_of(targets->second.begin(), targets->second.end(),
                         [&](const std::string& target) { return IsAsideName(name, target); }))
            continue;
        const auto entries = files.List(path);
        if (!entries || std::any_of(entries->begin(), entries->end(),
                                    [](const FolderEntry& entry) { return !IsSaveMarkName(entry.name); }))
            return false;
    }
    return true;
}

// The journal and what it names that is on the disk: what the user is told was kept.
std::vector<std::string> NamedOnDisk(SavePlace& files, const std::string& journalPath,
                                     const std::optional<SaveJournal>& journal)
{
    std::vector<std::string> kept{journalPath};
    if (!journal)
        return kept;
    const auto add = [&](const std::string& path) {
        if (!Empty(files, path) && std::find(kept.begin(), kept.end(), path) == kept.end())
            kept.push_back(path);
    };
    for (const SaveSwapEntry& swap : journal->swaps) {
        add(swap.target);
        add(swap.staged);
        if (!swap.aside.empty()) {
            add(GetFolderFromPath(swap.aside));
            add(swap.aside);
        }
    }
    for (const SaveLeftover& leftover : journal->leftovers)
        add(leftover.path);
    return kept;
}

// Moves the journal to a name of its own beside it, never over anything:
// the new path, or empty when it could not be moved.
std::string SetJournalAside(SavePlace& files, const std::string& journalPath)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        const std::string kept = KeptJournalName(journalPath);
        const int moved = MoveToFreeName(files, SaveStep::SetJournalAside, journalPath, kept, true);
        if (moved == 0) {
            files.SyncFolder(SaveStep::SyncFolder, GetFolderFromPath(journalPath));
            return kept;
        }
        if (moved != EEXIST)
            return {};
    }
    return {};
}

// The marks of the folders a journal that cannot be applied names: gone, so
// that they stay for the user as they are, never taken for leftovers.
void Unmark(SavePlace& files, const SaveJournal& journal)
{
    const auto unmark = [&](const std::string& folder, const std::string& token) {
        if (!folder.empty() && !token.empty() && HasSaveMark(files, folder, token))
            files.RemoveFile(SaveStep::Unmark, SaveMarkPath(folder, token));
    };
    for (const SaveSwapEntry& swap : journal.swaps) {
        unmark(swap.staged, swap.stagedIdentity.token);
        unmark(swap.target, swap.stagedIdentity.token);
        if (!swap.aside.empty()) {
            unmark(GetFolderFromPath(swap.aside), swap.asideToken);
            // The previous folder, wherever the save left it.
            unmark(swap.target, swap.previousIdentity.token);
            unmark(swap.aside, swap.previousIdentity.token);
        }
    }
    for (const SaveLeftover& leftover : journal.leftovers)
        unmark(leftover.path, leftover.identity.token);
}

} // namespace

EntryIdentity IdentityOf(const std::string& path)
{
    return IdentityOf(SystemSaveFileSystem(), path, {});
}

std::string SaveJournalPath(const std::string& savedPath)
{
    return CombinePath(GetFolderFromPath(savedPath), SaveJournalName(savedPath));
}

// The journal's format, written here alone and read by ParseSaveJournal:
// UTF-8 lines, each ended by "\n", fields parted by tabs, and in a field "\\",
// "\n" and "\t" for a backslash, a line end and a tab.
//
//   ZAV save journal 3
//   swap<TAB>STAGED<TAB>TARGET<TAB>ASIDE<TAB>STAGED-ID<TAB>PREVIOUS-ID<TAB>ASIDE-TOKEN
//   leftover<TAB>PATH<TAB>ID
//   end<TAB>SEAL
//
// One swap line a staged entry, in the order the entries are moved into
// place, then one leftover line an entry to remove when done. Paths are
// relative to the journal's folder; ASIDE (the previous entry's place in its
// set-aside folder) and ASIDE-TOKEN (that folder's mark) are empty when
// nothing was at the target. An ID is "-" for nothing, else the kind's letter
// and ":DEVICE:INODE:SIZE:MODIFIED-NS", and for a marked folder ":TOKEN"
// (FormatIdentity). SEAL is the length of everything before the end line and
// its SHA-256 (Seal): a journal written in place on a volume without links
// may be cut anywhere, even into its end line, and is whole only with it.
std::string FormatSaveJournal(const SaveJournal& journal, const std::string& folder)
{
    const auto relative = [&](const std::string& path) {
        return path.empty() ? std::string() : Escape(Relative(path, folder).value_or(path));
    };
    std::string text(kHeader);
    text += '\n';
    for (const SaveSwapEntry& swap : journal.swaps)
        text.append(kSwap)
            .append(relative(swap.staged))
            .append("\t")
            .append(relative(swap.target))
            .append("\t")
            .append(relative(swap.aside))
            .append("\t")
            .append(FormatIdentity(swap.stagedIdentity))
            .append("\t")
            .append(FormatIdentity(swap.previousIdentity))
            .append("\t")
            .append(Escape(swap.asideToken))
            .append("\n");
    for (const SaveLeftover& leftover : journal.leftovers)
        text.append(kLeftover)
            .append(relative(leftover.path))
            .append("\t")
            .append(FormatIdentity(leftover.identity))
            .append("\n");
    const std::string seal = Seal(text);
    text.append(kEnd).append(seal).append("\n");
    return text;
}

std::optional<SaveJournal> ParseSaveJournal(std::string_view text, const std::string& folder)
{
    SaveJournal journal;
    bool header = false;
    const std::string_view whole = text;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos)
            return std::nullopt;
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (!header) {
            if (line != kHeader)
                return std::nullopt;
            header = true;
        } else if (line.substr(0, kEnd.size()) == kEnd) {
            const std::string_view body = whole.substr(0, whole.size() - text.size() - line.size() - 1);
            return text.empty() && line.substr(kEnd.size()) == Seal(body)
                       ? std::optional<SaveJournal>(std::move(journal))
                       : std::nullopt;
        } else if (line.substr(0, kSwap.size()) == kSwap) {
            const auto fields = SplitFields(line.substr(kSwap.size()));
            if (!fields || fields->size() != 6)
                return std::nullopt;
            const auto staged = Resolve((*fields)[0], folder);
            const auto target = Resolve((*fields)[1], folder);
            const auto aside =
                (*fields)[2].empty() ? std::optional<std::string>("") : Resolve((*fields)[2], folder);
            const auto stagedIdentity = ParseIdentity((*fields)[3]);
            const auto previousIdentity = ParseIdentity((*fields)[4]);
            const std::string& asideToken = (*fields)[5];
            if (!staged || !target || !aside || !stagedIdentity || !previousIdentity ||
                (!asideToken.empty() && !IsRecordedTokenText(asideToken)))
                return std::nullopt;
            journal.swaps.push_back(
                SaveSwapEntry{*staged, *target, *aside, *stagedIdentity, *previousIdentity, asideToken});
        } else if (line.substr(0, kLeftover.size()) == kLeftover) {
            const auto fields = SplitFields(line.substr(kLeftover.size()));
            if (!fields || fields->size() != 2)
                return std::nullopt;
            const auto path = Resolve((*fields)[0], folder);
            const auto identity = ParseIdentity((*fields)[1]);
            if (!path || !identity)
                return std::nullopt;
            journal.leftovers.push_back(SaveLeftover{*path, *identity});
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool IsCutOffJournal(std::string_view text)
{
    const std::string header = std::string(kHeader) + "\n";
    if (text.size() < header.size())
        return header.compare(0, text.size(), text) == 0;
    if (text.substr(0, header.size()) != header || text.back() != '\n')
        return text.substr(0, header.size()) == header;
    // Whole only when its last line vouches for everything before it.
    const std::size_t start = text.rfind('\n', text.size() - 2) + 1;
    const std::string_view line = text.substr(start, text.size() - 1 - start);
    const std::string_view body = text.substr(0, start);
    return line.substr(0, kEnd.size()) != kEnd || line.substr(kEnd.size()) != Seal(body);
}

bool MoveIntoPlace(SavePlace& files, const SaveJournal& journal, SaveFolders* held)
{
    for (const SaveSwapEntry& swap : journal.swaps) {
        const EntryState state = StateOf(files, swap);
        if (state == EntryState::Moved)
            continue;
        if (state != EntryState::Pending) {
            // Something the save did not leave stands at the target: it is
            // named, and nothing is moved over or away from it.
            if (!Empty(files, swap.target) && !Holds(files, swap.target, swap.previousIdentity, {}) &&
                !Holds(files, swap.target, swap.stagedIdentity, swap.stagedIdentity.token))
                NoteEntryInTheWay(swap.target);
            return false;
        }
        // The previous entry waits in its set-aside folder, made before the
        // journal was written. A staged folder keeps its mark until the
        // journal goes: on a card mounted again it is what tells the new
        // folder from the previous one.
        if (Holds(files, swap.target, swap.previousIdentity, swap.stagedIdentity.token) &&
            !SetAside(files, swap, held))
            return false;
        if (!files.Rename(SaveStep::SwapIn, swap.staged, swap.target))
            return false;
    }
    return SyncFolders(files, journal);
}

bool PutBack(SavePlace& files, const SaveJournal& journal, SaveFolders* held)
{
    bool back = true;
    for (auto it = journal.swaps.rbegin(); it != journal.swaps.rend(); ++it) {
        const SaveSwapEntry& swap = *it;
        const std::string& token = swap.stagedIdentity.token;
        // The save itself knows that nothing of this entry moved yet: there
        // is nothing to put back, whatever stands at its target.
        if (held && Holds(files, swap.staged, swap.stagedIdentity, token) && Empty(files, swap.aside))
            continue;
        if (!PreviousKept(files, swap)) {
            back = false;
            continue;
        }
        if (Holds(files, swap.target, swap.stagedIdentity, token)) {
            // The new entry goes back under its staged name to be cleared
            // with the staging, or away when its staging folder is gone.
            const bool moved = IsFolderIn(files, GetFolderFromPath(swap.staged)) && Empty(files, swap.staged)
                                   ? files.Rename(SaveStep::PutBack, swap.target, swap.staged)
                                   : RemoveEntry(files, SaveStep::PutBack, swap.target, token, held);
            if (!moved) {
                back = false;
                continue;
            }
        }
        if (Holds(files, swap.aside, swap.previousIdentity, token) && Empty(files, swap.target))
            back = files.Rename(SaveStep::PutBack, swap.aside, swap.target) && back;
    }
    return SyncFolders(files, journal) && back;
}

bool ClearSwap(SavePlace& files, const SaveJournal& journal, const std::string& journalPath,
               const EntryIdentity& journalIdentity, SwapEnd end, SaveFolders* held)
{
    bool cleared = true;
    // A previous folder put back, or never set aside, loses the mark it
    // carried for the save while the journal still names it.
    for (const SaveSwapEntry& swap : journal.swaps) {
        const std::string& token = swap.previousIdentity.token;
        if (!token.empty() && HasSaveMark(files, swap.target, token))
            cleared = files.RemoveFile(SaveStep::UnmarkPrevious, SaveMarkPath(swap.target, token)) && cleared;
    }
    // Only what is still the save's own goes: a set-aside folder with its
    // mark, a staged entry put back under its name, the staging as it was
    // made. Anything else at those names is left, and a name once cleared
    // is not named again.
    for (const SaveSwapEntry& swap : journal.swaps) {
        const std::string aside = swap.aside.empty() ? std::string() : GetFolderFromPath(swap.aside);
        if (aside.empty() || !HasSaveMark(files, aside, swap.asideToken))
            continue;
        // What was set aside is the previous entry, not one another user
        // moved to the target's name just before it was set aside: that
        // stays, and so does the save's record of it.
        if (!Bare(files, swap.aside) && !Holds(files, swap.aside, swap.previousIdentity, {})) {
            cleared = false;
            continue;
        }
        if (!RemoveEntry(files, SaveStep::RemoveLeftover, aside, swap.asideToken, held)) {
            // The previous entry stays set aside: the message names it by its
            // own name, with the reason the emptying gave.
            const SystemRefusal why = TakeSystemRefusal();
            NoteSystemRefusal(why.error != 0 ? swap.target : why.path, why.error);
            cleared = false;
        }
    }
    const auto moved = [&](const std::string& path) {
        return end == SwapEnd::InPlace &&
               std::any_of(journal.swaps.begin(), journal.swaps.end(),
                           [&](const SaveSwapEntry& swap) { return swap.staged == path; });
    };
    for (const SaveSwapEntry& swap : journal.swaps)
        if (!moved(swap.staged) && Holds(files, swap.staged, swap.stagedIdentity, swap.stagedIdentity.token))
            cleared =
                RemoveEntry(files, SaveStep::RemoveLeftover, swap.staged, swap.stagedIdentity.token, held) &&
                cleared;
    for (const SaveLeftover& leftover : journal.leftovers)
        if (!moved(leftover.path) && Holds(files, leftover.path, leftover.identity, leftover.identity.token))
            cleared =
                RemoveEntry(files, SaveStep::RemoveLeftover, leftover.path, leftover.identity.token, held) &&
                cleared;
    if (!cleared)
        return false;
    // The new folders in place lose the marks they were staged with, once
    // nothing else of the save is left that the journal's next reader must
    // tell from them.
    for (const SaveSwapEntry& swap : journal.swaps) {
        const std::string& token = swap.stagedIdentity.token;
        if (!token.empty() && HasSaveMark(files, swap.target, token))
            cleared = files.RemoveFile(SaveStep::Unmark, SaveMarkPath(swap.target, token)) && cleared;
    }
    if (!cleared)
        return false;
    if (journalPath.empty() || !Holds(files, journalPath, journalIdentity, {}))
        return true;
    // The removals are durable before the record that named them goes.
    SyncFolders(files, journal);
    if (!files.RemoveFile(SaveStep::RemoveJournal, journalPath))
        return false;
    files.SyncFolder(SaveStep::SyncFolder, GetFolderFromPath(journalPath));
    return true;
}

SaveRecovery FinishInterruptedSave(SavePlace& files, const std::string& savedPath,
                                   const std::vector<std::string>& targets, std::vector<std::string>* kept)
{
    const std::string journalPath = SaveJournalPath(savedPath);
    files.HoldOpen(GetFolderFromPath(journalPath));
    for (const std::string& target : targets)
        files.HoldOpen(GetFolderFromPath(target));
    const TargetNames names = NamesByFolder(targets);
    // The journal's scratch folders lie beside it under its name.
    TargetNames swept = names;
    swept[GetFolderFromPath(journalPath)].insert(GetFileNameFromPath(journalPath, true));
    SaveRecovery outcome = SaveRecovery::Nothing;
    const EntryIdentity found = IdentityOf(files, journalPath, {});
    if (found.kind != EntryIdentity::None && found.kind != EntryIdentity::File) {
        // Nothing a save writes: a link or a pipe planted at the name is no
        // record of anything, and is neither followed nor read.
        Report(journalPath, "left alone: not a file a save writes");
        outcome = SaveRecovery::Foreign;
    } else if (found.kind == EntryIdentity::File && !IsUsersOwnInFolder(files, journalPath)) {
        Report(journalPath, "left alone: another user's in a shared folder");
        outcome = SaveRecovery::Foreign;
    } else if (found.kind == EntryIdentity::File) {
        const std::string folder = GetFolderFromPath(journalPath);
        const auto file = ReadJournalFile(files, journalPath);
        const auto journal = file ? ParseSaveJournal(file->text, folder) : std::nullopt;
        if (file && !journal && IsCutOffJournal(file->text) && NothingSetAside(files, names)) {
            // Written in place and cut off: the save moved nothing yet.
            if (!Holds(files, journalPath, file->identity, {}) ||
                !files.RemoveFile(SaveStep::RemoveJournal, journalPath))
                return SaveRecovery::Unfinished;
            files.SyncFolder(SaveStep::SyncFolder, folder);
            RemoveLeftovers(files, swept);
            return SaveRecovery::RolledBack;
        }
        const auto keep = [&](const char* why) {
            Report(journalPath, why);
            // Set aside with what it names, so that the user is told once
            // and the next save can go on.
            const std::string setAside = SetJournalAside(files, journalPath);
            std::vector<std::string> named =
                NamedOnDisk(files, setAside.empty() ? journalPath : setAside, journal);
            if (!setAside.empty()) {
                if (journal) {
                    Unmark(files, *journal);
                } else {
                    // What it names is not known (a journal of the format
                    // before, say): every leftover of the program's beside
                    // the layout may be, and stays too; so does whatever has
                    // the shape of one, whatever its mark.
                    for (const std::string& path : OwnLeftovers(files, swept)) {
                        const std::string token = SaveMarkToken(files, path);
                        if (!token.empty())
                            files.RemoveFile(SaveStep::Unmark, SaveMarkPath(path, token));
                    }
                    for (const auto& [folder, targets] : names)
                        if (const auto entries = files.List(folder))
                            for (const FolderEntry& entry : *entries)
                                for (const std::string& target : targets)
                                    if (IsSaveLeftoverName(entry.name, target) &&
                                        std::find(named.begin(), named.end(),
                                                  CombinePath(folder, entry.name)) == named.end())
                                        named.push_back(CombinePath(folder, entry.name));
                }
                // What it does not name goes as ever (its own scratch folder).
                RemoveLeftovers(files, swept);
            }
            if (kept)
                *kept = std::move(named);
            return SaveRecovery::Ignored;
        };
        if (!journal || !MatchesTargets(*journal, names))
            return keep("kept: not a record of a save of this layout");
        std::vector<EntryState> states;
        for (const SaveSwapEntry& swap : journal->swaps)
            states.push_back(StateOf(files, swap));
        const bool complete = std::all_of(states.begin(), states.end(), [](EntryState s) {
            return s == EntryState::Pending || s == EntryState::Moved;
        });
        const bool putBack =
            std::all_of(journal->swaps.begin(), journal->swaps.end(),
                        [&](const SaveSwapEntry& swap) { return PreviousKept(files, swap); });
        if (OnlyTheJournalLeft(files, *journal)) {
            outcome = ClearSwap(files, *journal, journalPath, file->identity, SwapEnd::InPlace)
                          ? SaveRecovery::RolledForward
                          : SaveRecovery::Unfinished;
        } else if (complete) {
            outcome = MoveIntoPlace(files, *journal) &&
                              ClearSwap(files, *journal, journalPath, file->identity, SwapEnd::InPlace)
                          ? SaveRecovery::RolledForward
                          : SaveRecovery::Unfinished;
        } else if (putBack) {
            outcome = PutBack(files, *journal) &&
                              ClearSwap(files, *journal, journalPath, file->identity, SwapEnd::PutBack)
                          ? SaveRecovery::RolledBack
                          : SaveRecovery::Unfinished;
        } else {
            return keep("kept: what is on the disk is not what the save left");
        }
        if (outcome == SaveRecovery::Unfinished) {
            Report(journalPath, "a step of finishing the interrupted save failed; kept for the next time");
            if (kept)
                *kept = NamedOnDisk(files, journalPath, journal);
            return outcome;
        }
    }
    RemoveLeftovers(files, swept);
    return outcome;
}

SaveRecovery FinishInterruptedSave(ISaveFileSystem& files, const std::string& savedPath,
                                   const std::vector<std::string>& targets, std::vector<std::string>* kept)
{
    SavePlace place(files, GetFolderFromPath(SaveJournalPath(savedPath)));
    return FinishInterruptedSave(place, savedPath, targets, kept);
}
