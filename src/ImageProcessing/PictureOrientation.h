// The orientation a picture file records (Jpeg/ExifOrientation.h) applied to
// its pixels, so that every reader hands out the picture upright, as a viewer
// shows it.
#pragma once

#include "ImageProcessing/DecodedPicture.h"
#include "Jpeg/ExifOrientation.h"

#include <cstddef>
#include <cstdint>

class CImage;

// 4-byte pixels as stored: `top` is the stored first row, `rowStep` the bytes
// from one stored row to the next (negative for a bottom-up buffer).
struct StoredPixels
{
    const std::uint8_t* top = nullptr;
    std::ptrdiff_t rowStep = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// A bottom-up picture (the editor's layout) whose rows lie `rowBytes` apart.
StoredPixels BottomUpPixels(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                            std::size_t rowBytes);

// Writes the stored pixels upright into `upright`, whose size must be the
// upright size. All four bytes of each pixel move together.
void OrientPixels(const StoredPixels& stored, int orientation, const PictureView& upright);

// A packed 4-byte picture stored top row first (`width` x `height`) as a new
// packed picture upright and bottom row first, the editor's layout; the size
// becomes the upright one. Null when memory is short.
PageBuffer OrientTopDownPixels(const std::uint8_t* pixels, int orientation, std::uint32_t* width,
                               std::uint32_t* height);

// Turns or mirrors the image in place (its mask is dropped: only pictures
// without one come here). Throws ImageFileDrawFailed when the upright image
// cannot be made.
void OrientImage(CImage* image, int orientation);
