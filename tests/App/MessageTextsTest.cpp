// Every message box the program can show has a text. The text ids are read
// from the program's sources at test time: every call that hands an id to a
// box, through every function (or lambda) that passes an id parameter of
// its own on (found by following them from the boxes' entry points), with
// the id a literal, a named constant, what the calling function assigns to
// its variable (each branch of a choice) or what a function it calls
// returns. Each must have a text in the shipped Localize.ini. And a box
// asked for without its text still says something: the general error's
// text, the gap logged so that it can be traced.
#include "App/MemoryCards.h"
#include "App/MessageBoxes.h"
#include "App/support/AppTestSupport.h"
#include "Core/LocalizeScript.h"
#include "Core/ProgramLog.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

struct Source
{
    std::string file; // relative to src/
    std::string text;
};

std::vector<Source> ProgramSources()
{
    std::vector<Source> sources;
    const fs::path root = fs::path(ZAV_SOURCE_DIR) / "src";
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
            continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        sources.push_back({fs::relative(entry.path(), root).string(), text.str()});
    }
    return sources;
}

bool IsWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

std::string Trim(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

bool IsIdentifier(const std::string& s)
{
    return !s.empty() && !std::isdigit(static_cast<unsigned char>(s[0])) &&
           std::all_of(s.begin(), s.end(), IsWordChar);
}

bool IsNumber(const std::string& s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(c) != 0; });
}

// Where the string or character literal that starts at `i` ends.
std::size_t LiteralEnd(const std::string& text, std::size_t i)
{
    const char quote = text[i];
    std::size_t j = i + 1;
    while (j < text.size() && text[j] != quote)
        j += text[j] == '\\' ? 2 : 1;
    return std::min(j, text.size() - 1);
}

// The position of the bracket that closes the one at `open`; npos when none.
std::size_t Closing(const std::string& text, std::size_t open)
{
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'')
            i = LiteralEnd(text, i);
        else if (c == '(' || c == '[' || c == '{')
            ++depth;
        else if ((c == ')' || c == ']' || c == '}') && --depth == 0)
            return i;
    }
    return std::string::npos;
}

// The top-level pieces of a list, split at `separator`; in a parameter
// list a template's brackets nest too.
std::vector<std::string> SplitTopLevel(const std::string& text, char separator, bool parameters = false)
{
    std::vector<std::string> pieces;
    std::string current;
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            const std::size_t end = LiteralEnd(text, i);
            current += text.substr(i, end - i + 1);
            i = end;
            continue;
        }
        depth += (c == '(' || c == '[' || c == '{' || (parameters && c == '<')) -
                 (c == ')' || c == ']' || c == '}' || (parameters && c == '>'));
        if (c == separator && depth == 0) {
            pieces.push_back(Trim(current));
            current.clear();
            continue;
        }
        current += c;
    }
    if (!Trim(current).empty() || !pieces.empty())
        pieces.push_back(Trim(current));
    return pieces;
}

// A parameter ("int textId", "const std::string& named") rather than a value.
bool IsDeclaration(const std::string& arg)
{
    if (arg.empty() ||
        arg.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_:<>*& ") !=
            std::string::npos)
        return false;
    const std::size_t last = arg.find_last_of(" *&");
    return last != std::string::npos && IsIdentifier(Trim(arg.substr(last + 1))) &&
           !Trim(arg.substr(0, last)).empty();
}

// A parameter's name: its last word before any default.
std::string ParameterName(const std::string& parameter)
{
    std::string p = Trim(parameter.substr(0, parameter.find('=')));
    std::size_t end = p.size();
    while (end > 0 && !IsWordChar(p[end - 1]))
        --end;
    std::size_t start = end;
    while (start > 0 && IsWordChar(p[start - 1]))
        --start;
    return p.substr(start, end - start);
}

