// The caller's output block of one decoder call, and the only way rows reach
// it: each call brings its own block, of any size, so nothing decoded in an
// earlier call may assume room in this one. A stage asks for the place of its
// rows and gets none when they do not fit.
#pragma once

#include <cstdint>

class CJpegOutputBlock
{
public:
    CJpegOutputBlock(std::uint8_t* out, std::uint32_t size) : m_out(out), m_size(size) {}
    CJpegOutputBlock(const CJpegOutputBlock&) = delete;
    CJpegOutputBlock& operator=(const CJpegOutputBlock&) = delete;

    // The bytes of a picture row, once the scan has started.
    void SetRowBytes(std::uint64_t rowBytes) { m_rowBytes = rowBytes; }

    bool AsksOnlyForTheFrame() const { return m_size == 0; }
    // Whether `rows` more picture rows fit.
    bool Takes(std::uint64_t rows) const { return rows <= RoomRows(); }
    // Whole picture rows that still fit.
    std::uint64_t RoomRows() const { return m_rowBytes == 0 ? 0 : (m_size - m_written) / m_rowBytes; }
    // The place of the next `rows` picture rows, from now on counted as
    // written; null, and nothing counted, when they do not fit.
    std::uint8_t* Take(std::uint64_t rows)
    {
        if (!Takes(rows))
            return nullptr;
        std::uint8_t* at = m_out + m_written;
        m_written += static_cast<std::uint32_t>(rows * m_rowBytes);
        m_rows += static_cast<std::uint32_t>(rows);
        return at;
    }

    std::uint32_t Written() const { return m_written; }
    std::uint32_t Rows() const { return m_rows; }

private:
    std::uint8_t* m_out;
    std::uint32_t m_size;
    std::uint64_t m_rowBytes = 0;
    std::uint32_t m_written = 0;
    std::uint32_t m_rows = 0;
};
