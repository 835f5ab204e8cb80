/*
 * Turns rows of component samples into interleaved output pixels of three or four bytes. Start
 * builds, for each component, a map from output column to sample column and picks one row
 * conversion for the scan. WriteRows then walks the picture rows of an MCU row, finds each
 * component's sample row, calls that conversion for its column range and appends the fourth
 * component itself. Start must run before WriteRows; Release drops the maps and the chosen
 * conversion.
 */
#include "Jpeg/JpegColourOutput.h"

#include "Jpeg/JpegMarkers.h"
#include "Jpeg/JpegTables.h"

namespace {

// Colour offsets indexed by chroma sample value 0..255 and computed when compiled, so that each
// pixel costs lookups and adds rather than multiplies.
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
        const int c = i - 128;
        t.crRed[i] = (JpegTables::kRedFromCr * c) >> JpegTables::kRedShift;
        t.cbBlue[i] = (JpegTables::kBlueFromCb * c) >> JpegTables::kBlueShift;
        // The two green terms stay unshifted so that their sum is shifted once in PutRgb and
        // ConvertRow, rounding one time instead of twice.
        t.cbGreen[i] = JpegTables::kGreenFromCb * c;
        t.crGreen[i] = JpegTables::kGreenFromCr * c;
    }
    return t;
}

constexpr ColourTables kColour = MakeColourTables();

inline std::uint8_t Clamp255(int v)
{
    return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

inline void PutRgb(std::uint8_t* o, int y, int cb, int cr)
{
    o[0] = Clamp255(y + kColour.crRed[cr]);
    o[1] = Clamp255(y + ((kColour.cbGreen[cb] + kColour.crGreen[cr]) >> JpegTables::kGreenShift));
    o[2] = Clamp255(y + kColour.cbBlue[cb]);
}

// Luminance at full resolution, both chroma planes replicated by ChromaStep;
// from pixel x on (even where ChromaStep is 2).
template <int N, int ChromaStep>
void ConvertRow(std::uint8_t* o, const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr,
                std::uint32_t width, std::uint32_t x = 0)
{
    if constexpr (ChromaStep == 2) {
        // Two output pixels share one chroma sample, so the three offsets are worked out once per
        // pair; the test stops before a lone last pixel, which the loop below finishes.
        for (; x + 1 < width; x += 2) {
            const int b = cb[x >> 1], r = cr[x >> 1];
            const int red = kColour.crRed[r],
                      green = (kColour.cbGreen[b] + kColour.crGreen[r]) >> JpegTables::kGreenShift,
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
    for (int c = 0; c < scan.componentCount; ++c) {
        std::vector<std::uint32_t>& index = m_sampleIndex[c];
        index.resize(scan.outWidth);
        // With hRep 2, output columns 4 and 5 both map to sample column 2.
        for (std::uint32_t x = 0; x < scan.outWidth; ++x)
            index[x] = x / scan.components[c].hRep;
    }
    const bool fullLuma = scan.components[0].hRep == 1;
    // Zero when the two chroma components are replicated differently, which sends the scan to the
    // indexed path.
    const int chromaStep = scan.components[1].hRep == scan.components[2].hRep ? scan.components[1].hRep : 0;
    const bool four = scan.componentCount == 4;
    // RGB streams copy samples as they are. Full-resolution luminance with chroma replicated once
    // or twice takes the direct forms, the three-byte half-chroma case through the processor
    // kernel. Anything else goes through the column maps.
    if (frame.ComponentsAreRgb())
        m_convert = AsCoded;
    else if (fullLuma && chromaStep == 1)
        m_convert = four ? FromYcc<4, 1> : FromYcc<3, 1>;
    else if (fullLuma && chromaStep == 2)
        m_convert = four ? FromYcc<4, 2> : FromYccHalfVectors;
    else
        m_convert = FromYccIndexed;
}

void CJpegColourOutput::Release()
{
    m_sampleIndex = {};
    m_scan = nullptr;
    m_convert = nullptr;
}

template <int N, int ChromaStep>
void CJpegColourOutput::FromYcc(const CJpegColourOutput&, std::uint8_t* out, const std::uint8_t* const src[4],
                                std::uint32_t x0, std::uint32_t x1)
{
    // x0 is even where ChromaStep is 2: MCUs are two columns apart at least.
    ConvertRow<N, ChromaStep>(out, src[0], src[1], src[2], x1, x0);
}

void CJpegColourOutput::FromYccHalfVectors(const CJpegColourOutput& self, std::uint8_t* out,
                                           const std::uint8_t* const src[4], std::uint32_t x0,
                                           std::uint32_t x1)
{
    // The kernel converts a prefix of the range and returns how many pixels it did; its pointers
    // are moved on to x0, the chroma ones by half that.
    const std::uint32_t done = self.m_scan->kernels->rgbFromYccHalf(src[0] + x0, src[1] + x0 / 2,
                                                                    src[2] + x0 / 2, x1 - x0, out + 3 * x0);
    // The scalar loop finishes whatever pixels the kernel left.
    ConvertRow<3, 2>(out, src[0], src[1], src[2], x1, x0 + done);
}

void CJpegColourOutput::FromYccIndexed(const CJpegColourOutput& self, std::uint8_t* out,
                                       const std::uint8_t* const src[4], std::uint32_t x0, std::uint32_t x1)
{
    const int n = self.m_scan->componentCount;
    const std::uint32_t* i0 = self.m_sampleIndex[0].data();
    const std::uint32_t* i1 = self.m_sampleIndex[1].data();
    const std::uint32_t* i2 = self.m_sampleIndex[2].data();
    // Pixels are n bytes apart, so that a fourth component, written later by WriteRows, fits
    // between them.
    for (std::uint32_t x = x0; x < x1; ++x)
        PutRgb(out + x * n, src[0][i0[x]], src[1][i1[x]], src[2][i2[x]]);
}

// Streams that carry R, G, B.
void CJpegColourOutput::AsCoded(const CJpegColourOutput& self, std::uint8_t* out,
                                const std::uint8_t* const src[4], std::uint32_t x0, std::uint32_t x1)
{
    const int n = self.m_scan->componentCount;
    for (int c = 0; c < 3; ++c) {
        const std::uint32_t* index = self.m_sampleIndex[c].data();
        for (std::uint32_t x = x0; x < x1; ++x)
            out[x * n + c] = src[c][index[x]];
    }
}

void CJpegColourOutput::WriteRows(std::uint8_t* out, std::uint32_t rows, std::uint32_t x0, std::uint32_t x1,
                                  const std::array<std::uint8_t*, 4>& samples) const
{
    const JpegScan& scan = *m_scan;
    const int n = scan.componentCount;
    const std::size_t rowBytes = std::size_t(scan.outWidth) * n;
    for (std::uint32_t y = 0; y < rows; ++y) {
        std::uint8_t* o = out + y * rowBytes;
        const std::uint8_t* src[4] = {nullptr, nullptr, nullptr, nullptr};
        for (int c = 0; c < n; ++c)
            src[c] = samples[c] + (y / scan.components[c].vRep) * scan.components[c].stride;
        m_convert(*this, o, src, x0, x1);
        // The fourth component is copied through its own column map, untouched by the colour
        // maths.
        if (n == 4) {
            const std::uint32_t* index = m_sampleIndex[3].data();
            for (std::uint32_t x = x0; x < x1; ++x)
                o[x * 4 + 3] = src[3][index[x]];
        }
    }
}