// The chosen values of an expression: the branches of a choice, not its condition.
std::vector<std::string> Branches(const std::string& expression)
{
    int depth = 0;
    for (std::size_t i = 0; i < expression.size(); ++i) {
        const char c = expression[i];
        if (c == '"' || c == '\'') {
            i = LiteralEnd(expression, i);
            continue;
        }
        depth += (c == '(') - (c == ')');
        if (c != '?' || depth != 0)
            continue;
        int nested = 0, inner = 0;
        for (std::size_t j = i + 1; j < expression.size(); ++j) {
            const char d = expression[j];
            inner += (d == '(') - (d == ')');
            if (inner != 0)
                continue;
            if (d == '?') {
                ++nested;
            } else if (d == ':' && expression[j - 1] != ':' &&
                       (j + 1 >= expression.size() || expression[j + 1] != ':')) {
                if (nested-- > 0)
                    continue;
                std::vector<std::string> all = Branches(Trim(expression.substr(i + 1, j - i - 1)));
                for (const std::string& b : Branches(Trim(expression.substr(j + 1))))
                    all.push_back(b);
                return all;
            }
        }
    }
    return {Trim(expression)};
}

// A block that encloses a place: where its body starts, the name of the
// function or lambda it belongs to (empty for a control statement) and its
// parameters.
struct Block
{
    std::size_t body = 0;
    std::string name;
    std::vector<std::string> parameters;
};

// The blocks around `at`, innermost first.
std::vector<Block> EnclosingBlocks(const std::string& text, std::size_t at)
{
    std::vector<Block> blocks;
    int depth = 0;
    for (std::size_t i = at; i-- > 0;) {
        const char c = text[i];
        if (c == '}') {
            ++depth;
            continue;
        }
        if (c != '{')
            continue;
        if (depth > 0) {
            --depth;
            continue;
        }
        Block block;
        block.body = i + 1;
        // What stands before the brace: "name(parameters) const override".
        std::size_t end = i;
        for (;;) {
            while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1])))
                --end;
            std::size_t word = end;
            while (word > 0 && IsWordChar(text[word - 1]))
                --word;
            const std::string qualifier = text.substr(word, end - word);
            if (qualifier == "const" || qualifier == "override" || qualifier == "noexcept" ||
                qualifier == "final" || qualifier == "mutable")
                end = word;
            else
                break;
        }
        if (end > 0 && text[end - 1] == ')') {
            int parens = 0;
            std::size_t open = end - 1;
            for (std::size_t j = end; j-- > 0;) {
                parens += (text[j] == ')') - (text[j] == '(');
                if (parens == 0) {
                    open = j;
                    break;
                }
            }
            std::size_t nameEnd = open;
            while (nameEnd > 0 && text[nameEnd - 1] == ' ')
                --nameEnd;
            if (nameEnd > 0 && text[nameEnd - 1] == ']') {
                // A lambda kept in a variable: "auto NAME = [...](...)".
                const std::size_t equals = text.rfind('=', nameEnd);
                const std::size_t line = text.rfind('\n', nameEnd);
                if (equals != std::string::npos && (line == std::string::npos || equals > line)) {
                    std::size_t e = equals;
                    while (e > 0 && text[e - 1] == ' ')
                        --e;
                    std::size_t s = e;
                    while (s > 0 && IsWordChar(text[s - 1]))
                        --s;
                    block.name = text.substr(s, e - s);
                }
            } else {
                std::size_t s = nameEnd;
                while (s > 0 && IsWordChar(text[s - 1]))
                    --s;
                const std::string name = text.substr(s, nameEnd - s);
                if (name != "if" && name != "for" && name != "while" && name != "switch" && name != "catch")
                    block.name = name;
            }
            if (!block.name.empty())
                block.parameters = SplitTopLevel(text.substr(open + 1, end - 1 - open - 1), ',', true);
        }
        blocks.push_back(block);
    }
    return blocks;
}

