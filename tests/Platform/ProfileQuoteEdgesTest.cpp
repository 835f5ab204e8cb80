// A profile value's outer quotes on every edge: the shortest values with and
// without a pair, each kind of quote, and a quote at one end only, with the
// answers written out by hand.
#include "Platform/ProfileReader.h"

#include "Core/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>

TEST(ProfileQuoteEdges, OnePairOfOuterQuotesGoesAtEveryLength)
{
    const struct
    {
        const char* stored;
        const char* read;
    } cases[] = {
        {"\"\"", ""},   {"''", ""},     {"\"", "\""},   {"'", "'"},     {"\"'", "\"'"},   {"'\"", "'\""},
        {"\"a\"", "a"}, {"'a'", "a"},   {"a\"", "a\""}, {"\"a", "\"a"}, {"\"\"\"", "\""}, {"''''", "''"},
        {" \"\" ", ""}, {"\" \"", " "}, {"x", "x"},     {"xy", "xy"},
    };
    ScratchFolder scratch;
    for (const auto& c : cases) {
        const std::string path = scratch.Write("quotes.ini", std::string("[S]\nk=") + c.stored + "\n");
        EXPECT_EQ(ReadProfileValue(path, "S", "k"), c.read) << "stored [" << c.stored << "]";
    }
}
