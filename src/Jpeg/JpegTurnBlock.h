// The lossless turn's block kernels, plain and SSE2, that the codec's kernel
// table chooses between; and the pattern they follow for one turn.
#pragma once

#include "Jpeg/JpegKernels.h"

JpegBlockTurnPattern MakeJpegBlockTurnPattern(bool transpose, bool flipColumns, bool flipRows);

bool TurnJpegBlockPlain(const short* in, const JpegBlockTurnPattern& pattern, std::int16_t* out,
                        std::uint64_t* nonZero);
bool TurnJpegBlockSse2(const short* in, const JpegBlockTurnPattern& pattern, std::int16_t* out,
                       std::uint64_t* nonZero);