class ProgramMessageIds
{
public:
    ProgramMessageIds() : m_sources(ProgramSources())
    {
        ReadConstants();
        // The boxes' own entry points: (name, argument count) -> the id's place.
        m_takers[{"LocalizedMessageText", 1}] = 0;
        m_takers[{"ShowLocalizedMessageNaming", 3}] = 0;
        while (Scan()) {
        }
    }

    // Id -> where it is shown.
    std::map<int, std::set<std::string>> ids;
    std::vector<std::string> problems;
    // "name/argument count" of every function found to hand its id on.
    std::set<std::string> takers;

private:
    void ReadConstants()
    {
        // "constexpr int kName = VALUE;"
        for (const Source& source : m_sources) {
            const std::string& text = source.text;
            for (std::size_t at = text.find("constexpr "); at != std::string::npos;
                 at = text.find("constexpr ", at + 1)) {
                const std::size_t end = text.find(';', at);
                const std::string declaration = text.substr(at, end - at);
                const std::size_t equals = declaration.find('=');
                if (equals == std::string::npos || declaration.find('(') != std::string::npos)
                    continue;
                const std::string name = ParameterName(declaration.substr(0, equals));
                const std::string value = Trim(declaration.substr(equals + 1));
                if (declaration.find(" int ") != std::string::npos ||
                    declaration.find(" unsigned ") != std::string::npos)
                    m_constants[name] = value;
            }
        }
    }

    std::optional<int> Constant(std::string name, int hops = 0) const
    {
        if (const auto colon = name.rfind("::"); colon != std::string::npos)
            name = name.substr(colon + 2);
        const auto found = m_constants.find(name);
        if (found == m_constants.end() || hops > 8)
            return std::nullopt;
        if (IsNumber(found->second))
            return std::stoi(found->second);
        return Constant(found->second, hops + 1);
    }

    // The literals and constants an expression chooses between; false when
    // it holds anything else.
    bool CollectValues(const std::string& expression, const std::string& body, std::vector<int>& values,
                       int depth = 0)
    {
        for (const std::string& branch : Branches(expression)) {
            std::string value = branch;
            while (value.size() > 1 && value.front() == '(' && Closing(value, 0) == value.size() - 1)
                value = Trim(value.substr(1, value.size() - 2));
            const std::size_t open = value.find('(');
            if (IsNumber(value)) {
                values.push_back(std::stoi(value));
            } else if (const std::optional<int> constant = Constant(value)) {
                values.push_back(*constant);
            } else if (IsIdentifier(value) && depth < 3) {
                if (!AssignedValues(value, body, values, depth + 1))
                    return false;
            } else if (open != std::string::npos && Closing(value, open) == value.size() - 1 &&
                       IsIdentifier(value.substr(0, open)) && depth < 3) {
                if (!ReturnedValues(value.substr(0, open), values))
                    return false;
            } else {
                return false;
            }
        }
        return true;
    }

    // What a function assigns to its variable (in a declaration, an
    // assignment or an if's initialiser).
    bool AssignedValues(const std::string& name, const std::string& body, std::vector<int>& values, int depth)
    {
        bool any = false;
        for (std::size_t at = body.find(name); at != std::string::npos; at = body.find(name, at + 1)) {
            const std::size_t after = at + name.size();
            if ((at > 0 && (IsWordChar(body[at - 1]) || body[at - 1] == '.' || body[at - 1] == '>')) ||
                (after < body.size() && IsWordChar(body[after])))
                continue;
            std::size_t e = after;
            while (e < body.size() && body[e] == ' ')
                ++e;
            if (e + 1 >= body.size() || body[e] != '=' || body[e + 1] == '=')
                continue;
            // The value runs to the statement's end or the bracket that encloses it.
            std::size_t end = e + 1;
            int depthHere = 0;
            for (; end < body.size(); ++end) {
                const char c = body[end];
                if (c == '"' || c == '\'') {
                    end = LiteralEnd(body, end);
                    continue;
                }
                if (c == '(')
                    ++depthHere;
                if (c == ')' && depthHere-- == 0)
                    break;
                if (c == ';' && depthHere == 0)
                    break;
            }
            any = true;
            if (!CollectValues(Trim(body.substr(e + 1, end - e - 1)), body, values, depth))
                return false;
        }
        return any;
    }

