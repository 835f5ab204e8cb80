// Camera files of arbitrary bytes through the Exif thumbnail reader, the
// same bytes as an in-memory JPEG stream, their blocks turned upright and
// their Exif and XMP recorded upright as a photo turned in its blocks is.
#include "../FileFuzzInput.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegFile.h"
#include "ImageProcessing/JpegUprightFile.h"
#include "Jpeg/JpegUprightMarkers.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = FileFuzzInput(data, size, ".jpg");
    CJpegFile file;
    CImage image;
    const int result = file.ReadExifThumbnail(path, &image);
    if (result < 0 || result > 8)
        std::abort();
    if (size > 0 && size < (1u << 20) && !file.DecodeMemory(data, static_cast<int>(size), &image) &&
        image.IsValid())
        std::abort();
    // Every read and write stays inside the stream, which the sanitizers watch.
    std::vector<std::uint8_t> upright(data, data + size);
    RecordJpegUpright(upright);
    if (size < (1u << 20))
        TurnJpegUpright(path, 2 + static_cast<int>(size % 7));
    return 0;
}
