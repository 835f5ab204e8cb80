// The name indexes of sections and of the parser's section list, answered
// against a plain walk over the keys in file order: every occurrence of every
// name, names that differ in case, in one byte or in length, names sharing
// long prefixes and double-byte names, in groups below and above the size at
// which the index stops sorting outright.
#include "FrameKit/NameOrder.h"
#include "FrameKit/PackageErrorCode.h"
#include "FrameKit/Parser.h"
#include "FrameKit/Section.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// Every key's value under its name, from a walk over the keys in file order.
std::map<std::string, std::vector<std::string>> WalkedValues(const ZAV_Section& section)
{
    std::map<std::string, std::vector<std::string>> values;
    for (int i = 0; i < section.KeyCount(); ++i) {
        const ZAV_Key key = section.Key(i);
        values[key.name].push_back(key.value);
    }
    return values;
}

std::optional<std::string> FoundValue(const ZAV_Section& section, const std::string& name, int occurrence)
{
    char buffer[600];
    if (!section.FindValue(name.c_str(), buffer, sizeof buffer, occurrence, false))
        return std::nullopt;
    return std::string(buffer);
}

// Names a file may hold: alike but for case, one byte, a prefix or an
// extension, double-byte ones, and ones past the 64 bytes a key keeps.
std::vector<std::string> NamePool(std::mt19937& random, std::size_t size)
{
    const std::string prefix(62, 'p');
    std::vector<std::string> pool = {"",
                                     "a",
                                     "A",
                                     "aa",
                                     "ab",
                                     "a b",
                                     "HdFilename",
                                     "hdfilename",
                                     "HDFILENAME",
                                     "HdFilenam",
                                     "HdFilename1",
                                     "\x81\x40",
                                     "\x81\x40\x81",
                                     "\xFF",
                                     "\x7F",
                                     prefix,
                                     prefix + "a",
                                     prefix + "ab",
                                     prefix + "b",
                                     prefix + "\xE0",
                                     prefix + "abc"};
    const char alphabet[] = {'a', 'b', 'A', '_', '\x81', '\x40', '\xE0', '\xFF', '0'};
    while (pool.size() < size) {
        std::string name = random() % 4 == 0 ? prefix.substr(0, random() % 63) : std::string();
        for (std::size_t n = random() % 4; n > 0; --n)
            name += alphabet[random() % sizeof alphabet];
        pool.push_back(name);
    }
    return pool;
}

// The name and its variants, which find it only when they are another key's name.
std::vector<std::string> AlikeNames(const std::string& name)
{
    std::vector<std::string> out = {name, name + "a", name + "\x81"};
    if (!name.empty()) {
        out.push_back(name.substr(0, name.size() - 1));
        std::string flipped = name;
        flipped[0] = static_cast<char>(flipped[0] ^ 0x20);
        out.push_back(flipped);
    }
    return out;
}

TEST(FrameNameIndex, DuplicateNamesAnswerInFileOrderWithExactCase)
{
    ZAV_Section section("S");
    const std::pair<const char*, const char*> keys[] = {
        {"Hd", "1"},         {"hd", "2"}, {"HD", "3"}, {"Hd", "4"},
        {"Hd\x81\x40", "5"}, {"", "6"},   {"Hd", "7"}, {"", "8"}};
    for (const auto& [name, value] : keys)
        section.AddKey(name, value, false);
    struct Case
    {
        const char* name;
        int occurrence;
        const char* value; // null: not found
    } cases[] = {
        {"Hd", -1, "1"},        {"Hd", 0, "1"},          {"Hd", 1, "4"},     {"Hd", 2, "7"},
        {"Hd", 3, nullptr},     {"Hd", -5, "1"},         {"hd", -1, "2"},    {"hd", 1, nullptr},
        {"HD", 0, "3"},         {"hD", -1, nullptr},     {"H", -1, nullptr}, {"Hd ", -1, nullptr},
        {"Hd\x81\x40", 0, "5"}, {"Hd\x81", -1, nullptr}, {"", -1, "6"},      {"", 1, "8"},
        {"", 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " #" + std::to_string(c.occurrence));
        const std::optional<std::string> found = FoundValue(section, c.name, c.occurrence);
        ASSERT_EQ(found.has_value(), c.value != nullptr);
        if (c.value) {
            EXPECT_EQ(*found, c.value);
        }
    }
    // A key added after a look-up is found by the next one.
    section.AddKey("hd", "9", false);
    EXPECT_EQ(FoundValue(section, "hd", 1), "9");
    EXPECT_EQ(FoundValue(section, "Hd", 2), "7");
}