    // What a function of the sources returns.
    bool ReturnedValues(const std::string& function, std::vector<int>& values)
    {
        for (const Source& source : m_sources) {
            const std::string& text = source.text;
            for (std::size_t at = text.find(function + "("); at != std::string::npos;
                 at = text.find(function + "(", at + 1)) {
                if (at > 0 && (IsWordChar(text[at - 1]) || text[at - 1] == '.' || text[at - 1] == '>'))
                    continue;
                const std::size_t close = Closing(text, at + function.size());
                if (close == std::string::npos)
                    continue;
                std::size_t brace = close + 1;
                while (brace < text.size() && std::isspace(static_cast<unsigned char>(text[brace])))
                    ++brace;
                if (brace >= text.size() || text[brace] != '{')
                    continue;
                const std::size_t end = Closing(text, brace);
                const std::string body = text.substr(brace + 1, end - brace - 1);
                bool any = false;
                for (std::size_t r = body.find("return "); r != std::string::npos;
                     r = body.find("return ", r + 1)) {
                    const std::size_t stop = body.find(';', r);
                    any = true;
                    if (!CollectValues(Trim(body.substr(r + 7, stop - r - 7)), body, values, 3))
                        return false;
                }
                return any;
            }
        }
        return false;
    }

    // One pass over the sources; true when it found another function that
    // hands an id parameter of its own on to a box.
    bool Scan()
    {
        ids.clear();
        problems.clear();
        bool grew = false;
        const auto current = m_takers;
        for (const Source& source : m_sources) {
            const std::string& text = source.text;
            for (const auto& [taker, index] : current) {
                const std::string opening = taker.first + "(";
                for (std::size_t at = text.find(opening); at != std::string::npos;
                     at = text.find(opening, at + 1)) {
                    if (at > 0 && IsWordChar(text[at - 1]))
                        continue;
                    const std::size_t open = at + taker.first.size();
                    const std::size_t close = Closing(text, open);
                    if (close == std::string::npos)
                        continue;
                    const std::vector<std::string> args =
                        SplitTopLevel(text.substr(open + 1, close - open - 1), ',');
                    if (static_cast<int>(args.size()) != taker.second)
                        continue;
                    const std::string& arg = args[static_cast<std::size_t>(index)];
                    if (IsDeclaration(arg))
                        continue; // the function itself, or its declaration
                    const std::string where =
                        source.file + ":" +
                        std::to_string(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n') +
                                       1);
                    const std::vector<Block> blocks = EnclosingBlocks(text, at);
                    if (IsIdentifier(arg) && !Constant(arg) && PassesParameterOn(arg, blocks, grew))
                        continue;
                    const std::size_t bodyStart = blocks.empty() ? 0 : blocks.back().body;
                    std::vector<int> values;
                    if (!CollectValues(arg, text.substr(bodyStart, at - bodyStart), values) ||
                        values.empty()) {
                        problems.push_back(where + ": no id found in \"" + arg + "\"");
                        continue;
                    }
                    for (int id : values)
                        if (id > 0)
                            ids[id].insert(where);
                }
            }
        }
        return grew;
    }

    // The id is a parameter of an enclosing function or lambda: that one
    // takes ids too, and its callers are read as these are.
    bool PassesParameterOn(const std::string& name, const std::vector<Block>& blocks, bool& grew)
    {
        for (const Block& block : blocks) {
            for (std::size_t i = 0; i < block.parameters.size(); ++i) {
                if (ParameterName(block.parameters[i]) != name)
                    continue;
                const std::pair<std::string, int> key{block.name, static_cast<int>(block.parameters.size())};
                if (!m_takers.count(key)) {
                    m_takers[key] = static_cast<int>(i);
                    grew = true;
                }
                takers.insert(block.name + "/" + std::to_string(block.parameters.size()));
                return true;
            }
        }
        return false;
    }

