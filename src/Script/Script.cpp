/*
 * Reads and writes line-based Shift JIS script files through a CScript that is Closed, in Read
 * mode or in Write mode. Reading loads the whole file into m_text and walks it with the m_next
 * offset. NextRawLine yields each non-blank line with its comment stripped, and ReadLine,
 * FindSection and GetKeyValue decode that line to UTF-8, rewinding m_next when they cannot use it.
 * Writing converts each UTF-8 line to Shift JIS and appends it to m_pending with a CRLF ending.
 * Only Close hands the gathered text to m_file and commits it, and any refused line sets
 * m_writeFailed so that Close drops the file instead.
 */
#include "Script/Script.h"

#include "Core/ErrorCheck.h"
#include "Platform/RegularFile.h"
#include "Platform/ShiftJis.h"
#include "Script/ScriptPath.h"
#include "Script/ScriptText.h"

#include <charconv>
#include <new>
#include <sys/stat.h>

namespace {

// Script files are small; anything larger is not one of ours.
constexpr long long kMaxScriptBytes = 16LL * 1024 * 1024;

// Fills bytes only on success; on failure bytes is left as it was. The kMaxScriptBytes cap is
// passed to ReadRegularFile together with the path.
bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    auto read = ReadRegularFile(path, kMaxScriptBytes);
    if (!read)
        return false;
    bytes = std::move(*read);
    return true;
}

// Whether an undecodable key line is the line of `key`. "=" is never the second
// byte of a character, so the first "=" byte ends the key.
bool RawLineHoldsKey(std::string_view bytes, std::string_view key)
{
    // An "=" in first place gives an empty name, which GetKeyValue refuses as well, so both sides
    // agree.
    const std::size_t equals = bytes.find('=');
    if (equals == std::string_view::npos || equals == 0)
        return false;
    // Only the name part is decoded, so a line whose bad bytes lie in the value alone still names
    // its key. For example, "Title=<bad bytes>" asked as "Title" gives true.
    const auto name = ShiftJisToUtf8(TrimScriptBlanksRight(bytes.substr(0, equals)));
    return name && *name == key;
}

} // namespace

// Discard throws away any staged write, so destroying a script that is open for writing never
// commits it.
CScript::~CScript()
{
    Discard();
}

// Returns to Closed with both buffers and the path cleared. m_file is not touched here, so Close
// and Discard deal with it before calling Reset.
void CScript::Reset()
{
    m_mode = Mode::Closed;
    m_path.clear();
    m_folder.clear();
    m_text.clear();
    m_next = 0;
    m_pending.clear();
    m_writeFailed = false;
}

int CScript::OpenRead(const std::string& path)
{
    // The fields change only after the whole file has been read, so a failed check inside the step
    // leaves them as they were.
    const int ok = RunStep([&] {
        BoolCheck(m_mode == Mode::Closed, 0);
        BoolCheck(!path.empty(), 0);
        std::string bytes;
        BoolCheck(ReadWholeFile(path, bytes), 0);
        m_text = std::move(bytes);
        m_next = 0;
        m_undecodable = false;
        m_path = path;
        m_folder = ScriptFolderOf(path);
        m_mode = Mode::Read;
    });
    // The mode test keeps a script that is already open intact. Opening it again fails at the
    // first check, and only a script that stayed Closed is reset.
    if (!ok && m_mode == Mode::Closed)
        Reset();
    return ok;
}

int CScript::OpenWrite(const std::string& path)
{
    return RunStep([&] {
        BoolCheck(m_mode == Mode::Closed, 0);
        BoolCheck(!path.empty(), 0);
        // The lines go to a staged file beside the target; Close swaps it in.
        BoolCheck(m_file.Open(path), 0);
        // Lines gather in memory and reach m_file only in Close.
        m_pending.clear();
        m_writeFailed = false;
        m_path = path;
        m_folder = ScriptFolderOf(path);
        m_mode = Mode::Write;
    });
}

int CScript::Close()
{
    // A second Close on the same script returns 0.
    if (m_mode == Mode::Closed)
        return 0;
    if (m_mode == Mode::Read) {
        Reset();
        return 1;
    }
    if (m_writeFailed) {
        Discard();
        return 0;
    }
    // Commit runs only after Write succeeds. Discard then runs on both outcomes, before Reset
    // clears the state.
    const bool ok = m_file.Write(m_pending.data(), m_pending.size()) && m_file.Commit();
    m_file.Discard();
    Reset();
    return ok ? 1 : 0;
}

void CScript::Discard()
{
    m_file.Discard();
    Reset();
}

int CScript::WriteLine(std::string_view line)
{
    if (m_mode != Mode::Write)
        return 0;
    const int ok = RunStep([&] {
        // The explicit length 3 puts the NUL into the set. A line holding CR, LF or NUL would read
        // back as more than one line, so it is refused.
        BoolCheck(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos, 0);
        const auto sjis = Utf8ToShiftJis(line);
        BoolCheck(sjis.has_value(), 0);
        m_pending += *sjis;
        m_pending += "\r\n";
    });
    // One refused line spoils the whole file, because Close sees m_writeFailed and discards
    // everything pending.
    if (!ok)
        m_writeFailed = true;
    return ok;
}

