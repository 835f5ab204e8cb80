#include "Platform/SaveNames.h"

#include "Platform/SaveSecret.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <random>

namespace {

constexpr std::string_view kMarkPrefix = ".zav-save-";
constexpr std::string_view kMakingSuffix = "~";
constexpr std::string_view kJournalSuffix = ".journal";
constexpr std::string_view kLockSuffix = ".lock";
// As journals set aside are named on users' disks.
constexpr std::string_view kSetAsideJournalTail = ".kept-";
constexpr std::size_t kUniqueTail = 6;
constexpr std::size_t kNameKeyDigits = 8;
constexpr std::size_t kRandomDigits = 32;
// The random digits' last ones: the proof (IsOwnMarkTokenFor).
constexpr std::size_t kProofDigits = 16;
// The atomic writer's tail: "." sixteen hex digits "~".
constexpr std::size_t kTemporaryDigits = 16;
constexpr std::size_t kTemporaryTail = 1 + kTemporaryDigits + 1;
// The longest part of the written name a temporary keeps: the whole, its
// leading "." and its tail within the file system's limit of a name.
constexpr std::size_t kMostTemporaryStem = NAME_MAX - 1 - kTemporaryTail;

std::string_view KindText(SaveFolderKind kind)
{
    return kind == SaveFolderKind::Staging ? ".save-" : ".old-";
}

// The last name of a path; a name as it is.
std::string_view LastName(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool IsAlnum(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

bool IsLowerHex(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isdigit(c) != 0 || (c >= 'a' && c <= 'f'); });
}

// The folder part of `name` when it has the shape ".TARGET" KIND six letters
// or digits, then with `extension` an optional "." and letters or digits.
// With `cut`, `name` may be cut anywhere in that shape (an atomic writer's
// temporary of a long name): a match then holds the folder part only when
// the cut left it whole.
struct ShapeMatch
{
    bool matches = false;
    std::optional<std::string_view> folder;
};

ShapeMatch MatchShape(std::string_view name, std::string_view target, SaveFolderKind kind, bool extension,
                      bool cut)
{
    const std::string head = SaveFolderPrefix(target, kind);
    if (target.empty() || name.empty())
        return {};
    if (name.size() < head.size() + kUniqueTail) {
        // Only a cut ends before the tail does.
        if (!cut)
            return {};
        if (name.size() <= head.size())
            return {std::string_view(head).starts_with(name), std::nullopt};
        return {name.starts_with(head) && IsAlnum(name.substr(head.size())), std::nullopt};
    }
    if (!name.starts_with(head) || !IsAlnum(name.substr(head.size(), kUniqueTail)))
        return {};
    const std::string_view folder = name.substr(0, head.size() + kUniqueTail);
    const std::string_view rest = name.substr(folder.size());
    if (rest.empty())
        return {true, folder};
    const bool extended = extension && rest[0] == '.' && (cut || rest.size() > 1) && IsAlnum(rest.substr(1));
    return {extended, extended ? std::optional<std::string_view>(folder) : std::nullopt};
}

// The name a temporary of the atomic writer was made for, as the writer cut
// it, and whether it may have been cut.
struct TemporaryStem
{
    std::string_view stem;
    bool cut = false;
};

std::optional<TemporaryStem> StemOfTemporary(std::string_view name)
{
    if (name.size() <= 1 + kTemporaryTail || name[0] != '.' || !name.ends_with('~') ||
        name[name.size() - kTemporaryTail] != '.')
        return std::nullopt;
    const std::string_view digits = name.substr(name.size() - kTemporaryTail + 1, kTemporaryDigits);
    if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isxdigit(c) != 0; }))
        return std::nullopt;
    const std::string_view stem = name.substr(1, name.size() - 1 - kTemporaryTail);
    return TemporaryStem{stem, stem.size() == kMostTemporaryStem};
}

// Whether `name` is a temporary of the atomic writer for writing `written`,
// whose name may have been cut.
bool IsAtomicTemporaryOf(std::string_view name, std::string_view written)
{
    const auto temporary = StemOfTemporary(name);
    return temporary && !written.empty() && temporary->stem == written.substr(0, kMostTemporaryStem);
}

// The part of a token that only this user's editor can make for the folder
// name and the random digits.
std::string MarkProof(std::string_view folderName, std::string_view digits)
{
    std::string message(LastName(folderName));
    message.append("/").append(digits);
    return SaveProof(UserSaveSecret(), message);
}

std::string NameKey(std::string_view folderName)
{
    const std::string_view name = LastName(folderName);
    if (name.empty())
        return {};
    std::uint32_t hash = 2166136261u;
    for (const unsigned char c : name)
        hash = (hash ^ c) * 16777619u;
    char key[kNameKeyDigits + 1];
    std::snprintf(key, sizeof key, "%08x", static_cast<unsigned>(hash));
    return key;
}

} // namespace

std::string SaveFolderPrefix(std::string_view name, SaveFolderKind kind)
{
    std::string prefix = ".";
    prefix += LastName(name);
    prefix += KindText(kind);
    return prefix;
}

std::string UniqueTail()
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string tail;
    for (std::size_t i = 0; i < kUniqueTail; ++i)
        tail += kLetters[pick(random)];
    return tail;
}

