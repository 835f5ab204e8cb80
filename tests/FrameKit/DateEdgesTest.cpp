// The photo date's two predicates on every edge: each character of an Exif
// date replaced in turn, each length around 19, and every day of the years
// the weekday knows, against answers reached another way (a pattern, the
// standard calendar).
#include "FrameKit/DrawAssist.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

// Numbers may lead with spaces (s) but end in a digit (d); the separators are fixed.
bool MatchesExifPattern(const std::string& text)
{
    const std::string pattern = "sssd:sd:sd sd:sd:sd";
    if (text.size() != pattern.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        const bool ok = pattern[i] == 'd'   ? digit
                        : pattern[i] == 's' ? digit || text[i] == ' '
                                            : text[i] == pattern[i];
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

TEST(ExifDateEdges, EveryCharacterReplacedInTurn)
{
    const std::string valid = "2024:05:06 07:08:09";
    ASSERT_TRUE(ZavIsExifDate(valid.c_str()));
    const char replacements[] = {'0', '5', '9', ' ', ':', 'T', '-', '/', '.', 'a', '\x7f', '\x80', '\xff'};
    int refused = 0;
    for (std::size_t at = 0; at < valid.size(); ++at)
        for (char c : replacements) {
            std::string text = valid;
            text[at] = c;
            const bool expected = MatchesExifPattern(text);
            refused += expected ? 0 : 1;
            EXPECT_EQ(ZavIsExifDate(text.c_str()), expected) << "'" << text << "' at " << at;
        }
    // The pattern itself refuses a separator in a number and a digit in a separator.
    EXPECT_GT(refused, 19 * 8);
    EXPECT_FALSE(MatchesExifPattern("2024:05:06T07:08:09"));
}

TEST(ExifDateEdges, OnlyNineteenCharactersAndNoNull)
{
    EXPECT_FALSE(ZavIsExifDate(nullptr));
    const std::string valid = "2024:05:06 07:08:09";
    for (std::size_t length = 0; length < valid.size(); ++length)
        EXPECT_FALSE(ZavIsExifDate(valid.substr(0, length).c_str())) << length;
    for (const char* longer : {"2024:05:06 07:08:090", "2024:05:06 07:08:09 ", " 2024:05:06 07:08:09"})
        EXPECT_FALSE(ZavIsExifDate(longer)) << longer;
    // Leading spaces in every number, and all zeros, are of the form.
    for (const char* spaced : {"   1: 1: 1  0: 0: 0", "0000:00:00 00:00:00", "9999:99:99 99:99:99"})
        EXPECT_TRUE(ZavIsExifDate(spaced)) << spaced;
}

TEST(WeekdayEdges, EveryDayOfTheYearsItKnowsAgreesWithTheCalendar)
{
    using namespace std::chrono;
    for (sys_days day = sys_days{year{1900} / January / 1}; day <= sys_days{year{9999} / December / 31};
         day += days{1}) {
        const year_month_day ymd{day};
        const int expected = static_cast<int>(weekday{day}.c_encoding());
        const int y = static_cast<int>(ymd.year());
        const int m = static_cast<int>(static_cast<unsigned>(ymd.month()));
        const int d = static_cast<int>(static_cast<unsigned>(ymd.day()));
        if (ZavWeekday(y, m, d) != expected) {
            ADD_FAILURE() << y << "-" << m << "-" << d << " gives " << ZavWeekday(y, m, d) << ", not "
                          << expected;
            return;
        }
    }
}

TEST(WeekdayEdges, EachFieldJustOutsideItsRange)
{
    const struct
    {
        int y, m, d;
    } outside[] = {{1899, 12, 31}, {10000, 1, 1}, {2000, 0, 1},  {2000, 13, 1}, {2000, 1, 0},
                   {2000, 1, 32},  {-1, 1, 1},    {2000, -1, 1}, {2000, 1, -1}};
    for (const auto& c : outside)
        EXPECT_EQ(ZavWeekday(c.y, c.m, c.d), -1) << c.y << "-" << c.m << "-" << c.d;
}
