/*
 * Splits, joins and normalises path texts, and converts the Windows-form references that layout
 * files store into native paths and back. Anonymous helpers find where the name starts, compare
 * without regard to ASCII case, classify stored absolute forms and fold "." and ".." by text
 * alone. LookUpStoredReference is the one function that looks at entries on disk: it walks the
 * folded components in order, and its match only ever moves to later ReferenceMatch values.
 */
#include "Core/Path.h"

#include "Platform/ShiftJis.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// The index just past the last "/", or 0 without one: "/a/b.jpg" gives 3, "b.jpg" gives 0.
std::size_t NameStart(std::string_view path)
{
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool IsStoredAbsolute(std::string_view path)
{
    // A letter and a colon, as in "C:\x"; the cast keeps bytes above 127 from reaching isalpha as
    // negative values.
    const bool drive =
        path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
    const bool network = path.size() >= 2 && path[0] == '\\' && path[1] == '\\';
    return drive || network || (!path.empty() && path[0] == '/');
}

// Drive-letter and network paths name another system's files.
bool IsForeignAbsolute(std::string_view path)
{
    return IsStoredAbsolute(path) && path[0] != '/';
}

// The components of a native path with "." and ".." folded; ".." at the root stays there.
std::vector<std::string> FoldedComponents(std::string_view path)
{
    const bool rooted = !path.empty() && path[0] == '/';
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Running until start passes size visits a trailing empty part, which is dropped like any
    // empty part or ".": "a//./b/" gives {a, b}.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view part = path.substr(start, end - start);
        // ".." removes the last real component. With nothing to remove, a rooted path drops it and
        // a relative one keeps it: "/../x" gives {x}, "../x" gives {.., x}.
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!rooted)
                parts.emplace_back(part);
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        start = end + 1;
    }
    return parts;
}

bool EntryExists(const std::string& path)
{
    std::error_code error;
    // symlink_status does not follow links, so a link whose target is gone still occupies its
    // name.
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found &&
           !error;
}

// The entries of `folder` whose names equal `name` without regard to ASCII case.
std::vector<std::string> CaseBlindMatches(const std::string& folder, const std::string& name)
{
    std::vector<std::string> matches;
    std::error_code error;
    // A folder that cannot be opened yields no matches, which the caller takes as a missing
    // component; a read error stops the scan with the matches so far.
    std::filesystem::directory_iterator it(folder, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::string entry = it->path().filename().string();
        if (EqualsIgnoringAsciiCase(entry, name))
            matches.push_back(std::move(entry));
    }
    return matches;
}

std::string Replaced(std::string_view text, char from, char to)
{
    std::string out(text);
    std::replace(out.begin(), out.end(), from, to);
    return out;
}

} // namespace

std::string GetFileNameFromPath(std::string_view path, bool withExtension)
{
    std::string_view name = path.substr(NameStart(path));
    if (!withExtension) {
        // Only the last dot is cut: "b.tar.gz" gives "b.tar", and ".hidden" gives an empty name.
        const auto dot = name.rfind('.');
        if (dot != std::string_view::npos)
            name = name.substr(0, dot);
    }
    return std::string(name);
}

