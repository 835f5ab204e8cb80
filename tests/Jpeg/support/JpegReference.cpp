/*
 * A libjpeg-backed reference encoder and decoder for the tests. EncodeRaw and DecodeRaw configure
 * the compress and decompress structures inside runner callbacks and report the outcome as a bool.
 * The public functions put the memory destination's output into a vector or a caller's buffer,
 * copy decoded pixels into a JpegReferenceImage, read the tables that a quality setting produces,
 * and encode RGB without colour conversion.
 */
#include "JpegReference.h"

#include "LibJpegJump.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace {

// Into the memory destination `out` and `outSize` name.
bool EncodeRaw(const uint8_t* pixels, uint32_t width, uint32_t height,
               const JpegReferenceEncodeOptions* options, unsigned char** out, unsigned long* outSize)
{
    // With jpeg_mem_dest, libjpeg writes into *out while it fits. It allocates its own buffer when
    // *out is null or the buffer is too small, and leaves the final pointer and size in out and
    // outSize.
    return RunLibJpegCompressor(true, [&](jpeg_compress_struct& info) {
        jpeg_mem_dest(&info, out, outSize);
        info.image_width = width;
        info.image_height = height;
        info.input_components = options->cmyk ? 4 : 3;
        info.in_color_space = options->cmyk ? JCS_CMYK : JCS_RGB;
        // jpeg_set_defaults takes its choices from in_color_space, so it must come after that
        // field is set. For CMYK input, jpeg_set_colorspace then keeps the four channels
        // unconverted.
        jpeg_set_defaults(&info);
        if (options->cmyk)
            jpeg_set_colorspace(&info, JCS_CMYK);
        // TRUE forces baseline, so table entries are clamped to 8 bits.
        jpeg_set_quality(&info, options->quality, TRUE);
        info.dct_method = JDCT_ISLOW;
        // Only the first component takes the requested sampling; the others default to 1 x 1. For
        // example, hSampling 2 and vSampling 2 on YCbCr give 4:2:0 chroma.
        info.comp_info[0].h_samp_factor = options->hSampling;
        info.comp_info[0].v_samp_factor = options->vSampling;
        for (int c = 1; c < info.num_components; ++c) {
            info.comp_info[c].h_samp_factor = 1;
            info.comp_info[c].v_samp_factor = 1;
        }
        // For CMYK, the fourth (K) component is sampled like the first.
        if (options->cmyk) {
            info.comp_info[3].h_samp_factor = options->hSampling;
            info.comp_info[3].v_samp_factor = options->vSampling;
        }
        // A restart interval of 0 writes no restart markers.
        info.restart_interval = options->restartInterval;
        info.write_JFIF_header = options->jfif ? TRUE : FALSE;
        jpeg_start_compress(&info, TRUE);
        // Each input row is width times the component count in bytes, so 40 RGB pixels make a
        // 120-byte row.
        WriteLibJpegRows(info, pixels, width * info.input_components, height);
        jpeg_finish_compress(&info);
    });
}

// `*pixels` is malloc'd, for the caller to free whatever the outcome.
bool DecodeRaw(const uint8_t* stream, size_t size, bool fancy, uint32_t* width, uint32_t* height,
               int* components, uint8_t** pixels)
{
    // Decoding uses the accurate integer DCT. Fancy upsampling is switchable so tests can compare
    // either chroma upsampling against their own output.
    return RunLibJpegDecompressor(true, stream, size, [&](jpeg_decompress_struct& info) {
        info.dct_method = JDCT_ISLOW;
        info.do_fancy_upsampling = fancy ? TRUE : FALSE;
        // Only YCbCr is converted to RGB. Grey, CMYK and other spaces keep their own components,
        // so *components can be 1, 3 or 4.
        if (info.jpeg_color_space == JCS_YCbCr)
            info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        *width = info.output_width;
        *height = info.output_height;
        *components = info.output_components;
        const size_t rowBytes = size_t(info.output_width) * info.output_components;
        *pixels = static_cast<uint8_t*>(std::malloc(rowBytes * info.output_height));
        // Scanlines are read one at a time, each into its row of the single malloc'd block.
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = *pixels + size_t(info.output_scanline) * rowBytes;
            jpeg_read_scanlines(&info, &row, 1);
        }
    });
}

} // namespace