bool IsSaveFolderName(std::string_view name, std::string_view target, SaveFolderKind kind)
{
    return MatchShape(name, target, kind, kind == SaveFolderKind::Staging, false).matches;
}

std::optional<std::string> StagingFolderOf(std::string_view name, std::string_view target)
{
    TemporaryStem written{name, false};
    if (const auto temporary = StemOfTemporary(name))
        written = *temporary;
    const ShapeMatch match = MatchShape(written.stem, target, SaveFolderKind::Staging, true, written.cut);
    if (!match.matches || !match.folder)
        return std::nullopt;
    return std::string(*match.folder);
}

std::string StagedFileName(std::string_view staging, std::string_view extension)
{
    return std::string(staging) + std::string(extension);
}

std::string MakingName(std::string_view name)
{
    return std::string(name) + std::string(kMakingSuffix);
}

bool IsMakingName(std::string_view name)
{
    return name.ends_with(kMakingSuffix);
}

std::string_view OwnNameOfMaking(std::string_view name)
{
    return IsMakingName(name) ? name.substr(0, name.size() - kMakingSuffix.size()) : name;
}

std::string SaveMarkName(std::string_view token)
{
    return std::string(kMarkPrefix) + std::string(token);
}

bool IsSaveMarkName(std::string_view name)
{
    return name.starts_with(kMarkPrefix);
}

std::optional<std::string_view> TokenOfSaveMark(std::string_view name)
{
    if (!IsSaveMarkName(name))
        return std::nullopt;
    return name.substr(kMarkPrefix.size());
}

std::string NewMarkToken(std::string_view folderName)
{
    const std::string key = NameKey(folderName);
    if (key.empty())
        return {};
    // Straight from the system's source: not to be guessed from anything
    // another user can see.
    std::random_device device;
    std::string digits;
    while (digits.size() < kRandomDigits - kProofDigits) {
        char part[9];
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(device()));
        digits += part;
    }
    digits.resize(kRandomDigits - kProofDigits);
    return key + "-" + digits + MarkProof(folderName, digits);
}

bool IsOwnMarkTokenFor(std::string_view token, std::string_view folderName)
{
    if (!IsMarkTokenFor(token, folderName))
        return false;
    const std::string_view digits = token.substr(kNameKeyDigits + 1, kRandomDigits - kProofDigits);
    return token.substr(kNameKeyDigits + 1 + digits.size()) == MarkProof(folderName, digits);
}

bool IsMarkToken(std::string_view token)
{
    return token.size() == kNameKeyDigits + 1 + kRandomDigits && token[kNameKeyDigits] == '-' &&
           IsLowerHex(token.substr(0, kNameKeyDigits)) && IsLowerHex(token.substr(kNameKeyDigits + 1));
}

bool IsMarkTokenFor(std::string_view token, std::string_view folderName)
{
    const std::string key = NameKey(folderName);
    return !key.empty() && IsMarkToken(token) && token.substr(0, kNameKeyDigits) == key;
}

std::string PreviousMarkToken(std::string_view target, std::string_view asideToken)
{
    const std::string key = NameKey(target);
    if (key.empty() || !IsMarkToken(asideToken))
        return {};
    return key + std::string(asideToken.substr(kNameKeyDigits));
}

std::string SaveJournalName(std::string_view name)
{
    // Appended rather than added to "." (GCC 12 takes the sum for an
    // overlapping copy, a false alarm that release builds treat as an error).
    std::string journal(1, '.');
    return journal.append(LastName(name)).append(kJournalSuffix);
}

std::string SaveLockName(std::string_view name)
{
    std::string lock(1, '.');
    return lock.append(LastName(name)).append(kLockSuffix);
}

std::string OwnNameBeside(std::string_view fixed)
{
    return std::string(fixed) + "-" + UniqueTail();
}

bool IsOwnNameBeside(std::string_view entry, std::string_view fixed)
{
    return entry.size() == fixed.size() + 1 + kUniqueTail && entry.starts_with(fixed) &&
           entry[fixed.size()] == '-' && IsAlnum(entry.substr(fixed.size() + 1));
}

std::string SetAsideJournalName(std::string_view journal)
{
    std::random_device random;
    char tail[16];
    std::snprintf(tail, sizeof tail, "%06x", static_cast<unsigned>(random() & 0xffffff));
    return std::string(journal) + std::string(kSetAsideJournalTail) + tail;
}

std::string AtomicTemporaryName(std::string_view name, std::uint64_t random)
{
    char tail[kTemporaryTail + 1];
    std::snprintf(tail, sizeof tail, ".%016llx~", static_cast<unsigned long long>(random));
    std::string temporary(1, '.');
    return temporary.append(name.substr(0, kMostTemporaryStem)).append(tail);
}

bool IsSaveLeftoverName(std::string_view name, std::string_view target)
{
    if (IsSaveFolderName(name, target, SaveFolderKind::Staging) ||
        IsSaveFolderName(name, target, SaveFolderKind::Aside))
        return true;
    const auto temporary = StemOfTemporary(name);
    return temporary &&
           (MatchShape(temporary->stem, target, SaveFolderKind::Staging, true, temporary->cut).matches ||
            IsAtomicTemporaryOf(name, SaveJournalName(target)));
}
