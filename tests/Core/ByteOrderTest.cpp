/*
 * Checks Read16, Read32 and Write16. The second argument picks the byte order: with 0 the first
 * byte is the lowest, with 1 it is the highest. A 16-bit write changes only its own two bytes.
 */
#include "Core/ByteOrder.h"

#include <gtest/gtest.h>

namespace {

TEST(ByteOrder, ReadsEitherOrder)
{
    const std::uint8_t bytes[4] = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(Read16(bytes, 0), 0x3412);
    EXPECT_EQ(Read16(bytes, 1), 0x1234);
    EXPECT_EQ(Read32(bytes, 0), 0x78563412u);
    EXPECT_EQ(Read32(bytes, 1), 0x12345678u);
}

TEST(ByteOrder, WritesWhatItReadsBackAndNothingBeside)
{
    for (const int bigEndian : {0, 1}) {
        std::uint8_t bytes[4] = {0xAA, 0, 0, 0xBB};
        Write16(bytes + 1, 0x1234, bigEndian);
        EXPECT_EQ(Read16(bytes + 1, bigEndian), 0x1234) << bigEndian;
        EXPECT_EQ(bytes[1], bigEndian ? 0x12 : 0x34) << bigEndian;
        EXPECT_EQ(bytes[0], 0xAA);
        EXPECT_EQ(bytes[3], 0xBB);
    }
}

} // namespace
