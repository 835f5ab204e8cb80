// A JPEG photo that records an orientation, made upright without decoding it:
// its compressed blocks are turned as the orientation says, so the picture
// keeps its quality and about its size, and its Exif then records it upright.
#pragma once

#include <string>

// Writes the JPEG file at `source`, turned by `orientation` (2 to 8), to
// `target`. False, with `target` left as it was, when the turn cannot be made
// without loss (a side that would bring its partial edge blocks to the top or
// left is not a whole number of blocks) or the file cannot be turned; the
// caller then encodes the upright pixels instead.
bool WriteJpegUpright(const std::string& source, const std::string& target, int orientation);
