// The 16-bit divider of the small blur kernels for every norm whose sums fit
// 16 bits, not only the three the kernels use: a divider given divides every
// sum exactly, and a refusal holds only where no multiplier and shift of 16
// bits does, found by search.
#include "Filters/BlurKernels.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

uint32_t Wanted(uint32_t v, uint32_t norm, bool colour)
{
    return colour ? (2 * v + norm) / (2 * norm) : v / norm;
}

uint32_t Divided(uint32_t v, uint32_t bias, uint32_t magic, int shift)
{
    return static_cast<uint32_t>((uint64_t{v + bias} * magic) >> (16 + shift));
}

// Both sides grow with v, so they agree on every sum when they agree at both
// ends of each run of sums with one quotient.
bool ExactByRuns(uint32_t norm, bool colour, uint32_t bias, uint32_t magic, int shift)
{
    const uint32_t last = 255 * norm;
    uint32_t start = 0;
    while (start <= last) {
        uint32_t end = start;
        const uint32_t q = Wanted(start, norm, colour);
        // The run's end: the last sum before the quotient steps.
        uint32_t step = colour ? ((2 * (q + 1) * norm - norm) + 1) / 2 : (q + 1) * norm;
        end = step - 1 < last ? step - 1 : last;
        if (Divided(start, bias, magic, shift) != q || Divided(end, bias, magic, shift) != q)
            return false;
        start = end + 1;
    }
    return true;
}

bool AnyDividerBySearch(uint32_t norm, bool colour)
{
    const uint32_t bias = colour ? norm / 2 : 0;
    for (int shift = 0; shift < 16; ++shift)
        for (uint32_t magic = 1; magic <= 0xFFFF; ++magic)
            if (ExactByRuns(norm, colour, bias, magic, shift))
                return true;
    return false;
}

} // namespace

TEST(BlurDividerEdges, EveryNormUpTo256GetsAnExactDividerOrNoneExists)
{
    int refused = 0;
    for (bool colour : {false, true})
        for (uint32_t norm = 1; norm <= 256; ++norm) {
            BlurDivider divider;
            if (BlurMakeDivider(norm, colour, &divider)) {
                ASSERT_EQ(divider.bias, colour ? norm / 2 : 0) << norm;
                for (uint32_t v = 0; v <= 255 * norm; ++v)
                    ASSERT_EQ(Divided(v, divider.bias, divider.magic, divider.shift), Wanted(v, norm, colour))
                        << "norm " << norm << " colour " << colour << " sum " << v;
            } else {
                ++refused;
                EXPECT_FALSE(AnyDividerBySearch(norm, colour)) << "norm " << norm << " colour " << colour;
            }
        }
    // 28 norms in each mode, 1, 186 and 196 among them, have none.
    EXPECT_EQ(refused, 56);
}

TEST(BlurDividerEdges, NormsWhoseSumsOutgrow16BitsGetNone)
{
    for (bool colour : {false, true})
        for (uint32_t norm : {0u, 257u, 258u, 1000u, 0xFFFFu, 0xFFFFFFFFu}) {
            BlurDivider divider;
            EXPECT_FALSE(BlurMakeDivider(norm, colour, &divider)) << norm << " " << colour;
        }
}
