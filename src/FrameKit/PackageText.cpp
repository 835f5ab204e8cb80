/*
 * Converts names between UTF-8 and CP932 through iconv, and splits, upper-cases and compares CP932
 * references while stepping over double-byte characters. Using IsSjisLeadByte to skip each lead
 * byte with its trail byte means a trail byte that equals "\" or a lowercase letter is never taken
 * as a separator or folded. Convert serves both conversion entry points, and ZavSameNameNoCase
 * relies on ZavFoldedName.
 */
#include "FrameKit/PackageText.h"

#include "FrameKit/FileUtil.h"

#include <iconv.h>
#include <memory>

namespace {

bool Convert(const char* to, const char* from, const std::string& in, std::string& out)
{
    out.clear();
    iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    std::unique_ptr<void, int (*)(iconv_t)> guard(cd, ::iconv_close);
    // Four output bytes per input byte plus four leaves room for the conversion; if that were too
    // small, iconv would fail instead of overrunning, and the call would return false.
    std::string buffer(in.size() * 4 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = buffer.data();
    std::size_t dstLeft = buffer.size();
    if (::iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1))
        return false;
    // The call with null input flushes any pending shift state into the output so the result is
    // complete.
    if (::iconv(cd, nullptr, nullptr, &dst, &dstLeft) == static_cast<std::size_t>(-1))
        return false;
    out.assign(buffer.data(), buffer.size() - dstLeft);
    // A NUL in the converted text counts as failure, because package names are kept as
    // NUL-terminated fields.
    return out.find('\0') == std::string::npos;
}

std::size_t LastBackslash(const std::string& text)
{
    std::size_t last = std::string::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A lead byte with a byte after it consumes both, so a "\" trail byte is never a
        // separator; a lead byte in the last position is treated as a single byte.
        if (IsSjisLeadByte(c) && i + 1 < text.size()) {
            ++i;
            continue;
        }
        if (c == '\\')
            last = i;
    }
    return last;
}

unsigned char Upper(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? c - 32 : c;
}

} // namespace

bool ZavUtf8ToCp932(const std::string& utf8, std::string& out)
{
    return Convert("CP932", "UTF-8", utf8, out);
}

bool ZavCp932ToUtf8(const std::string& cp932, std::string& out)
{
    return Convert("UTF-8", "CP932", cp932, out);
}

std::string ZavReferenceName(const std::string& reference)
{
    const std::size_t sep = LastBackslash(reference);
    return sep == std::string::npos ? reference : reference.substr(sep + 1);
}

std::string ZavReferenceFolder(const std::string& reference)
{
    const std::size_t sep = LastBackslash(reference);
    return sep == std::string::npos ? std::string() : reference.substr(0, sep);
}

std::string ZavHostName(const std::string& path)
{
    const std::size_t sep = path.rfind('/');
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

bool ZavSameNameNoCase(const std::string& a, const std::string& b)
{
    // Folding keeps the length, so names of different sizes can never match and are rejected
    // before folding.
    return a.size() == b.size() && ZavFoldedName(a) == ZavFoldedName(b);
}

std::string ZavFoldedName(const std::string& name)
{
    std::string out = name;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (IsSjisLeadByte(c) && i + 1 < out.size())
            ++i;
        else
            out[i] = static_cast<char>(Upper(c));
    }
    return out;
}
