/*
 * Converts decoded JPEG sample rows into interleaved 3- or 4-byte pixels: YCbCr through
 * fixed-point tables, or copied as coded for streams that carry RGB. Start must run before
 * WriteRows. It records the scan and builds, per component, a table from output column to sample
 * column. WriteRows takes a direct path for full-resolution luma with chroma at step 1 or 2, which
 * may use AVX2, and otherwise goes through those tables. A fourth component is copied through its
 * table in every case. Release clears the state Start set.
 */
#include "ImageProcessing/JpegColourOutput.h"

#include "ImageProcessing/JpegAvx2.h"
#include "ImageProcessing/JpegCpu.h"
#include "ImageProcessing/JpegMarkers.h"

namespace {

// Each chroma value is precomputed, so a pixel costs lookups, adds and one shift.
struct ColourTables
{
    std::int32_t crRed[256];
    std::int32_t cbBlue[256];
    std::int32_t cbGreen[256];
    std::int32_t crGreen[256];
};

constexpr ColourTables MakeColourTables()
{
    ColourTables t{};
    for (int i = 0; i < 256; ++i) {
        // c centres the chroma on 0. Example: cr 255 gives c 127 and crRed (359 * 127) >> 8 = 178;
        // cr 128 gives 0.
        const int c = i - 128;
        t.crRed[i] = (359 * c) >> 8;
        t.cbBlue[i] = (7258 * c) >> 12;
        // The green terms stay unshifted here; PutRgb adds both and shifts the sum by 13 once.
        t.cbGreen[i] = -2819 * c;
        t.crGreen[i] = -5850 * c;
    }
    return t;
}

constexpr ColourTables kColour = MakeColourTables();

inline std::uint8_t Clamp255(int v)
{
    // Example: a luma of 200 plus a red term of 178 gives 378, stored as 255.
    return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

inline void PutRgb(std::uint8_t* o, int y, int cb, int cr)
{
    o[0] = Clamp255(y + kColour.crRed[cr]);
    o[1] = Clamp255(y + ((kColour.cbGreen[cb] + kColour.crGreen[cr]) >> 13));
    o[2] = Clamp255(y + kColour.cbBlue[cb]);
}

// Luminance at full resolution, both chroma planes replicated by ChromaStep;
// from pixel x on (even where ChromaStep is 2).
template <int N, int ChromaStep>
void ConvertRow(std::uint8_t* o, const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr,
                std::uint32_t width, std::uint32_t x = 0)
{
    // Each pair of pixels shares one chroma sample. Example: width 5 from x 0 converts pairs 0-1
    // and 2-3, and the tail loop does pixel 4 with chroma sample 2.
    if constexpr (ChromaStep == 2) {
        for (; x + 1 < width; x += 2) {
            const int b = cb[x >> 1], r = cr[x >> 1];
            const int red = kColour.crRed[r], green = (kColour.cbGreen[b] + kColour.crGreen[r]) >> 13,
                      blue = kColour.cbBlue[b];
            std::uint8_t* p = o + x * N;
            p[0] = Clamp255(y[x] + red);
            p[1] = Clamp255(y[x] + green);
            p[2] = Clamp255(y[x] + blue);
            p[N] = Clamp255(y[x + 1] + red);
            p[N + 1] = Clamp255(y[x + 1] + green);
            p[N + 2] = Clamp255(y[x + 1] + blue);
        }
    }
    for (; x < width; ++x)
        PutRgb(o + x * N, y[x], cb[x / ChromaStep], cr[x / ChromaStep]);
}

} // namespace

void CJpegColourOutput::Start(const JpegFrame& frame, const JpegScan& scan)
{
    m_scan = &scan;
    // For RGB-coded streams WriteRows copies the samples instead of converting them.
    m_colour = !frame.ComponentsAreRgb();
    for (int c = 0; c < scan.componentCount; ++c) {
        std::vector<std::uint32_t>& index = m_sampleIndex[c];
        index.resize(scan.outWidth);
        for (std::uint32_t x = 0; x < scan.outWidth; ++x)
            index[x] = x / scan.components[c].hRep;
    }
}

void CJpegColourOutput::Release()
{
    m_sampleIndex = {};
    m_scan = nullptr;
}

// Fills `rows` output rows, each outWidth * componentCount bytes apart, but only columns x0 to x1.
JPEG_VECTOR_CLONES void CJpegColourOutput::WriteRows(std::uint8_t* out, std::uint32_t rows, std::uint32_t x0,
                                                     std::uint32_t x1,
                                                     const std::array<std::uint8_t*, 4>& samples) const
{
    const JpegScan& scan = *m_scan;
    const int n = scan.componentCount;
    const std::size_t rowBytes = std::size_t(scan.outWidth) * n;
    const JpegScanComponent& c0 = scan.components[0];
    const JpegScanComponent& c1 = scan.components[1];
    const JpegScanComponent& c2 = scan.components[2];
    const bool fullLuma = c0.hRep == 1;
    // 0 when the two chroma components repeat differently, which forces the indexed path.
    const int chromaStep = c1.hRep == c2.hRep ? c1.hRep : 0;
    const bool vectors = JpegAvx2::Available();
    for (std::uint32_t y = 0; y < rows; ++y) {
        std::uint8_t* o = out + y * rowBytes;
        const std::uint8_t* src[4] = {nullptr, nullptr, nullptr, nullptr};
        for (int c = 0; c < n; ++c)
            src[c] = samples[c] + (y / scan.components[c].vRep) * scan.components[c].stride;
        // In the 3-byte half-chroma branch, the AVX2 routine converts a leading run and returns
        // how many pixels it did. ConvertRow resumes from x0 plus that count, so when AVX2 is not
        // available the whole row is converted in scalar code.
        if (m_colour && fullLuma && chromaStep == 1) {
            n == 4 ? ConvertRow<4, 1>(o, src[0], src[1], src[2], x1, x0)
                   : ConvertRow<3, 1>(o, src[0], src[1], src[2], x1, x0);
        } else if (m_colour && fullLuma && chromaStep == 2) {
            // x0 is even: MCUs are two columns apart at least.
            if (n == 4)
                ConvertRow<4, 2>(o, src[0], src[1], src[2], x1, x0);
            else
                ConvertRow<3, 2>(o, src[0], src[1], src[2], x1,
                                 x0 + (vectors
                                           ? JpegAvx2::RgbFromYccHalf(src[0] + x0, src[1] + x0 / 2,
                                                                      src[2] + x0 / 2, x1 - x0, o + 3 * x0)
                                           : 0));
        } else if (m_colour) {
            const std::uint32_t* i0 = m_sampleIndex[0].data();
            const std::uint32_t* i1 = m_sampleIndex[1].data();
            const std::uint32_t* i2 = m_sampleIndex[2].data();
            for (std::uint32_t x = x0; x < x1; ++x)
                PutRgb(o + x * n, src[0][i0[x]], src[1][i1[x]], src[2][i2[x]]);
        } else { // the components as coded (streams that carry R, G, B)
            // The three channels are copied through the column tables unchanged; component 3 is
            // handled below.
            for (int c = 0; c < 3; ++c) {
                const std::uint32_t* index = m_sampleIndex[c].data();
                for (std::uint32_t x = x0; x < x1; ++x)
                    o[x * n + c] = src[c][index[x]];
            }
        }
        // With four components the fourth byte always comes from component 3, whichever path
        // filled the first three.
        if (n == 4) {
            const std::uint32_t* index = m_sampleIndex[3].data();
            for (std::uint32_t x = x0; x < x1; ++x)
                o[x * 4 + 3] = src[3][index[x]];
        }
    }
}
