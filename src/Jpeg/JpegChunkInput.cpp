/*
 * Joins the caller's chunks into one readable span per call: leftover bytes of earlier chunks wait
 * in m_carry with the new chunk appended after them, while a suspended call resumes the exact span
 * and position it stopped at.
 */
#include "Jpeg/JpegChunkInput.h"

bool CJpegChunkInput::Take(const std::uint8_t* chunk, std::size_t length)
{
    if (m_resume) {
        m_resume = false;
        if (m_resumeInCarry) {
            m_data = m_carry.data();
            m_size = m_carry.size();
            return true;
        }
        // Only the length tells whether the caller brought back the chunk the full block stopped
        // in.
        if (length != m_resumeLength)
            return false;
        m_data = chunk;
        m_size = length;
        return true;
    }
    m_pos = 0;
    if (!m_carry.empty()) {
        m_carry.insert(m_carry.end(), chunk, chunk + length);
        m_data = m_carry.data();
        m_size = m_carry.size();
    } else {
        m_data = chunk;
        m_size = length;
    }
    return true;
}

void CJpegChunkInput::Suspend()
{
    m_resume = true;
    m_resumeInCarry = InCarry();
    m_resumeLength = m_size;
}

void CJpegChunkInput::Carry()
{
    if (InCarry())
        m_carry.erase(m_carry.begin(), m_carry.begin() + static_cast<std::ptrdiff_t>(m_pos));
    else
        m_carry.assign(m_data + m_pos, m_data + m_size);
    m_data = nullptr;
    m_size = m_pos = 0;
}

void CJpegChunkInput::Clear()
{
    m_resume = false;
    m_carry.clear();
    m_carry.shrink_to_fit();
    m_data = nullptr;
    m_size = m_pos = 0;
}
