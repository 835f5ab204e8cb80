/*
 * Reads section/key text line by line with Shift-JIS awareness. ParseLines splits the input at
 * line breaks, skips blank and ";" lines, opens a section at each "[name]" line and hands every
 * later line to ParseKeyLine for the newest section. ParseIndexed then fills m_byName so that
 * FindSection can binary-search by name. Parse and ParseMemory clear the previous result before
 * parsing, and the HEADER getters decode fixed keys through GetValue.
 */
#include "FrameKit/Parser.h"

#include "FrameKit/NameOrder.h"
#include "FrameKit/PackageErrorCode.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Line text beyond kLineLimit bytes is dropped, and a key name that reaches kKeyNameLimit bytes
// drops the whole line.
constexpr std::size_t kLineLimit = 512;
constexpr std::size_t kKeyNameLimit = 64;

bool Lead(const char* p, const char* end)
{
    return IsSjisLeadByte(static_cast<unsigned char>(*p)) && p + 1 < end;
}

// The key name is the text before the first "=" or "(" with spaces removed, so "Hd Rev = 1" names
// "HdRev"; a line with neither delimiter is ignored. For "(", the value starts at the parenthesis,
// so "Draw (1,2)" stores name "Draw" with value "(1,2)" as a call.
void ParseKeyLine(ZAV_Section& section, const std::string& line, std::size_t pos)
{
    std::string name;
    std::size_t i = pos;
    bool found = false;
    bool call = false;
    while (i < line.size()) {
        char c = line[i];
        if (c == '=' || c == '(') {
            found = true;
            call = c == '(';
            break;
        }
        std::size_t width = IsSjisLeadByte(static_cast<unsigned char>(c)) && i + 1 < line.size() ? 2 : 1;
        if (c != ' ') {
            name.append(line, i, width);
            if (name.size() >= kKeyNameLimit)
                return;
        }
        i += width;
    }
    if (!found)
        return;
    std::size_t v = call ? i : i + 1;
    while (v < line.size() && line[v] == ' ')
        ++v;
    std::size_t e = v;
    bool quoted = false;
    while (e < line.size()) {
        char c = line[e];
        if (IsSjisLeadByte(static_cast<unsigned char>(c)) && e + 1 < line.size()) {
            e += 2;
            continue;
        }
        // A quote right after "%" does not toggle quoting, and a ";" inside quotes is kept, so
        // `"a;b" ; c` yields the value `"a;b" ` with the space before the ";" left in.
        if (c == '"' && !(e > v && line[e - 1] == '%'))
            quoted = !quoted;
        else if (c == ';' && !quoted)
            break;
        ++e;
    }
    // The kit's texts are C strings: a NUL byte ends a name or a value.
    std::string_view value(line.data() + v, e - v);
    value = value.substr(0, value.find('\0'));
    section.AddKey(std::string_view(name.c_str()), value, call);
}

} // namespace

ZAVParser::ZAVParser()
{
    // Zeroing the array lets a default parser hold an empty path, and strncpy below copies at most
    // one byte less than the array, so the last byte stays NUL and the path is always terminated.
    std::memset(m_path, 0, sizeof m_path);
}

ZAVParser::ZAVParser(const char* path) : ZAVParser()
{
    if (path != nullptr)
        std::strncpy(m_path, path, sizeof m_path - 1);
}

int ZAVParser::Parse(const char* stopSection)
{
    return ZavGuard([&]() -> int {
        m_sections.clear();
        m_byName.clear();
        if (!FileExists(m_path))
            return ZAV_ERR_NOT_FOUND;
        ZAV_FileUtil file(m_path, true, false);
        if (!file.IsOpen())
            return ZAV_ERR_FILE_IO;
        std::uint32_t size = 0;
        if (int rc = file.GetSize(&size))
            return rc;
        if (size > kZavMaxTextFile)
            return ZAV_ERR_FILE_IO;
        // The buffer has one spare zero byte, but only size bytes are parsed.
        std::vector<char> bytes(size + 1u);
        if (int rc = file.Read(size, bytes.data()))
            return rc;
        return ParseIndexed(bytes.data(), size, stopSection);
    });
}