std::string GetFileExtension(std::string_view path)
{
    const std::string_view name = path.substr(NameStart(path));
    // The dot is searched for in the name alone, so "/a.b/c" has no extension.
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

std::string GetFolderFromPath(std::string_view path)
{
    const std::size_t start = NameStart(path);
    if (start == 0)
        return {};
    if (start == 1)
        return "/";
    return std::string(path.substr(0, start - 1));
}

std::string CombinePath(std::string_view folder, std::string_view name)
{
    std::string out(folder);
    if (!out.empty() && out.back() == '/')
        out.pop_back();
    // Only "./" marks a dot-relative name: "..", ".hidden" are plain names.
    if (name.size() >= 2 && name[0] == '.' && name[1] == '/') {
        // The name's own "/" is kept, so "/lay" and "./a.jpg" give "/lay/a.jpg".
        out.append(name.substr(1));
        return out;
    }
    if (name.empty() || name[0] != '/')
        out += '/';
    out.append(name);
    return out;
}

std::string NormalPath(const std::string& path)
{
    if (path.empty())
        return {};
    std::error_code error;
    std::filesystem::path given(path);
    if (given.is_relative())
        given = std::filesystem::absolute(given, error);
    // lexically_normal works on the text only, so links are not resolved; it keeps the trailing
    // "/" of "/a/b/", which the loop removes while leaving a lone "/".
    std::string normal = given.lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

std::optional<std::string> PlainAbsolute(const std::string& path)
{
    if (path.empty() || path[0] != '/')
        return std::nullopt;
    // ".." is refused before normalising, since lexically_normal would fold it away.
    for (const auto& part : std::filesystem::path(path))
        if (part == "..")
            return std::nullopt;
    std::string normal = NormalPath(path);
    if (normal == "/")
        return std::nullopt;
    return normal;
}

std::string_view WithoutTrailingSlashes(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return path;
}

bool IsInFolder(std::string_view path, std::string_view folder)
{
    folder = WithoutTrailingSlashes(folder);
    path = WithoutTrailingSlashes(path);
    if (folder == "/")
        return path.substr(0, 1) == "/";
    // A matching prefix with a "/" right after it: "/lay" holds "/lay/a" but not "/layout".
    return path == folder || (path.substr(0, folder.size()) == folder && path[folder.size()] == '/');
}

bool IsDotRelativePath(std::string_view path)
{
    return !path.empty() && path[0] == '.';
}

std::string MakeDotRelativePath(std::string_view baseFolder, std::string_view fullPath)
{
    std::string_view base = baseFolder;
    if (!base.empty() && base.back() == '/')
        base.remove_suffix(1);
    // The base must be followed by "/" in a strictly longer path, so "/layout/a.jpg" is not below
    // "/lay", and the base itself comes back unchanged.
    const bool below = fullPath.size() > base.size() && fullPath.substr(0, base.size()) == base &&
                       fullPath[base.size()] == '/';
    if (!below)
        return std::string(fullPath);
    // Appended rather than concatenated: GCC's -Wrestrict misreads the operator+ form.
    std::string relative(1, '.');
    // The appended part begins with its "/", so "." and "/img/a.jpg" make "./img/a.jpg".
    relative.append(fullPath.substr(base.size()));
    return relative;
}

std::size_t PathShiftJisBytes(std::string_view path)
{
    return ShiftJisByteCount(path);
}

bool IsChosenPathTooLong(std::string_view path)
{
    // A path exactly at the limit counts as too long: 260 bytes fails, 259 passes.
    return PathShiftJisBytes(path) >= kMaxChosenPathBytes;
}

bool IsSavedPathTooLong(std::string_view fullPath)
{
    return PathShiftJisBytes(fullPath) >= kMaxSavedPathBytes;
}

bool IsJpegFileName(std::string_view path)
{
    const std::string ext = GetFileExtension(path);
    // Only the last extension counts: "a.jpg.png" is not a JPEG name.
    return EqualsIgnoringAsciiCase(ext, ".jpg") || EqualsIgnoringAsciiCase(ext, ".jpeg");
}

std::string StoredReferenceToNative(std::string_view stored)
{
    // An absolute reference keeps even its backslashes: "C:\img\a.jpg" stays as it is.
    if (IsStoredAbsolute(stored))
        return std::string(stored);
    return Replaced(stored, '\\', '/');
}

std::string NativeToStoredReference(std::string_view native)
{
    if (IsStoredAbsolute(native))
        return std::string(native);
    return Replaced(native, '/', '\\');
}

ReferenceLookup LookUpStoredReference(std::string_view layoutFolder, std::string_view stored)
{
    ReferenceLookup lookup;
    // Nothing to look up: the reference comes back as stored, with the default Missing match.
    if (stored.empty() || IsForeignAbsolute(stored)) {
        lookup.path = std::string(stored);
        return lookup;
    }
    const std::string native = Replaced(stored, '\\', '/');
    const std::string joined = native[0] == '/' ? native : CombinePath(layoutFolder, native);
    lookup.match = ReferenceMatch::Exact;
    const bool rooted = joined[0] == '/';
    std::string folder = rooted ? "/" : ".";
    std::string path;
    for (std::string& part : FoldedComponents(joined)) {
        // A relative path's first component gets no leading "/"; a rooted path gets "/" before
        // every component.
        const std::string prefix = path.empty() && !rooted ? std::string() : path + '/';
        std::string next = prefix + part;
        // No lookup happens once a component is Missing or Ambiguous, so later components are
        // appended as written. For example, "/lay/Image/A.JPG" with "/lay/image/a.jpg" on disk
        // finds "image", then "a.jpg", and ends CaseBlind.
        if (lookup.match <= ReferenceMatch::CaseBlind && !EntryExists(next)) {
            const std::vector<std::string> matches = CaseBlindMatches(folder, part);
            if (matches.size() == 1) {
                next = prefix + matches.front();
                lookup.match = ReferenceMatch::CaseBlind;
            } else if (matches.empty()) {
                lookup.match = ReferenceMatch::Missing;
            } else {
                // Several matches take none: the component stays as written, and its folder and
                // name are kept for the caller.
                lookup.match = ReferenceMatch::Ambiguous;
                lookup.ambiguousFolder = folder;
                lookup.ambiguousName = part;
            }
        }
        path = std::move(next);
        folder = path;
    }
    // The last folder reached: the start itself when there was no component.
    lookup.path = std::move(folder);
    return lookup;
}

std::string ResolveStoredReference(std::string_view layoutFolder, std::string_view stored)
{
    return LookUpStoredReference(layoutFolder, stored).path;
}

std::string MakeStoredReference(std::string_view layoutFolder, std::string_view fullPath)
{
    // For example, "/lay" and "/lay/img/a.jpg" give ".\img\a.jpg"; a path outside "/lay" stays
    // absolute, with its "/".
    return NativeToStoredReference(MakeDotRelativePath(layoutFolder, fullPath));
}
