#include "Save/SaveJournalFormat.h"

#include "Core/Path.h"
#include "Platform/SaveNames.h"
#include "Platform/SaveSecret.h"

#include <cstdint>
#include <filesystem>
#include <utility>

#include <QCryptographicHash>

namespace {

constexpr std::string_view kHeader = "ZAV save journal 3";
constexpr std::string_view kEnd = "end\t";
constexpr std::string_view kSwap = "swap\t";
constexpr std::string_view kCarry = "carry\t";
constexpr std::string_view kReplace = "replace\t";
// A staging entry's line, by the word journals on users' disks have for it.
constexpr std::string_view kStaging = "leftover\t";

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

// The user's proof of a seal: where owners say nothing, anyone who can see
// a journal's folder can compute its SHA-256, but only this user's editor
// can key it (Platform/SaveSecret.h).
std::string ProofOf(std::string_view seal)
{
    return SaveProof(UserSaveSecret(), seal);
}

// The end line's text after its word: SEAL, or SEAL, a tab and PROOF. The
// seal, empty when the line has no whole seal; the proof, empty when none.
std::pair<std::string_view, std::string_view> SplitEnd(std::string_view line)
{
    const std::size_t length = line.find('\t');
    const std::size_t proof = length == std::string_view::npos ? length : line.find('\t', length + 1);
    if (proof == std::string_view::npos)
        return {line, {}};
    return {line.substr(0, proof), line.substr(proof + 1)};
}

// The body and its end line's text when the text ends with an end line.
std::optional<std::pair<std::string_view, std::string_view>> BodyAndEnd(std::string_view text)
{
    if (text.size() < 2 || text.back() != '\n')
        return std::nullopt;
    const std::size_t start = text.rfind('\n', text.size() - 2) + 1;
    const std::string_view line = text.substr(start, text.size() - 1 - start);
    if (line.substr(0, kEnd.size()) != kEnd)
        return std::nullopt;
    return std::pair{text.substr(0, start), line.substr(kEnd.size())};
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
            if (id.kind != EntryIdentity::Folder || !IsMarkToken(text))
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

} // namespace

bool IsCarriedName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos && !IsSaveMarkName(name);
}

// The journal's format, written here alone and read by ParseSaveJournal:
// UTF-8 lines, each ended by "\n", fields parted by tabs, and in a field "\\",
// "\n" and "\t" for a backslash, a line end and a tab.
//
//   ZAV save journal 3
//   swap<TAB>STAGED<TAB>TARGET<TAB>ASIDE<TAB>STAGED-ID<TAB>PREVIOUS-ID<TAB>ASIDE-TOKEN
//   carry<TAB>NAME<TAB>ID
//   replace<TAB>NAME<TAB>ID
//   leftover<TAB>PATH<TAB>ID
//   end<TAB>SEAL
//
// One swap line a staged entry, in the order the entries are moved into
// place, each followed by one carry line an entry of the user's in the
// previous folder and one replace line an entry the layout names there (a
// plain NAME inside it, never a mark's), then one leftover
// line a staging entry to remove when done. Paths are
// relative to the journal's folder; ASIDE (the previous entry's place in its
// set-aside folder) and ASIDE-TOKEN (that folder's mark) are empty when
// nothing was at the target. An ID is "-" for nothing, else the kind's letter
// and ":DEVICE:INODE:SIZE:MODIFIED-NS", and for a marked folder ":TOKEN"
// (FormatIdentity); a TOKEN, as ASIDE-TOKEN, has a mark's shape (IsMarkToken).
// SEAL is the length of everything before the end line and its SHA-256
// (Seal): a journal written in place on a volume without links may be cut
// anywhere, even into its end line, and is whole only with it. PROOF, after
// a tab, is the seal keyed with the user's secret: where the volume keeps no
// owners, it alone makes the journal this user's (IsSealedByThisUser).
std::string FormatSaveJournal(const SaveJournal& journal, const std::string& folder)
{
    const auto relative = [&](const std::string& path) {
        return path.empty() ? std::string() : Escape(Relative(path, folder).value_or(path));
    };
    std::string text(kHeader);
    text += '\n';
    for (const SaveSwapEntry& swap : journal.swaps) {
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
        for (const auto& [word, entries] :
             {std::pair{kCarry, &swap.carried}, std::pair{kReplace, &swap.replaced}})
            for (const SaveCarriedEntry& entry : *entries)
                text.append(word)
                    .append(Escape(entry.name))
                    .append("\t")
                    .append(FormatIdentity(entry.identity))
                    .append("\n");
    }
    for (const SaveStagingEntry& staging : journal.staging)
        text.append(kStaging)
            .append(relative(staging.path))
            .append("\t")
            .append(FormatIdentity(staging.identity))
            .append("\n");
    const std::string seal = Seal(text);
    text.append(kEnd).append(seal).append("\t").append(ProofOf(seal)).append("\n");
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
            return text.empty() && SplitEnd(line.substr(kEnd.size())).first == Seal(body)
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
                (!asideToken.empty() && !IsMarkToken(asideToken)))
                return std::nullopt;
            journal.swaps.push_back(SaveSwapEntry{
                *staged, *target, *aside, *stagedIdentity, *previousIdentity, asideToken, {}, {}});
        } else if (line.substr(0, kCarry.size()) == kCarry || line.substr(0, kReplace.size()) == kReplace) {
            const bool carry = line.substr(0, kCarry.size()) == kCarry;
            const auto fields = SplitFields(line.substr(carry ? kCarry.size() : kReplace.size()));
            if (!fields || fields->size() != 2 || journal.swaps.empty() || !journal.staging.empty())
                return std::nullopt;
            const std::string& name = (*fields)[0];
            const auto identity = ParseIdentity((*fields)[1]);
            if (!IsCarriedName(name) || !identity || identity->kind == EntryIdentity::None ||
                !identity->token.empty())
                return std::nullopt;
            (carry ? journal.swaps.back().carried : journal.swaps.back().replaced)
                .push_back(SaveCarriedEntry{name, *identity});
        } else if (line.substr(0, kStaging.size()) == kStaging) {
            const auto fields = SplitFields(line.substr(kStaging.size()));
            if (!fields || fields->size() != 2)
                return std::nullopt;
            const auto path = Resolve((*fields)[0], folder);
            const auto identity = ParseIdentity((*fields)[1]);
            if (!path || !identity)
                return std::nullopt;
            journal.staging.push_back(SaveStagingEntry{*path, *identity});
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
    const auto ended = BodyAndEnd(text);
    return !ended || SplitEnd(ended->second).first != Seal(ended->first);
}

bool IsSealedByThisUser(std::string_view text)
{
    const auto ended = BodyAndEnd(text);
    if (!ended)
        return false;
    const auto [seal, proof] = SplitEnd(ended->second);
    return !proof.empty() && seal == Seal(ended->first) && proof == ProofOf(seal);
}
