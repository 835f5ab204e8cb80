// The own decoder's input, apart from its stages: the chunks its caller hands
// it, read as one stream. What a chunk leaves unread (a segment or an MCU cut
// by the chunk's end) is carried into the next; where the output block
// filled, reading goes on in the same bytes at the next call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CJpegChunkInput
{
public:
    // The bytes of this call: the resumed ones, or those carried followed by
    // `chunk`. False when a call after a full block brings a chunk other than
    // the one it stopped in.
    bool Take(const std::uint8_t* chunk, std::size_t length);
    const std::uint8_t* Data() const { return m_data; }
    std::size_t Size() const { return m_size; }
    // Where reading stands in Data(); the stages move it on.
    std::size_t& Position() { return m_pos; }

    // The output block filled: the next call goes on at Position() in these bytes.
    void Suspend();
    // These bytes are used up to Position(); the rest waits for the next chunk.
    void Carry();
    // Nothing carried, nothing to resume.
    void Clear();

private:
    bool InCarry() const { return !m_carry.empty() && m_data == m_carry.data(); }

    std::vector<std::uint8_t> m_carry; // unread bytes of earlier chunks
    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_pos = 0;
    bool m_resume = false;
    bool m_resumeInCarry = false;
    std::size_t m_resumeLength = 0; // the chunk a full block stopped in
};