int ZAVParser::ParseMemory(const char* bytes, std::size_t count, const char* stopSection)
{
    return ZavGuard([&]() -> int {
        m_sections.clear();
        m_byName.clear();
        // A null pointer with zero count is an empty input and parses to no sections with ZAV_OK.
        if (bytes == nullptr && count != 0)
            return ZAV_ERR_ARGUMENT;
        return ParseIndexed(bytes, count, stopSection);
    });
}

int ZAVParser::ParseLines(const char* bytes, std::size_t count, const char* stopSection)
{
    const char* p = bytes;
    const char* end = bytes + count;
    bool stopAfterThis = false;
    std::string line;
    line.reserve(kLineLimit);
    while (p < end) {
        line.clear();
        // A lead byte and its trail byte are taken together, so a trail byte equal to CR or LF
        // does not end the line; bytes over the limit are still consumed.
        while (p < end && *p != '\r' && *p != '\n') {
            std::size_t width = Lead(p, end) ? 2 : 1;
            if (line.size() + width <= kLineLimit)
                line.append(p, width);
            p += width;
        }
        // After the break character, one more CR or LF is consumed, so CRLF counts as one break;
        // "\n\n" is also taken together, which only skips an empty line.
        if (p < end) {
            ++p;
            if (p < end && (*p == '\r' || *p == '\n'))
                ++p;
        }
        std::size_t pos = line.find_first_not_of(" \t");
        if (pos == std::string::npos || line[pos] == ';')
            continue;
        // A "[" line without "]" stops with ZAV_ERR_SYNTAX, and the sections read so far stay in
        // place and are still indexed.
        if (line[pos] == '[') {
            std::size_t close = line.find(']', pos + 1);
            if (close == std::string::npos)
                return ZAV_ERR_SYNTAX;
            m_sections.push_back(
                std::make_unique<ZAV_Section>(line.substr(pos + 1, close - pos - 1).c_str()));
            // Parsing ends at the first section header after stopSection, so stopSection's keys
            // are read and that following section is added with no keys.
            if (stopAfterThis)
                return ZAV_OK;
            stopAfterThis = stopSection != nullptr && m_sections.back()->NameEquals(stopSection);
            continue;
        }
        // Key lines before the first section have no owner and are dropped.
        if (!m_sections.empty())
            ParseKeyLine(*m_sections.back(), line, pos);
    }
    return ZAV_OK;
}

int ZAVParser::ParseIndexed(const char* bytes, std::size_t count, const char* stopSection)
{
    // The index is built even when ParseLines fails, so a partial result can still be searched.
    const int rc = ParseLines(bytes, count, stopSection);
    // The first section of a name is found by a binary search, so that asking
    // a section for each of its lines in turn stays linear.
    m_byName = OrderByName(static_cast<std::uint32_t>(m_sections.size()),
                           [&](std::uint32_t at) { return std::string_view(m_sections[at]->name); });
    return rc;
}

const ZAV_Section* ZAVParser::FindSection(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    // The search relies on m_byName sorting names the way strcmp orders them; NameEquals confirms
    // the hit, and because ties are ordered by position, the earliest section of a name is
    // returned.
    const auto at =
        std::lower_bound(m_byName.begin(), m_byName.end(), name, [&](std::uint32_t i, const char* n) {
            return std::strcmp(m_sections[i]->name, n) < 0;
        });
    if (at == m_byName.end() || !m_sections[*at]->NameEquals(name))
        return nullptr;
    return m_sections[*at].get();
}

bool ZAVParser::GetValue(const char* section, const char* key, char* out, int outSize, int occurrence,
                         bool unquote) const
{
    const ZAV_Section* s = FindSection(section);
    return s != nullptr && s->FindValue(key, out, outSize, occurrence, unquote);
}

bool ZAVParser::GetCallLine(const char* section, int index, char* out, int outSize, int* kind) const
{
    const ZAV_Section* s = FindSection(section);
    return s != nullptr && s->GetDrawLine(index, out, outSize, kind);
}

