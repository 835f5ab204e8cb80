// The codec's one 8 x 8 transpose of 16-bit words, a block row to each
// 128-bit lane: one block in a 128-bit vector (the lossless turn), two side by
// side in a 256-bit one (the transforms). Written in the compiler's generic
// vectors, so that code of every instruction set inlines the same steps and
// the compiler picks the unpack instructions of the caller's level.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

namespace JpegTranspose {

using Words8 = std::int16_t __attribute__((vector_size(16)));
using Words16 = std::int16_t __attribute__((vector_size(32)));

// Lane by lane, groups of `group` words of a and b in turn, from the low or
// the high half of each lane: the unpack instructions' pattern.
constexpr int Interleaved(int i, int group, bool high, int words)
{
    const int lane = i / 8, within = i % 8, k = within / group;
    const int source = k / 2 + (high ? 4 / group : 0);
    return lane * 8 + source * group + within % group + (k % 2 ? words : 0);
}

// By reference: a 256-bit value passed by value to code of the baseline
// level would change the calling convention.
template <int Group, bool High, typename V, std::size_t... I>
[[gnu::always_inline]] inline void Interleave(const V& a, const V& b, V& out, std::index_sequence<I...>)
{
    constexpr int words = sizeof(V) / 2;
    out = __builtin_shufflevector(a, b, Interleaved(int(I), Group, High, words)...);
}

template <int Group, bool High, typename V>
[[gnu::always_inline]] inline void Interleave(const V& a, const V& b, V& out)
{
    Interleave<Group, High>(a, b, out, std::make_index_sequence<sizeof(V) / 2>());
}

template <typename V> [[gnu::always_inline]] inline void Transpose(V r[8])
{
    V a[8], b[8];
    for (int i = 0; i < 8; i += 2) {
        Interleave<1, false>(r[i], r[i + 1], a[i]);
        Interleave<1, true>(r[i], r[i + 1], a[i + 1]);
    }
    for (int i = 0; i < 8; i += 4)
        for (int j = 0; j < 2; ++j) {
            Interleave<2, false>(a[i + j], a[i + j + 2], b[i + 2 * j]);
            Interleave<2, true>(a[i + j], a[i + j + 2], b[i + 2 * j + 1]);
        }
    for (int i = 0; i < 4; ++i) {
        Interleave<4, false>(b[i], b[i + 4], r[2 * i]);
        Interleave<4, true>(b[i], b[i + 4], r[2 * i + 1]);
    }
}

// The same on the registers of the caller's instruction set (__m128i, __m256i).
template <typename Register> [[gnu::always_inline]] inline void TransposeRegisters(Register r[8])
{
    using Words = std::conditional_t<sizeof(Register) == sizeof(Words8), Words8, Words16>;
    static_assert(sizeof(Register) == sizeof(Words));
    Words words[8];
    for (int i = 0; i < 8; ++i)
        words[i] = reinterpret_cast<Words>(r[i]);
    Transpose(words);
    for (int i = 0; i < 8; ++i)
        r[i] = reinterpret_cast<Register>(words[i]);
}

} // namespace JpegTranspose