int CScript::WriteSection(std::string_view name)
{
    std::string line;
    line.reserve(name.size() + 2);
    line += '[';
    line += name;
    line += ']';
    return WriteLine(line);
}

int CScript::WriteKeyValue(std::string_view key, std::string_view value)
{
    if (m_mode != Mode::Write)
        return 0;
    std::string line;
    line.reserve(key.size() + value.size() + 1);
    line += key;
    line += '=';
    line += value;
    // What a reader would make of the line must be this key and this value.
    std::string check = line;
    StripComment(check);
    const bool readsBack = !key.empty() && key.find('=') == std::string_view::npos &&
                           TrimScriptBlanks(check) == line && TrimScriptBlanksRight(key) == key &&
                           TrimScriptBlanksLeft(value) == value && !IsSectionLine(line);
    // A refusal marks the file as failed, just like a bad line does, so Close will not commit.
    if (!readsBack) {
        m_writeFailed = true;
        return 0;
    }
    return WriteLine(line);
}

int CScript::WriteKeyInt(std::string_view key, std::int32_t value)
{
    // An int32 needs at most 11 characters ("-2147483648"), so 16 always fits and the error code
    // is ignored.
    char buffer[16];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)error;
    return WriteKeyValue(key, std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

bool CScript::NextRawLine(std::string& bytes)
{
    while (m_next < m_text.size()) {
        // A line ends at LF; a CR before it belongs to the line end.
        std::size_t end = m_text.find('\n', m_next);
        if (end == std::string::npos)
            end = m_text.size();
        std::size_t stop = end;
        if (stop > m_next && m_text[stop - 1] == '\r')
            --stop;
        std::string text = m_text.substr(m_next, stop - m_next);
        // Without a final LF, end is the text size, so m_next passes the size by one and the loop
        // stops. For example, "a\r\nb" yields "a" and then "b".
        m_next = end + 1;
        // Blanks are never the second byte of a character, so trimming the
        // bytes is safe.
        StripShiftJisComment(text);
        const std::string_view trimmed = TrimScriptBlanks(text);
        // Blank and comment-only lines are passed over, so one call may consume several lines.
        if (!trimmed.empty()) {
            bytes = trimmed;
            return true;
        }
    }
    return false;
}

int CScript::ReadLine(std::string& line)
{
    if (m_mode != Mode::Read)
        return 0;
    const std::size_t start = m_next;
    std::string bytes;
    if (!NextRawLine(bytes))
        return 0;
    auto text = ShiftJisToUtf8(bytes);
    if (!text) {
        // Rewinding keeps the bad line as the next one, so later reads stop at it instead of
        // skipping it. m_undecodable records why the read stopped.
        m_next = start;
        m_undecodable = true;
        return 0;
    }
    line = std::move(*text);
    return 1;
}

int CScript::IsSectionLine(std::string_view line)
{
    // "[]" also counts as a section, one with an empty name.
    return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

int CScript::FindSection(std::string& name)
{
    // Both catches turn a failed check or an allocation failure into a return of 0.
    try {
        std::string line;
        BoolCheck(ReadLine(line), 0);
        // A line that is not a section is still consumed, and it is handed back in name with 0 so
        // the caller sees what stood there.
        if (!IsSectionLine(line)) {
            name = line;
            return 0;
        }
        name = line.substr(1, line.size() - 2);
        return 1;
    } catch (int) {
    } catch (const std::bad_alloc&) {
    }
    return 0;
}

int CScript::GetKeyValue(std::string_view key, std::string& value)
{
    // Saved for rewinding, so a failed ask leaves the line for the next call. With "B=2" next,
    // GetKeyValue("A") fails and GetKeyValue("B") still returns "2". Keys must therefore be asked
    // for in file order.
    const std::size_t remembered = m_next;
    const int ok = RunStep([&] {
        BoolCheck(m_mode == Mode::Read, 0);
        std::string bytes;
        BoolCheck(NextRawLine(bytes), 0);
        auto decoded = ShiftJisToUtf8(bytes);
        if (!decoded) {
            // The flag is set only when the undecodable line is this key's own line, so an
            // unrelated bad line just fails the ask.
            if (RawLineHoldsKey(bytes, key))
                m_undecodable = true;
            BoolCheck(false, 0);
        }
        const std::string line = std::move(*decoded);
        const std::size_t equals = line.find('=');
        BoolCheck(equals != std::string::npos && equals >= 1, 0);
        BoolCheck(!IsSectionLine(line), 0);
        // Blanks around "=" are ignored. For example, "Unit = 2" asked as "Unit" yields the value
        // "2".
        BoolCheck(TrimScriptBlanksRight(std::string_view(line).substr(0, equals)) == key, 0);
        value = TrimScriptBlanksLeft(std::string_view(line).substr(equals + 1));
    });
    // When the script is not in Read mode, m_next is left alone.
    if (!ok && m_mode == Mode::Read)
        m_next = remembered;
    return ok;
}
