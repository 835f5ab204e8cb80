// The accurate integer 8x8 transforms (Loeffler-Ligtenberg-Moschytz factorisation,
// 13-bit constants) used by the codec.
#pragma once

#include <cstdint>

namespace JpegDct {

// The portable forms; the processor's own come through JpegKernels, whose
// forwardPair does two blocks at once for about the cost of one.

// Level-shifted samples (-128..127) read with the given stride; writes the true
// DCT coefficients in natural order.
void ForwardPortable(const int16_t* samples, int stride, int32_t coefficients[64]);

// Dequantised coefficients in natural order; writes clamp(x, -128, 127) + 128.
// nonZeroRows tells which coefficient rows hold anything (bit r for row r), so
// that empty rows and the DC-only block cost nothing.
void InversePortable(const int32_t coefficients[64], unsigned nonZeroRows, uint8_t* out, int stride);

using InverseTransform = void (*)(const int32_t coefficients[64], unsigned nonZeroRows, uint8_t* out,
                                  int stride);

// The block at 1/8, 1/4 or 1/2 of its scale across and down (width and
// height each 1, 2, 4 or 8, not both 8): each of the width x height samples
// is the rounded mean of the samples `inverse` (InversePortable or the
// processor's own) gives over the box it covers; a DC-only block gives
// exactly its value. nonZeroRows as for it.
void InverseReduced(InverseTransform inverse, const int32_t coefficients[64], unsigned nonZeroRows, int width,
                    int height, uint8_t* out, int stride);

} // namespace JpegDct
