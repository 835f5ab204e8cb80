/*
 * Keeps the keys of one section in a compact form and copies them out into caller buffers. AddKey
 * cuts a name and a value to 64 and 512 bytes, appends both to one shared text string and records
 * a Span of the start offset and the packed lengths; a draw line's position also goes into
 * drawLines. NameOf and ValueOf unpack a Span back into views of that text. FindValue searches a
 * name index that ByName builds lazily and AddKey clears, and CopyValue fills the caller's buffer
 * zero-padded, optionally dropping quotes while keeping Shift JIS pairs whole.
 */
#include "FrameKit/Section.h"

#include "FrameKit/FileUtil.h"
#include "FrameKit/NameOrder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// The lengths a key keeps; they fit the bit fields a Span packs them into, which hold up to 127
// and 1023.
constexpr std::size_t kNameLimit = 64;
constexpr std::size_t kValueLimit = 512;
// Widths of the two length fields in Span::lengths; the draw mark is the single bit above both,
// bit 17.
constexpr std::uint32_t kNameBits = 7;
constexpr std::uint32_t kValueBits = 10;
constexpr std::uint32_t kDrawMark = 1u << (kNameBits + kValueBits);

std::string_view Cut(std::string_view text, std::size_t room)
{
    return text.substr(0, std::min(text.size(), room));
}

std::string_view Text(const char* text)
{
    return text == nullptr ? std::string_view() : std::string_view(text);
}

// Writes at most room bytes and then a NUL after them, so out must have room + 1 bytes.
void CopyCut(char* out, std::size_t room, std::string_view text)
{
    text = Cut(text, room);
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
}

// Zero-fills buffer and copies value into it, without its quotes when asked.
void CopyValue(std::string_view value, char* buffer, int size, bool stripQuotes)
{
    if (buffer == nullptr || size <= 0)
        return;
    std::memset(buffer, 0, static_cast<std::size_t>(size));
    // The last byte always stays NUL, so at most size - 1 bytes are copied.
    const std::size_t room = static_cast<std::size_t>(size) - 1;
    if (!stripQuotes) {
        CopyCut(buffer, room, value);
        return;
    }
    const std::size_t n = value.size();
    const auto lead = [&](std::size_t i) {
        return IsSjisLeadByte(static_cast<unsigned char>(value[i])) && i + 1 < n;
    };
    // The editor quotes a text without escaping it, so a value enclosed in
    // quotes is the text inside them, quotes within it included. Any other
    // value loses every quote.
    std::size_t last = 0;
    // Finds where the last character starts, stepping over the second byte of each Shift JIS pair,
    // so a pair whose second byte is a quote is not taken for a closing quote.
    for (std::size_t i = 0; i < n; ++i) {
        last = i;
        if (lead(i))
            ++i;
    }
    // For "ab" with its quotes, n is 4 and last is 3, so it is enclosed and the loop below copies
    // ab. A lone quote has last 0 and is not enclosed, so it is dropped; two quotes give an empty
    // text.
    const bool enclosed = n > 0 && value[0] == '"' && last > 0 && value[last] == '"';
    std::size_t out = 0;
    for (std::size_t i = enclosed ? 1 : 0; i < n && out < room; ++i) {
        if (enclosed && i == last)
            break;
        // A lead byte at the very end has no partner, because lead() needs i + 1 < n, and is
        // copied as a single byte; a pair that does not fit whole is left out rather than split.
        if (lead(i)) {
            // A quote byte trailing a lead byte belongs to the character.
            if (out + 2 > room)
                break;
            buffer[out++] = value[i];
            buffer[out++] = value[++i];
            continue;
        }
        // Inside enclosing quotes every byte is kept; otherwise quote bytes are dropped.
        if (value[i] != '"' || enclosed)
            buffer[out++] = value[i];
    }
}

// Draw kinds by name: 1 to 3 for the three known draw commands and 4 for any other name; DrawKind
// gives 0 for a key that is no draw line.
int DrawKindOf(std::string_view name)
{
    if (name == "DrawPicture")
        return 1;
    if (name == "DrawStrings")
        return 2;
    if (name == "DrawLine")
        return 3;
    return 4;
}

} // namespace

ZAV_Key::ZAV_Key(const char* keyName, const char* keyValue, bool drawLine)
    : ZAV_Key(Text(keyName), Text(keyValue), drawLine)
{
}

// Cuts the name and value to 64 and 512 bytes, the same limits a section stores them with.
ZAV_Key::ZAV_Key(std::string_view keyName, std::string_view keyValue, bool drawLine)
    : isDrawLine(drawLine ? 1 : 0), name(Cut(keyName, kNameLimit)), value(Cut(keyValue, kValueLimit))
{
}

bool ZAV_Key::NameEquals(const char* other) const
{
    // A null name matches nothing.
    return other && name == other;
}

void ZAV_Key::GetName(char* buffer, int size) const
{
    if (buffer == nullptr || size <= 0)
        return;
    std::memset(buffer, 0, static_cast<std::size_t>(size));
    CopyCut(buffer, static_cast<std::size_t>(size) - 1, name);
}

void ZAV_Key::GetValue(char* buffer, int size, bool stripQuotes) const
{
    CopyValue(value, buffer, size, stripQuotes);
}

int ZAV_Key::DrawKind() const
{
    return isDrawLine ? DrawKindOf(name) : 0;
}

ZAV_Section::ZAV_Section(const char* sectionName, int sectionTag) : tag(sectionTag)
{
    // Keeps at most 64 bytes, so the array's 65th byte stays NUL.
    CopyCut(name, sizeof name - 1, Text(sectionName));
}

