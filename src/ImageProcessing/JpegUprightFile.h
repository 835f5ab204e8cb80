// A JPEG photo file that records an orientation, made upright without
// decoding it (Jpeg/JpegUprightTurn.h) on the picture pool: read whole from
// its file, and the turned stream written into a working copy.
#pragma once

#include "Jpeg/JpegUprightTurn.h"

#include <optional>
#include <string>

// The JPEG file at `source` turned by `orientation` (2 to 8); nothing for
// orientation 1, a file that cannot be read, is not a readable JPEG, or is
// damaged or cut short.
std::optional<TurnedJpeg> TurnJpegUpright(const std::string& source, int orientation);

// Writes the turned stream into the existing file `target`, a working copy
// its caller has just made, in place; false when it cannot be written.
bool WriteTurnedJpeg(const TurnedJpeg& turned, const std::string& target);
