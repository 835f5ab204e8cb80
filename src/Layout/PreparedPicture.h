// Loading a frame's picture in two steps: the picture is prepared (read,
// judged against the frame's limits, fitted into its display copy, its working
// copy written) on any thread, touching nothing of the frame; the frame then
// takes it on its own thread. The picture streams from the decoder into its
// display copy and working copy a batch of rows at a time wherever it can.
#pragma once

#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFile.h"
#include "Layout/CarriedPicture.h"
#include "Layout/WorkingFile.h"
#include "Platform/SystemRefusal.h"

#include <cstdint>
#include <string>

// Results of LoadImage.
enum ImageLoadResult : int {
    ImageLoadOk = 0,
    ImageLoadTooLarge = 1,
    ImageLoadTooSmall = 2,
    ImageLoadTooLong = 3,
    ImageLoadUnreadable = 4,
};

// What a frame accepts and how it keeps what it loaded.
struct PictureRecipe
{
    enum class Copy {
        Bitmap, // a 32-bit BMP of the pixels (the fourth byte the mask)
        Jpeg,   // an upright JPEG file itself, any other picture encoded as JPEG
    };
    Copy copy = Copy::Bitmap;
    int minWidth = -1; // -1: no limit
    int minHeight = -1;
    int maxWidth = -1;
    int maxHeight = -1;
    double maxAspect = -1.0;
    PictureReading reading = PictureReading::Upright;

    bool operator==(const PictureRecipe&) const = default;
};

// The recipe of a picture a layout already holds: its range, rotation and
// geometry refer to the pixels as stored, whatever orientation it records.
inline PictureRecipe AsStored(PictureRecipe recipe)
{
    recipe.reading = PictureReading::AsStored;
    return recipe;
}

// A picture prepared for a frame; ImageLoadOk leaves the rest ready to take.
struct CPreparedPicture
{
    int result = ImageLoadUnreadable;
    SIZE size{}; // as the reader reported it
    CImage display;
    double scale = 1.0;
    CWorkingFile working;
    CCarriedPicture carried;
    // The bitmap working copy is deferred: `working` holds a copy of the
    // picture's stored file until MakeBitmapWorkingCopy makes the bitmap.
    bool bitmapDeferred = false;
    // Where and why the system refused the working copy, for the thread that
    // takes the picture: a note stays with the thread that made it.
    SystemRefusal refusal;
};

// Safe on any thread: it reads `path` and writes only a new working copy.
CPreparedPicture PreparePicture(const PictureRecipe& recipe, const std::string& path);

// The working copy of a picture whose pixels (bottom row first) are at hand,
// in `working`, with what it carries in `carried`; false when it cannot be
// written (the working file is then let go). Without `kept` the copy holds
// all of the pixels; with it, a photo turned upright in its blocks may lose
// the partial edge blocks the turn brings to its top or left, and `kept`
// receives the part of the pixels the copy holds.
bool WriteWorkingCopy(const PictureRecipe& recipe, const std::string& path, const std::uint8_t* pixels,
                      int width, int height, CWorkingFile& working, CCarriedPicture& carried,
                      RECT* kept = nullptr);

// The 32-bit BMP working copy of a deferred one (a copy of the stored file)
// in `bitmap`: the very pixels and mask an open that wrote it at once would
// have written. False, with `bitmap` let go, when it cannot be made.
bool MakeBitmapWorkingCopy(const CWorkingFile& stored, CWorkingFile& bitmap);