bool JpegReferenceEncode(const uint8_t* pixels, uint32_t width, uint32_t height,
                         const JpegReferenceEncodeOptions& options, std::vector<uint8_t>& stream)
{
    // A null buffer with size 0 makes jpeg_mem_dest allocate the output itself.
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    const bool ok = EncodeRaw(pixels, width, height, &options, &out, &outSize);
    return TakeLibJpegOutput(ok, out, outSize, stream);
}

bool JpegReferenceEncodeInto(const uint8_t* pixels, uint32_t width, uint32_t height,
                             const JpegReferenceEncodeOptions& options, uint8_t* buffer, size_t capacity,
                             size_t& written)
{
    // The caller's buffer and capacity are handed to libjpeg as the starting destination.
    unsigned char* out = buffer;
    unsigned long outSize = capacity;
    const bool ok = EncodeRaw(pixels, width, height, &options, &out, &outSize);
    // written is reported even when the stream outgrew the buffer.
    written = outSize;
    if (out != buffer) { // libjpeg grew its own buffer: it did not fit
        std::free(out);
        return false;
    }
    return ok;
}

// On failure, image is left untouched; the pixel block is freed whether or not decoding succeeded.
bool JpegReferenceDecode(const uint8_t* stream, size_t size, bool fancyUpsampling, JpegReferenceImage& image)
{
    uint8_t* pixels = nullptr;
    uint32_t width = 0, height = 0;
    int components = 0;
    const bool ok = DecodeRaw(stream, size, fancyUpsampling, &width, &height, &components, &pixels);
    if (ok) {
        image.width = width;
        image.height = height;
        image.components = components;
        image.pixels.assign(pixels, pixels + size_t(width) * height * components);
    }
    std::free(pixels);
    return ok;
}

// The tables are those jpeg_set_quality scales from the standard ones, read from slots 0
// (luminance) and 1 (chrominance) in libjpeg's natural row-major order.
bool JpegReferenceQuantTables(int quality, uint16_t luminance[64], uint16_t chrominance[64])
{
    return RunLibJpegCompressor(true, [&](jpeg_compress_struct& info) {
        SetLibJpegRgbInput(info, 0, 0); // no picture: only the tables are wanted
        jpeg_set_quality(&info, quality, TRUE);
        for (int i = 0; i < 64; ++i) {
            luminance[i] = info.quant_tbl_ptrs[0]->quantval[i];
            chrominance[i] = info.quant_tbl_ptrs[1]->quantval[i];
        }
    });
}

// The image is encoded as three RGB components with no YCbCr conversion and no JFIF header. The
// optional Adobe marker that libjpeg writes for RGB carries no colour transform.
bool JpegReferenceEncodeRgbComponents(const uint8_t* rgb, uint32_t width, uint32_t height, int quality,
                                      std::vector<uint8_t>& stream, bool adobeMarker)
{
    return LibJpegEncode(true, stream, [&](jpeg_compress_struct& info) {
        SetLibJpegRgbInput(info, width, height);
        jpeg_set_colorspace(&info, JCS_RGB);
        jpeg_set_quality(&info, quality, TRUE);
        info.dct_method = JDCT_ISLOW;
        info.write_JFIF_header = FALSE;
        info.write_Adobe_marker = adobeMarker ? TRUE : FALSE;
        jpeg_start_compress(&info, TRUE);
        WriteLibJpegRows(info, rgb, size_t(width) * 3, height);
        jpeg_finish_compress(&info);
    });
}
