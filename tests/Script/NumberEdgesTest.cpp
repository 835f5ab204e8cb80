// The script files' number readers on every edge: each character of a number
// replaced in turn (the neighbours of the digits and of "-" and "." among the
// replacements), and every value around the ends of 32 bits with and without
// leading zeros, against a reading done digit by digit in 128 bits.
#include "Core/TextOps.h"
#include "Script/ScriptNumber.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// An optional "-", then only digits (and, for a decimal, points).
bool Matches(const std::string& text, bool decimal)
{
    const std::string body = text.rfind('-', 0) == 0 ? text.substr(1) : text;
    const std::string allowed = decimal ? "0123456789." : "0123456789";
    return body.find_first_not_of(allowed) == std::string::npos;
}

std::optional<std::int32_t> SecondReading(const std::string& text)
{
    if (!Matches(text, false))
        return std::nullopt;
    __int128 value = 0;
    const bool negative = !text.empty() && text[0] == '-';
    for (std::size_t i = negative ? 1 : 0; i < text.size(); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > (__int128{1} << 40))
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// Characters beside the accepted ones in ASCII, and a few others.
const char kReplacements[] = {'0', '9', '/', ':', '-', ',', '.', '+', ' ', 'e', 'x', '\t', '\x80'};

} // namespace

TEST(ScriptNumberEdges, IntegersAroundTheEndsOf32BitsWithAndWithoutLeadingZeros)
{
    std::vector<std::string> texts = {"", "-", "--1", "-0", "0", "00", "-00"};
    for (long long end : {2147483647LL, -2147483648LL, 0LL})
        for (long long d = -3; d <= 3; ++d) {
            const long long v = end + d;
            const std::string digits = std::to_string(v < 0 ? -v : v);
            for (const std::string zeros : {"", "0", "000000000000"})
                texts.push_back((v < 0 ? "-" : "") + zeros + digits);
        }
    for (const std::string& text : texts)
        EXPECT_EQ(ParseScriptInt(text), SecondReading(text)) << "'" << text << "'";
}

TEST(ScriptNumberEdges, EachCharacterOfAnIntegerReplacedInTurn)
{
    for (const std::string valid : {"-2147483648", "2147483647", "-12", "305"})
        for (std::size_t at = 0; at < valid.size(); ++at)
            for (char c : kReplacements) {
                std::string text = valid;
                text[at] = c;
                EXPECT_EQ(ParseScriptInt(text), SecondReading(text)) << "'" << text << "'";
                EXPECT_EQ(IsNumericString(text, true), Matches(text, false)) << "'" << text << "'";
                EXPECT_EQ(IsNumericString(text, false), Matches(text, true)) << "'" << text << "'";
            }
}

TEST(ScriptNumberEdges, EveryShortTextOfTheEdgeCharacters)
{
    const std::string alphabet = "09/:-.+ ";
    std::vector<std::string> texts = {""};
    for (int length = 1; length <= 3; ++length) {
        std::vector<std::string> longer;
        for (const std::string& t : texts)
            if (t.size() == std::size_t(length - 1))
                for (char c : alphabet)
                    longer.push_back(t + c);
        texts.insert(texts.end(), longer.begin(), longer.end());
    }
    for (const std::string& text : texts) {
        EXPECT_EQ(IsNumericString(text, true), Matches(text, false)) << "'" << text << "'";
        EXPECT_EQ(IsNumericString(text, false), Matches(text, true)) << "'" << text << "'";
        EXPECT_EQ(ParseScriptInt(text), SecondReading(text)) << "'" << text << "'";
        // A decimal reads as far as its first point and the digits after it.
        std::optional<double> expected;
        if (Matches(text, true)) {
            const bool negative = !text.empty() && text[0] == '-';
            // Digits over a power of ten: one rounding, as a correct reader makes.
            double digits = 0, scale = 1;
            std::size_t i = negative ? 1 : 0;
            for (; i < text.size() && text[i] != '.'; ++i)
                digits = digits * 10 + (text[i] - '0');
            if (i < text.size())
                for (++i; i < text.size() && text[i] != '.'; ++i, scale *= 10)
                    digits = digits * 10 + (text[i] - '0');
            expected = (negative ? -digits : digits) / scale;
        }
        EXPECT_EQ(ParseScriptDouble(text), expected) << "'" << text << "'";
    }
}
