#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace name_order_detail {

template <class NameAt> class NameOrderer
{
public:
    NameOrderer(std::uint32_t count, NameAt& nameAt) : m_nameAt(nameAt), m_order(count)
    {
        for (std::uint32_t i = 0; i < count; ++i)
            m_order[i] = i;
    }

    std::vector<std::uint32_t> Run()
    {
        Group(0, m_order.size(), 0);
        return std::move(m_order);
    }

private:
    // Below this size a group is sorted outright: byte counts would cost more
    // than the comparisons, and a group this small compares few names however
    // alike they are.
    static constexpr std::size_t kSmall = 64;

    // 0 where the name ends, else its byte there plus one.
    unsigned Bucket(std::uint32_t at, std::size_t depth)
    {
        const std::string_view name = m_nameAt(at);
        return depth < name.size() ? static_cast<unsigned char>(name[depth]) + 1u : 0u;
    }

    // Orders m_order[begin, end): its names agree in their first `depth`
    // bytes, and it is in position order.
    void Group(std::size_t begin, std::size_t end, std::size_t depth)
    {
        for (;;) {
            if (end - begin <= kSmall) {
                std::sort(m_order.begin() + begin, m_order.begin() + end,
                          [&](std::uint32_t a, std::uint32_t b) {
                              const int order = m_nameAt(a).substr(depth).compare(m_nameAt(b).substr(depth));
                              return order < 0 || (order == 0 && a < b);
                          });
                return;
            }
            // A byte the whole group shares moves nothing.
            const unsigned first = Bucket(m_order[begin], depth);
            std::size_t same = begin + 1;
            while (same < end && Bucket(m_order[same], depth) == first)
                ++same;
            if (same < end)
                break;
            if (first == 0)
                return;
            ++depth;
        }
        std::array<std::size_t, 257> starts{};
        for (std::size_t i = begin; i < end; ++i)
            ++starts[Bucket(m_order[i], depth)];
        std::size_t at = begin;
        for (std::size_t& start : starts)
            at += std::exchange(start, at);
        const std::array<std::size_t, 257> groupStarts = starts;
        if (m_whole) {
            // The first split is of every position, still in order: they are
            // placed straight from their count, with no room beside the order.
            m_whole = false;
            for (std::uint32_t i = 0; i < m_order.size(); ++i)
                m_order[starts[Bucket(i, depth)]++] = i;
        } else {
            if (m_moved.size() < end - begin)
                m_moved.resize(end - begin);
            for (std::size_t i = begin; i < end; ++i)
                m_moved[starts[Bucket(m_order[i], depth)]++ - begin] = m_order[i];
            std::copy(m_moved.begin(), m_moved.begin() + (end - begin), m_order.begin() + begin);
        }
        // Names that end here are equal and already in position order.
        for (std::size_t b = 1; b < starts.size(); ++b)
            if (starts[b] - groupStarts[b] > 1)
                Group(groupStarts[b], starts[b], depth + 1);
    }

    NameAt& m_nameAt;
    std::vector<std::uint32_t> m_order;
    // Room for a group while it splits, as large as the largest so far.
    std::vector<std::uint32_t> m_moved;
    bool m_whole = true;
};

} // namespace name_order_detail

// Orders the positions 0 to count - 1 by their names (bytes compared
// unsigned, a name before its longer extensions), equal names by position,
// so that a look-up finds the first of a name by a binary search and the n-th
// right after it. A radix grouping byte by byte: a file of millions of equal
// names costs a pass or two over them, never a comparison of one with
// another, and any file costs at most a pass per name byte.
template <class NameAt> std::vector<std::uint32_t> OrderByName(std::uint32_t count, NameAt nameAt)
{
    return name_order_detail::NameOrderer<NameAt>(count, nameAt).Run();
}