TEST(FrameNameIndex, EveryOccurrenceAnswersAsAWalkOverTheKeys)
{
    const unsigned seed = std::random_device{}();
    std::printf("seed %u\n", seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    struct Shape
    {
        const char* what;
        std::size_t names;
        int keys;
    } shapes[] = {
        {"few names, large groups", 4, 3000},
        {"many names, small groups", 400, 3000},
        {"mixed", 60, 8000},
        {"one key", 1, 1},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        const std::vector<std::string> pool = NamePool(random, std::max<std::size_t>(shape.names, 21));
        // Skewed, so that some names repeat thousands of times and others rarely.
        const std::size_t used = std::min(shape.names, pool.size());
        ZAV_Section section("S");
        for (int i = 0; i < shape.keys; ++i) {
            const std::size_t pick =
                random() % 3 == 0 ? random() % used : random() % std::min<std::size_t>(used, 3);
            section.AddKey(pool[pick].c_str(), std::to_string(i).c_str(), random() % 5 == 0);
        }
        const auto walked = WalkedValues(section);
        for (const std::string& name : pool)
            for (const std::string& asked : AlikeNames(name)) {
                const auto it = walked.find(asked);
                const std::vector<std::string> none;
                const std::vector<std::string>& values = it == walked.end() ? none : it->second;
                for (int occurrence = -1; occurrence <= static_cast<int>(values.size()); ++occurrence) {
                    const std::size_t index = occurrence < 0 ? 0 : static_cast<std::size_t>(occurrence);
                    const std::optional<std::string> expected =
                        index < values.size() ? std::optional(values[index]) : std::nullopt;
                    ASSERT_EQ(FoundValue(section, asked, occurrence), expected)
                        << "name of " << asked.size() << " bytes, occurrence " << occurrence;
                }
            }
    }
}

TEST(FrameNameIndex, OrderIsByUnsignedBytesThenPosition)
{
    const unsigned seed = std::random_device{}();
    std::printf("seed %u\n", seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (const std::size_t count : {0u, 1u, 2u, 63u, 64u, 65u, 500u, 20000u}) {
        SCOPED_TRACE(count);
        const std::vector<std::string> pool = NamePool(random, 80);
        std::vector<std::string> names(count);
        for (std::string& name : names)
            name = pool[random() % pool.size()];
        std::vector<std::uint32_t> expected(count);
        for (std::uint32_t i = 0; i < count; ++i)
            expected[i] = i;
        std::stable_sort(expected.begin(), expected.end(), [&](std::uint32_t a, std::uint32_t b) {
            return std::lexicographical_compare(
                names[a].begin(), names[a].end(), names[b].begin(), names[b].end(),
                [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
        });
        EXPECT_EQ(OrderByName(static_cast<std::uint32_t>(count),
                              [&](std::uint32_t at) { return std::string_view(names[at]); }),
                  expected);
    }
}

// Equal names and long shared prefixes cost a few looks at each name per
// byte they share, never a comparison of each with many others.
TEST(FrameNameIndex, LooksAtEachNameAFewTimesPerSharedByte)
{
    constexpr std::uint32_t kCount = 100000;
    const std::string prefix(63, 'p');
    struct Case
    {
        const char* what;
        std::vector<std::string> names;
        std::size_t mostLooks;
    } cases[] = {
        {"equal names", {"a"}, 4 * kCount},
        {"a shared prefix of 63 bytes", {prefix + "a", prefix + "b", prefix}, (63 + 4) * kCount},
        {"two names and their prefixes", {"ab", "a", "abc", "b"}, 8 * kCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t looks = 0;
        const std::vector<std::uint32_t> order = OrderByName(kCount, [&](std::uint32_t at) {
            ++looks;
            return std::string_view(c.names[at % c.names.size()]);
        });
        ASSERT_EQ(order.size(), kCount);
        EXPECT_LE(looks, c.mostLooks);
        // Equal names stay in position order.
        for (std::size_t i = 1; i < order.size(); ++i) {
            if (c.names[order[i] % c.names.size()] == c.names[order[i - 1] % c.names.size()]) {
                ASSERT_LT(order[i - 1], order[i]) << i;
            }
        }
    }
}

// The first section of a name answers, as a walk over the sections finds it.
TEST(FrameNameIndex, RepeatedSectionsAnswerWithTheFirst)
{
    const unsigned seed = std::random_device{}();
    std::printf("seed %u\n", seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Section lines keep "]" out of a name and their text stops at a line end.
    std::vector<std::string> pool;
    for (const std::string& name : NamePool(random, 40))
        if (name.find_first_of("]\r\n") == std::string::npos && name.size() <= 64)
            pool.push_back(name);
    std::string text;
    std::vector<std::string> order;
    for (int i = 0; i < 600; ++i) {
        const std::string& name = pool[random() % 2 ? random() % pool.size() : random() % 3];
        text += "[" + name + "]\nat=" + std::to_string(i) + "\n";
        order.push_back(name);
    }
    ZAVParser parser;
    ASSERT_EQ(parser.ParseMemory(text.data(), text.size(), nullptr), ZAV_OK);
    ASSERT_EQ(parser.SectionCount(), 600);
    for (const std::string& name : pool)
        for (const std::string& asked : AlikeNames(name)) {
            const auto first = std::find(order.begin(), order.end(), asked);
            char at[16] = {};
            const bool found = parser.GetValue(asked.c_str(), "at", at, sizeof at, -1, false);
            ASSERT_EQ(found, first != order.end()) << asked;
            if (found) {
                EXPECT_EQ(std::string(at), std::to_string(first - order.begin())) << asked;
            }
        }
}

} // namespace
