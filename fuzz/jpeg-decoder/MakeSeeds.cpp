// Writes the seed streams of the decoder's fuzz corpus: our own streams in every
// sampling mode (plain and EFF), libjpeg's in 4:4:4, 4:2:2 and 4:2:0 with every
// kind of restart interval, four-component and RGB-coded streams.
#include "Jpeg/JpegEncoder.h"
#include "Jpeg/support/JpegReference.h"
#include "Jpeg/support/JpegStreamBytes.h"
#include "Jpeg/support/JpegTestSupport.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Destination folder, set once from the command line; g_count is reported at the end.
std::string g_folder;
int g_count = 0;

// Appends .jpg to the name; each call counts one seed, and the write is not checked.
void Write(const std::string& name, const std::vector<uint8_t>& stream)
{
    std::ofstream out(g_folder + "/" + name + ".jpg", std::ios::binary);
    out.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
    ++g_count;
}

} // namespace

int main(int argc, char** argv)
{
    // Exits with 2 unless exactly one folder is given.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    g_folder = argv[1];
    const auto rgb = JpegTestPhoto(40, 24, 4);
    const auto plane = JpegTestPlane(40, 24);
    // Modes 0 to 2, each written plain and in EFF form, the EFF one with an alpha plane.
    for (uint32_t mode = 0; mode <= 2; ++mode) {
        Write("ours-mode" + std::to_string(mode),
              JpegEncodeOurs(rgb, nullptr, 40, 24, mode, 75, false).stream);
        Write("ours-eff-mode" + std::to_string(mode),
              JpegEncodeOurs(rgb, plane.data(), 40, 24, mode, 75, true).stream);
    }
    const std::vector<uint8_t> pixel = {9, 99, 199};
    const uint8_t alpha = 128;
    // A 1 x 1 picture, written plain and as EFF with one alpha value.
    Write("ours-1x1-mode2", JpegEncodeOurs(pixel, nullptr, 1, 1, 2, 90, false).stream);
    Write("ours-eff-1x1-mode2", JpegEncodeOurs(pixel, &alpha, 1, 1, 2, 90, true).stream);
    const auto tall = JpegTestPhoto(40, 17, 2);
    // A height of 17 is not a multiple of 8, so the last row of blocks is partial.
    Write("ours-17rows-mode2", JpegEncodeOurs(tall, nullptr, 40, 17, 2, 90, false).stream);
    const auto row = JpegTestPhoto(100, 8, 3);
    // Eight rows tall, so the picture is a single row of MCUs.
    auto oneRow = JpegEncodeOurs(row, nullptr, 100, 8, 0, 60, false).stream;
    Write("ours-one-row-mode0", oneRow);
    // Write has already saved the stream to disk, so changing the vector here affects only the
    // second seed.
    oneRow[580] = 1; // as written before the interval covered the whole row
    Write("ours-one-row-interval1", oneRow);

    const auto wide = JpegTestPhoto(56, 24, 6);
    const int samplings[3][2] = {{1, 1}, {2, 1}, {2, 2}};
    const char* names[3] = {"444", "422", "420"};
    for (int s = 0; s < 3; ++s) {
        // MCUs per row, rounded up: 56 / 8 gives 7 for 4:4:4, and (56 + 15) / 16 gives 4 for 4:2:2
        // and 4:2:0.
        const int mcusPerRow = (56 + 8 * samplings[s][0] - 1) / (8 * samplings[s][0]);
        // No restart interval, 1, 3, and one whole row; the whole-row seed is named "-row" rather
        // than by its number.
        for (int interval : {0, 1, 3, mcusPerRow}) {
            JpegReferenceEncodeOptions options;
            options.quality = 80;
            options.hSampling = samplings[s][0];
            options.vSampling = samplings[s][1];
            options.restartInterval = interval;
            std::vector<uint8_t> stream;
            // When the reference encoder fails, that seed is skipped.
            if (JpegReferenceEncode(wide.data(), 56, 24, options, stream))
                Write(std::string("libjpeg-") + names[s] + "-restart" +
                          (interval == mcusPerRow ? std::string("-row") : std::to_string(interval)),
                      stream);
        }
    }
    // The photo's 40 x 24 x 3 = 2880 bytes are cut to 24 x 16 x 4 = 1536 and read as
    // four-component samples.
    std::vector<uint8_t> cmyk(rgb.begin(), rgb.end());
    cmyk.resize(size_t(24) * 16 * 4);
    // Equal sampling in both directions: 1 x 1 and 2 x 2.
    for (int h : {1, 2}) {
        JpegReferenceEncodeOptions options;
        options.cmyk = true;
        options.jfif = false;
        options.hSampling = h;
        options.vSampling = h;
        std::vector<uint8_t> stream;
        if (JpegReferenceEncode(cmyk.data(), 24, 16, options, stream))
            Write("libjpeg-cmyk-" + std::to_string(h) + "x" + std::to_string(h), stream);
    }
    std::vector<uint8_t> coded;
    if (JpegReferenceEncodeRgbComponents(rgb.data(), 40, 24, 90, coded)) {
        // A start-of-image marker and then an APP0 segment of length 7: two length bytes, the four
        // letters and a terminating zero.
        std::vector<uint8_t> marked = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x07, 'V', 'L', 'M', 'O', 0x00};
        // Skips the coded stream's own two start-of-image bytes, so the result has exactly one.
        marked.insert(marked.end(), coded.begin() + 2, coded.end());
        Write("libjpeg-rgb-vlmo", marked);
    }
    // Reports the number of seeds written.
    std::printf("%d seeds\n", g_count);
    return 0;
}
