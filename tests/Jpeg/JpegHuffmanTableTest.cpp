// The table builder on its own: a caller hands it counts and symbols, and
// what it accepts must decode to the symbols given, nothing made up.
#include "Jpeg/JpegHuffmanTable.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

struct Counts
{
    std::array<uint8_t, 16> byLength{};
    int Sum() const
    {
        int sum = 0;
        for (uint8_t n : byLength)
            sum += n;
        return sum;
    }
};

// Counts for lengths 1, 2, 3, ...
Counts Lengths(std::initializer_list<uint8_t> counts)
{
    Counts c;
    int i = 0;
    for (uint8_t n : counts)
        c.byLength[i++] = n;
    return c;
}

// The lookahead entry of a code no longer than the lookahead: its length and symbol.
std::pair<int, int> Entry(const JpegHuffmanTable& table, int code, int length)
{
    const uint16_t e = table.lookahead[code << (JpegHuffmanTable::kLookaheadBits - length)];
    return {e >> 8, e & 0xFF};
}

TEST(JpegHuffmanTable, CanonicalCodesDecodeToTheSymbolsInOrder)
{
    // Lengths 2, 2, 3, 3, 3, 4: codes 00, 01, 100, 101, 110, 1110.
    const Counts counts = Lengths({0, 2, 3, 1});
    const std::vector<uint8_t> symbols{0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    JpegHuffmanTable table;
    ASSERT_TRUE(table.Build(counts.byLength.data(), symbols.data(), counts.Sum()));
    EXPECT_TRUE(table.present);
    const struct
    {
        int code, length, symbol;
    } expected[] = {{0b00, 2, 0x11}, {0b01, 2, 0x22}, {0b100, 3, 0x33}, {0b101, 3, 0x44}, {0b110, 3, 0x55},
                    {0b1110, 4, 0x66}};
    for (const auto& e : expected)
        EXPECT_EQ(Entry(table, e.code, e.length), std::make_pair(e.length, e.symbol)) << e.code;
    // The one code left unused (1111) decodes to nothing.
    EXPECT_EQ(Entry(table, 0b1111, 4), std::make_pair(0, 0));
}

TEST(JpegHuffmanTable, CountsThatDoNotMatchTheSymbolsGivenAreRefused)
{
    const std::vector<uint8_t> symbols(256, 0x42);
    struct Case
    {
        const char* name;
        Counts counts;
        int total;
    } cases[] = {
        // More codes than symbols: the extra codes would decode to symbols never given.
        {"one code more than the symbols", Lengths({0, 3}), 2},
        {"codes but no symbols", Lengths({1}), 0},
        {"fewer codes than the symbols", Lengths({0, 2}), 3},
        {"more codes than a length holds", Lengths({3}), 3},
        {"more than 256 symbols", Lengths({0, 0, 0, 0, 0, 0, 0, 0, 255, 2}), 257},
        {"a negative count of symbols", Lengths({1}), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JpegHuffmanTable table;
        table.present = true;
        EXPECT_FALSE(table.Build(c.counts.byLength.data(), symbols.data(), c.total));
        EXPECT_FALSE(table.present);
    }
}

} // namespace