bool ZAV_Section::NameEquals(const char* other) const
{
    return other && std::strcmp(name, other) == 0;
}

void ZAV_Section::AddKey(const char* keyName, const char* keyValue, bool isDrawLine)
{
    AddKey(Text(keyName), Text(keyValue), isDrawLine);
}

void ZAV_Section::AddKey(std::string_view keyName, std::string_view keyValue, bool isDrawLine)
{
    keyName = Cut(keyName, kNameLimit);
    keyValue = Cut(keyValue, kValueLimit);
    if (!m_keys)
        m_keys = std::make_unique<Keys>();
    Keys& k = *m_keys;
    // Positions and offsets are 32-bit; a text file of the kit is far smaller.
    if (k.spans.size() >= UINT32_MAX || k.text.size() + keyName.size() + keyValue.size() > UINT32_MAX)
        throw std::length_error("section too large");
    // Example: a 3-byte name, a 10-byte value, a draw line: 3 | 10 << 7 | 1 << 17 = 132355.
    const std::uint32_t lengths = static_cast<std::uint32_t>(keyName.size()) |
                                  static_cast<std::uint32_t>(keyValue.size()) << kNameBits |
                                  (isDrawLine ? kDrawMark : 0u);
    const Span span{static_cast<std::uint32_t>(k.text.size()), lengths};
    k.text.append(keyName);
    k.text.append(keyValue);
    if (isDrawLine)
        k.drawLines.push_back(static_cast<std::uint32_t>(k.spans.size()));
    k.spans.push_back(span);
    // Marks the name index stale; ByName rebuilds it on the next look-up because its size then
    // differs from spans.
    k.byName.clear();
}

int ZAV_Section::KeyCount() const
{
    return m_keys ? static_cast<int>(m_keys->spans.size()) : 0;
}

std::string_view ZAV_Section::NameOf(const Span& span) const
{
    // The low 7 bits are the name length; the name starts at span.at.
    return std::string_view(m_keys->text).substr(span.at, span.lengths & ((1u << kNameBits) - 1));
}

std::string_view ZAV_Section::ValueOf(const Span& span) const
{
    const std::uint32_t nameLength = span.lengths & ((1u << kNameBits) - 1);
    const std::uint32_t valueLength = (span.lengths >> kNameBits) & ((1u << kValueBits) - 1);
    // The value follows its name directly in text.
    return std::string_view(m_keys->text).substr(span.at + nameLength, valueLength);
}

ZAV_Key ZAV_Section::Key(int index) const
{
    if (index < 0 || index >= KeyCount())
        throw std::out_of_range("key index");
    const Span& span = m_keys->spans[static_cast<std::size_t>(index)];
    return ZAV_Key(NameOf(span), ValueOf(span), (span.lengths & kDrawMark) != 0);
}

const std::vector<std::uint32_t>& ZAV_Section::ByName() const
{
    // Callers make sure m_keys exists. The index lives in Keys behind a pointer, which is why this
    // const method can rebuild it.
    Keys& k = *m_keys;
    if (k.byName.size() != k.spans.size())
        k.byName = OrderByName(static_cast<std::uint32_t>(k.spans.size()),
                               [&](std::uint32_t at) { return NameOf(k.spans[at]); });
    return k.byName;
}

bool ZAV_Section::FindValue(const char* keyName, char* buffer, int size, int occurrence,
                            bool stripQuotes) const
{
    if (keyName == nullptr || !m_keys)
        return false;
    const std::string_view wanted(keyName);
    const std::vector<std::uint32_t>& order = ByName();
    // lower_bound needs byName sorted by name; it finds the first entry with the wanted name or,
    // if there is none, the entry where that name would go.
    const auto first =
        std::lower_bound(order.begin(), order.end(), wanted,
                         [&](std::uint32_t at, std::string_view n) { return NameOf(m_keys->spans[at]) < n; });
    // A negative occurrence counts as 0. With keys A, B, A and an index of 0, 2, 1, occurrence 1
    // of A lands on position 2, while occurrence 2 lands on B and the name check returns false.
    const std::size_t skip = occurrence < 0 ? 0 : static_cast<std::size_t>(occurrence);
    if (static_cast<std::size_t>(order.end() - first) <= skip)
        return false;
    const Span& span = m_keys->spans[first[static_cast<std::ptrdiff_t>(skip)]];
    if (NameOf(span) != wanted)
        return false;
    CopyValue(ValueOf(span), buffer, size, stripQuotes);
    return true;
}

bool ZAV_Section::GetDrawLine(int index, char* buffer, int size, int* kind) const
{
    if (index < 0 || buffer == nullptr || size <= 0 || !m_keys ||
        static_cast<std::size_t>(index) >= m_keys->drawLines.size())
        return false;
    // drawLines holds positions in spans, in file order.
    const Span& span = m_keys->spans[m_keys->drawLines[static_cast<std::size_t>(index)]];
    const std::string_view keyName = NameOf(span);
    std::memset(buffer, 0, static_cast<std::size_t>(size));
    const std::size_t room = static_cast<std::size_t>(size) - 1;
    // The buffer gets the name directly followed by the value, both cut together to size - 1
    // bytes; the kind is taken from the name alone.
    const std::size_t nameLength = std::min(keyName.size(), room);
    std::memcpy(buffer, keyName.data(), nameLength);
    CopyCut(buffer + nameLength, room - nameLength, ValueOf(span));
    if (kind != nullptr)
        *kind = DrawKindOf(keyName);
    return true;
}
