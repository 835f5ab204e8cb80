// Every name a save gives its own entries beside a user's files, built and
// recognised here alone: the folders it makes (".NAME.save-XXXXXX",
// ".NAME.old-XXXXXX", under their making name "…~" while they are made), the
// files staged beside them, their marks (".zav-save-TOKEN"), the journal
// (".NAME.journal", set aside as ".NAME.journal.kept-XXXXXX"), the lock
// (".NAME.lock"), each with a name of the user's own ("-XXXXXX" added) where
// another user's entry stands at it, and the atomic
// writer's temporaries ("." NAME "." sixteen hex digits "~", NAME cut to fit
// the file system's limit). A name's shape proves nothing by itself (the
// save's invariants 1 and 8, Save/SaveJournal.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The kinds of folder a save makes beside an entry NAME.
enum class SaveFolderKind {
    // ".NAME.save-XXXXXX": what is staged for NAME; the files staged beside
    // it carry its name and an extension.
    Staging,
    // ".NAME.old-XXXXXX": holds the previous NAME while it is replaced.
    Aside,
};

// ".NAME.save-" or ".NAME.old-": the name a folder of the kind beside `name`
// has before its unique tail.
std::string SaveFolderPrefix(std::string_view name, SaveFolderKind kind);
// Six random letters and digits, which make a save folder's name unique.
std::string UniqueTail();
// Whether `name` is a folder of the kind beside `target` (a staging folder
// also with an extension: a file staged beside it).
bool IsSaveFolderName(std::string_view name, std::string_view target, SaveFolderKind kind);
// The staging folder's name when `name` is a file staged beside it
// (".NAME.save-XXXXXX.EXT") or the atomic writer's temporary of one.
std::optional<std::string> StagingFolderOf(std::string_view name, std::string_view target);
// The file staged beside the staging folder `staging` (a name or a path)
// for the extension (".zvd").
std::string StagedFileName(std::string_view staging, std::string_view extension);

// A folder a save makes has its making name while it is made and marked, and
// again while it is taken away: its own name and "~".
std::string MakingName(std::string_view name);
bool IsMakingName(std::string_view name);
// The name a folder under its making name is made for; any other name as it is.
std::string_view OwnNameOfMaking(std::string_view name);

// The mark a save folder carries: ".zav-save-TOKEN", an empty file.
std::string SaveMarkName(std::string_view token);
bool IsSaveMarkName(std::string_view name);
// The token of a mark's name; nothing for another name.
std::optional<std::string_view> TokenOfSaveMark(std::string_view name);
// A token: a key of the folder's own name ("%08x"), "-", 16 random hex
// digits straight from the system's source of randomness, which no one
// guesses before the mark is made, though anyone who may list the folder
// reads it then (invariant 8), and 16 more that prove them this user's: the
// keyed hash of the folder's name and the random digits under the user's
// secret (Platform/SaveSecret.h). The key keeps a copy of a marked folder
// under another name from passing for the program's.
std::string NewMarkToken(std::string_view folderName);
// Whether this user's editor made the token for a folder of this name: the
// proof that stands where owners and modes say nothing (a volume keeping no
// permissions), which no one without the user's secret can make.
bool IsOwnMarkTokenFor(std::string_view token, std::string_view folderName);
// Whether the token has the shape NewMarkToken gives it: the one rule for a
// mark's name and for a token a journal records.
bool IsMarkToken(std::string_view token);
// Whether the token was made for a folder of this name; false for an empty name.
bool IsMarkTokenFor(std::string_view token, std::string_view folderName);
// The token of the mark the previous folder named `target` carries while the
// set-aside folder marked with `asideToken` waits for it: that folder's random
// part with the key of the target, so that the previous folder moved to the
// set-aside folder's name never passes for it (invariant 4). Empty for a
// token that is none or an empty name.
std::string PreviousMarkToken(std::string_view target, std::string_view asideToken);

// ".NAME.journal": the journal of a save of NAME.
std::string SaveJournalName(std::string_view name);
// ".NAME.lock": the file whose lock a save of NAME holds from its first
// change to its last, and removes while it still holds it.
std::string SaveLockName(std::string_view name);
// A name of the user's own for the lock or the journal (`fixed`: the name
// SaveLockName or SaveJournalName gives), for a folder where another user's
// entry stands at the fixed one (no name another user can plant stops the
// user): the fixed name, "-" and UniqueTail. Found again among the user's
// own entries by its shape.
std::string OwnNameBeside(std::string_view fixed);
bool IsOwnNameBeside(std::string_view entry, std::string_view fixed);
// ".NAME.journal.kept-XXXXXX": a journal set aside under a name of its own,
// the tail random.
std::string SetAsideJournalName(std::string_view journal);

// The atomic writer's temporary for writing `name`, with the random number
// as its sixteen hex digits; `name` is cut so that the whole stays within the
// file system's limit of a name.
std::string AtomicTemporaryName(std::string_view name, std::uint64_t random);

// Whether `name` has the shape of one that a save makes beside an entry
// named `target` in the same folder: its staging folder (and the files staged
// beside it), its set-aside folder, and the atomic writer's temporaries of
// those and of the target's journal. Not the journal itself: that is the
// recovery's.
bool IsSaveLeftoverName(std::string_view name, std::string_view target);
