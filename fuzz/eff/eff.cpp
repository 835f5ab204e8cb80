// EFF files of arbitrary bytes through the EFF readers, the header reader and
// the thumbnail reader; the box reader also with a box chosen from the input,
// so that every reduction of its decode is reached.
#include "../FileFuzzInput.h"
#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/Image.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = FileFuzzInput(data, size, ".eff");
    CEFFFile file;
    FileFuzzReadAll(file, path, true);
    EffHeaderRecord record;
    const int header = file.ReadEffHeader(path, &record);
    if (header != CEFFFile::ParseEffHeader(std::span<const uint8_t>(data, size), &record))
        std::abort(); // the file and memory forms must agree
    uint32_t seed = static_cast<uint32_t>(size);
    for (size_t i = 0; i < size; i += 97)
        seed = seed * 31 + data[i];
    CImage image;
    SIZE picture{};
    double scale = 0;
    const SIZE maximum{1024, 1024};
    const int boxWidth = 1 + static_cast<int>(seed % 300),
              boxHeight = 1 + static_cast<int>((seed >> 9) % 300);
    if (file.ReadScaled(path, &image, boxWidth, boxHeight, &picture, &scale, 0, (seed >> 20) & 1, &maximum) ==
            0 &&
        (!image.IsValid() || !image.HasMask() || picture.cx < 1 || picture.cy < 1 || picture.cx > 1024 ||
         picture.cy > 1024))
        std::abort(); // a picture read must be whole, with its mask, and within the maximum
    for (int n = 0; n < 2; ++n)
        if (file.ReadThumbnail(path, n, &image, nullptr) != 0 && image.IsValid())
            std::abort();
    if (size > 0 && size < (1u << 20) && !file.DecodeWithHeader(data, static_cast<int>(size), &image) &&
        image.IsValid())
        std::abort();
    return 0;
}
