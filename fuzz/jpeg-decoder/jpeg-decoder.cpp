// Feeds the decoder the input in chunks of varying size, through output
// blocks whose size changes between calls (both chosen from the input's own
// bytes, each block a fresh allocation of just its size), and then in one
// piece through a small output block; both must agree whenever both finish
// the picture, and so must a decode that asks
// for the frame first and sizes its block by it. A reduced decode (its reduction
// chosen from the input too) must finish whenever the full one does, at the
// reduced size.
#include "Jpeg/JpegDecoder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The decoder spreads wide pictures and restart intervals over workers, as
// the program's picture pool does.
IJpegWorkers& Workers()
{
    static CTaskPool pool(ProcessorCount());
    static CJpegPoolWorkers workers(pool);
    return workers;
}

struct Outcome
{
    int status = -1;
    uint64_t hash = 1469598103934665603ull;
    uint64_t bytes = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t rowWidth = 0;
};

Outcome Run(const uint8_t* data, size_t size, uint32_t seed, bool varying, uint32_t blockSize,
            int reduction = 1, bool varyingBlock = false)
{
    CJpegDecoder decoder(Workers());
    decoder.SetReduction(reduction);
    JpegDecodeReset(decoder);
    // A block of 0 bytes asks for the frame first; the block is then sized for it.
    const bool frameFirst = blockSize == 0;
    std::vector<uint8_t> block(blockSize);
    Outcome outcome;
    size_t offset = 0;
    uint32_t state = seed | 1;
    auto nextLength = [&] {
        if (!varying)
            return size - offset;
        state = state * 1664525u + 1013904223u;
        const size_t sizes[] = {1, 2, 3, 7, 64, 640, 4999, 5000};
        return std::min(sizes[(state >> 28) & 7] + ((state >> 8) & 7), size - offset);
    };
    // Once the scan is known: one row of MCUs, a few, a few and some bytes
    // more, or many; a new allocation each time, so that a write past it is seen.
    auto nextBlock = [&] {
        state = state * 1664525u + 1013904223u;
        if ((state >> 30) != 0 || decoder.OutputBlockFor(1) == 0)
            return;
        const uint32_t rows[] = {1, 1, 2, 3, 5, 16, 64, 1000};
        uint64_t bytes = decoder.OutputBlockFor(rows[(state >> 24) & 7]);
        if ((state >> 23) & 1)
            bytes += (state >> 8) & 0x7FFF;
        blockSize = static_cast<uint32_t>(
            std::max(decoder.OutputBlockFor(1), std::min<uint64_t>(bytes, uint64_t(16) << 20)));
        block = std::vector<uint8_t>(blockSize);
    };
    size_t length = nextLength();
    for (int calls = 0;; ++calls) {
        if (calls > 10000000)
            std::abort(); // the decoder must always make progress
        if (varyingBlock)
            nextBlock();
        uint32_t written = 0, width = 0, height = 0, rowWidth = 0, rows = 0;
        const int status = JpegDecodeMemory(decoder, data + offset, static_cast<uint32_t>(length),
                                            block.data(), blockSize, written, width, height, rowWidth, rows);
        if (written > blockSize || (rows > 0 && uint64_t(rows) * rowWidth != written))
            std::abort();
        for (uint32_t i = 0; i < written; ++i)
            outcome.hash = (outcome.hash ^ block[i]) * 1099511628211ull;
        outcome.bytes += written;
        outcome.status = status;
        if (width > 0) {
            outcome.width = width;
            outcome.height = height;
            outcome.rowWidth = rowWidth;
        }
        if (status == 1 || status == 4)
            return outcome;
        if (status == 3 && frameFirst && blockSize == 0) {
            if (width == 0 || written != 0)
                std::abort(); // a block of no bytes stops only for the frame
            blockSize = static_cast<uint32_t>(decoder.OutputBlockFor(64));
            if (blockSize < rowWidth)
                std::abort();
            block.resize(blockSize);
        }
        if (status == 3)
            continue;
        offset += length;
        if (offset >= size)
            return outcome;
        length = nextLength();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint32_t seed = static_cast<uint32_t>(size);
    for (size_t i = 0; i < size; i += 97)
        seed = seed * 31 + data[i];
    const Outcome pieces = Run(data, size, seed, true, 307200, 1, true);
    const Outcome whole = Run(data, size, seed, false, 65536);
    if (pieces.status == 4 && whole.status == 4 && (pieces.hash != whole.hash || pieces.bytes != whole.bytes))
        std::abort(); // the chunking changed the picture
    const Outcome framed = Run(data, size, seed, true, 0);
    if (pieces.status == 4 &&
        (framed.status != 4 || framed.hash != pieces.hash || framed.bytes != pieces.bytes))
        std::abort(); // asking for the frame first changed the picture
    const int reduction = 2 << (seed % 3);
    const Outcome reduced = Run(data, size, seed, true, 307200, reduction);
    if (pieces.status == 4) {
        const uint64_t components = pieces.rowWidth / pieces.width;
        const uint64_t width = (pieces.width + reduction - 1) / reduction;
        const uint64_t height = (pieces.height + reduction - 1) / reduction;
        if (reduced.status != 4 || reduced.width != width || reduced.height != height ||
            reduced.bytes != width * height * components)
            std::abort(); // the reduced decode must reach the end the full one reaches
    }
    return 0;
}