// Spaces and digits are read only within the first 10 bytes, and reading stops at the first
// non-digit, so " 1.10" gives 1 and a value with no digits gives 0 with success; a running value
// above 255 fails.
bool ZavIntegerPart(const char* value, int* result)
{
    std::size_t i = 0;
    while (i < 10 && value[i] == ' ')
        ++i;
    int n = 0;
    for (; i < 10 && value[i] >= '0' && value[i] <= '9'; ++i) {
        n = n * 10 + (value[i] - '0');
        if (n > 255)
            return false;
    }
    *result = n;
    return true;
}

// The digits after the first "." are read as a number, so "1.10" gives 10, "1.05" gives 5 and "1."
// gives 0; a value without a dot fails.
bool ZavFractionDigits(const char* value, int* result)
{
    const std::size_t len = strnlen(value, 10);
    const char* dot = static_cast<const char*>(std::memchr(value, '.', len));
    if (dot == nullptr)
        return false;
    int n = 0;
    for (std::size_t i = static_cast<std::size_t>(dot - value) + 1;
         i < len && value[i] >= '0' && value[i] <= '9'; ++i) {
        n = n * 10 + (value[i] - '0');
        if (n > 255)
            return false;
    }
    *result = n;
    return true;
}

int ZAVParser::GetRevisionMajor(unsigned char* major) const
{
    char v[513];
    int n = 0;
    if (!GetValue("HEADER", "HdRevision", v, sizeof v, -1, true) || !ZavIntegerPart(v, &n))
        return ZAV_ERR_SYNTAX;
    *major = static_cast<unsigned char>(n);
    return ZAV_OK;
}

int ZAVParser::GetRevisionMinor(unsigned char* minor) const
{
    char v[513];
    int n = 0;
    if (!GetValue("HEADER", "HdRevision", v, sizeof v, -1, true) || !ZavFractionDigits(v, &n))
        return ZAV_ERR_SYNTAX;
    *minor = static_cast<unsigned char>(n);
    return ZAV_OK;
}

int ZAVParser::GetDirection(int* direction) const
{
    char v[513];
    if (!GetValue("HEADER", "HdDirection", v, sizeof v, -1, true))
        return ZAV_ERR_SYNTAX;
    // Only these exact spellings are accepted, with case respected.
    if (std::strcmp(v, "Vertical") == 0)
        *direction = 0;
    else if (std::strcmp(v, "Horizontal") == 0)
        *direction = 1;
    else
        return ZAV_ERR_SYNTAX;
    return ZAV_OK;
}

int ZAVParser::GetMargins(int* top, int* second, int* third, int* fourth) const
{
    char v[513];
    if (!GetValue("HEADER", "HdMargines", v, sizeof v, -1, true))
        return ZAV_ERR_SYNTAX;
    int values[4] = {};
    int count = 0;
    std::string number;
    // Only the first 30 bytes are read, and the virtual "," after the end closes the last number.
    // Spaces are skipped even inside numbers, so "1 2" reads as 12. For "10, -5,0,3", the results
    // are 10, -5, 0 and 3; a fifth number, an empty field or a "-" that is not the first character
    // fails.
    const std::size_t len = strnlen(v, 30);
    for (std::size_t i = 0; i <= len; ++i) {
        char c = i < len ? v[i] : ',';
        if (c == ' ')
            continue;
        if ((c >= '0' && c <= '9') || c == '-') {
            // The 11-character cap keeps stoll within range, and the check below limits each
            // number to the int32 range.
            if (number.size() >= 11)
                return ZAV_ERR_SYNTAX;
            number += c;
            continue;
        }
        if (c != ',' || count == 4 || number.empty() || number.find('-', 1) != std::string::npos ||
            number == "-")
            return ZAV_ERR_SYNTAX;
        long long n = std::stoll(number);
        if (n < INT32_MIN || n > INT32_MAX)
            return ZAV_ERR_SYNTAX;
        values[count++] = static_cast<int>(n);
        number.clear();
    }
    if (count != 4)
        return ZAV_ERR_SYNTAX;
    *top = values[0];
    *second = values[1];
    *third = values[2];
    *fourth = values[3];
    return ZAV_OK;
}