    std::vector<Source> m_sources;
    std::map<std::string, std::string> m_constants;
    std::map<std::pair<std::string, int>, int> m_takers;
};

std::string Lines(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

TEST(MessageTexts, EveryIdTheProgramShowsHasATextInTheShippedFile)
{
    const ProgramMessageIds program;
    EXPECT_TRUE(program.problems.empty()) << Lines(program.problems);
    // The boxes are reached through the program's wrappers, the view and the
    // dialogs' shell: the scan found them, and ids behind each kind of site.
    for (const char* taker : {"ShowLocalizedMessage/2", "ReportOperationEnd/5", "ReportOperationEnd/6",
                              "ReportFileMessage/4", "RefuseName/1", "AskLocalizedMessage/2", "say/1"})
        EXPECT_TRUE(program.takers.count(taker)) << taker << " was not followed";
    for (int id : {24,
                   150,
                   202,
                   140,
                   25,
                   23,
                   180,
                   198,
                   245,
                   12,
                   165,
                   8,
                   9,
                   179,
                   241,
                   156,
                   157,
                   146,
                   147,
                   kCardNotFoundText,
                   kCardNotFoundForSaveText,
                   3420,
                   3424})
        EXPECT_TRUE(program.ids.count(id)) << id << " was not found among the shown ids";

    const CLocalizeScript shipped(std::string(ZAV_SOURCE_DIR) + "/resources/Localize.ini");
    for (const auto& [id, places] : program.ids) {
        std::string text;
        shipped.GetCaption(id, text);
        EXPECT_FALSE(Trim(text).empty()) << "text " << id << " is missing; shown at " << *places.begin();
    }
}

TEST(MessageTexts, ABoxWithoutItsTextSaysTheGeneralErrorAndLogsTheGap)
{
    EnsureApp();
    AppFolders folders;
    QTemporaryDir logFolder;
    GetProgramLog().SetFolder(logFolder.path().toStdString());
    const std::string ini = folders.Environment().programFolder + "Localize.ini";
    SetMessageContext(ini, nullptr);
    MessageRecorder recorder;
    const QString general = ShippedCaption(kGeneralErrorText);

    ShowLocalizedMessage(99999, MB_ICONSTOP);
    ShowLocalizedMessageNaming(99999, "/the/file.zvd", MB_ICONSTOP);
    ShowMessage(nullptr, QStringLiteral(" \n"), QStringLiteral("caption"), MB_ICONSTOP);
    ASSERT_EQ(recorder.messages.size(), 3u);
    EXPECT_EQ(recorder.messages[0].text, general);
    EXPECT_EQ(recorder.messages[1].text, general + QStringLiteral("\n\n/the/file.zvd"));
    EXPECT_EQ(recorder.messages[2].text, general);
    std::ifstream log(logFolder.filePath(QString::fromLatin1(ProgramLog::kFileName)).toStdString());
    std::stringstream logged;
    logged << log.rdbuf();
    EXPECT_NE(logged.str().find("message 99999 has no text"), std::string::npos) << logged.str();

    // Without a localisation file at all, still a text.
    SetMessageContext("/no/such/Localize.ini", nullptr);
    ShowLocalizedMessage(kGeneralErrorText, MB_ICONSTOP);
    ASSERT_EQ(recorder.messages.size(), 4u);
    EXPECT_FALSE(recorder.messages[3].text.trimmed().isEmpty());
    SetMessageContext(std::string(), nullptr);
    GetProgramLog().SetFolder(std::string());
}

} // namespace
