/*
 * Makes photograph-like RGB samples and codes them with libjpeg in the ways a PhotoCoding selects.
 * It reads streams back either as coefficient blocks, quantisation tables and frame kind, or as
 * RGB pixels. It also recodes a stream losslessly with optimised Huffman tables while keeping its
 * APP and COM segments, and builds progressive streams whose last scan is repeated. Every libjpeg
 * call runs inside the LibJpegJump runners or inside Recode, whose state lives on the heap, so a
 * library error comes back as false or an empty vector instead of ending the process.
 */
#include "Jpeg/support/PhotoJpeg.h"

#include "Jpeg/support/LibJpegJump.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// A field of random values on a grid of `cell` pixels, smoothly joined
// between its points: texture of one scale, as a scene has at every scale.
class TextureField
{
public:
    // The grid has one extra point past each edge, so At can read the points to the right and
    // below for any x under width and y under height. Values are spread over
    // -amplitude..amplitude: the generator's upper bits modulo 2*amplitude+1, minus amplitude.
    TextureField(int width, int height, int cell, int amplitude, std::uint32_t seed)
        : m_cell(cell), m_across(width / cell + 2)
    {
        m_points.resize(std::size_t(m_across) * (height / cell + 2));
        for (int& v : m_points) {
            seed = seed * 1664525u + 1013904223u;
            v = static_cast<int>(seed >> 16) % (2 * amplitude + 1) - amplitude;
        }
    }

    // Bilinear interpolation between the four surrounding grid points, in integers truncated
    // toward zero. Example with cell 5, fy 0, fx 2 and left and right points 10 and -10: top is
    // 30-20 = 10, and 10*5/25 gives 2.
    int At(int x, int y) const
    {
        const int cx = x / m_cell, cy = y / m_cell, fx = x % m_cell, fy = y % m_cell;
        const int* p = &m_points[std::size_t(cy) * m_across + cx];
        const int top = p[0] * (m_cell - fx) + p[1] * fx;
        const int bottom = p[m_across] * (m_cell - fx) + p[m_across + 1] * fx;
        return (top * (m_cell - fy) + bottom * fy) / (m_cell * m_cell);
    }

private:
    int m_cell;
    int m_across;
    std::vector<int> m_points;
};

std::vector<std::uint8_t> PhotoSamples(int width, int height, std::uint32_t seed)
{
    // Broad shapes along each axis, texture of a few scales in each colour,
    // and a sensor's noise, mostly in brightness: so that blocks are never
    // flat, in colour either.
    std::vector<int> across(static_cast<std::size_t>(width) * 3), down(static_cast<std::size_t>(height) * 3);
    // Per column and channel, a slow sine of amplitude 50 plus a ±20 step that flips every 97, 110
    // or 123 pixels for R, G, B. Rows get the same with amplitude 40, steps of ±15, and flips
    // every 89, 96 or 103 rows.
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c)
            across[std::size_t(x) * 3 + c] = static_cast<int>(50 * std::sin(x * (0.004 + 0.003 * c)) +
                                                              (((x / (97 + 13 * c)) % 2) ? 20 : -20));
    for (int y = 0; y < height; ++y)
        for (int c = 0; c < 3; ++c)
            down[std::size_t(y) * 3 + c] = static_cast<int>(40 * std::cos(y * (0.005 + 0.002 * c)) +
                                                            (((y / (89 + 7 * c)) % 2) ? 15 : -15));
    // Two texture scales per channel, fine (5-pixel cells, ±10) and coarse (23-pixel cells, ±24),
    // each with its own seed, so the channels don't move together.
    std::vector<TextureField> fields;
    for (int c = 0; c < 3; ++c) {
        fields.emplace_back(width, height, 5, 10, seed + 11 * c);
        fields.emplace_back(width, height, 23, 24, seed + 13 * c + 5);
    }
    std::vector<std::uint8_t> samples(static_cast<std::size_t>(width) * height * 3);
    std::uint8_t* p = samples.data();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The generator's top two bits give noise from -2 to 1, shared by the three channels
            // of the pixel.
            seed = seed * 1664525u + 1013904223u;
            const int noise = static_cast<int>(seed >> 30) - 2;
            for (int c = 0; c < 3; ++c) {
                // Each sample is 128 plus the column and row shapes, both textures and the noise,
                // clamped to 0..255.
                const int texture =
                    fields[std::size_t(c) * 2].At(x, y) + fields[std::size_t(c) * 2 + 1].At(x, y);
                *p++ = static_cast<std::uint8_t>(std::clamp(
                    128 + across[std::size_t(x) * 3 + c] + down[std::size_t(y) * 3 + c] + texture + noise, 0,
                    255));
            }
        }
    return samples;
}

bool SameTable(const JHUFF_TBL* a, const JHUFF_TBL* b)
{
    // A missing table on either side counts as different; bits and huffval are compared whole,
    // unused entries included.
    return a && b && std::memcmp(a->bits, b->bits, sizeof a->bits) == 0 &&
           std::memcmp(a->huffval, b->huffval, sizeof a->huffval) == 0;
}

// The standard DC table for luminance, as libjpeg's defaults hold it.
bool IsStandardDcTable(const JHUFF_TBL* table)
{
    bool same = false;
    // A throwaway compressor, used only to read the default tables that jpeg_set_defaults
    // installs; if libjpeg fails, same stays false. It has its own setjmp, so it can be called
    // from inside another runner's body.
    RunLibJpegCompressor(true, [&](jpeg_compress_struct& info) {
        SetLibJpegRgbInput(info, 0, 0); // no picture: only the defaults are wanted
        same = SameTable(table, info.dc_huff_tbl_ptrs[0]);
    });
    return same;
}

// The first start-of-frame marker's code; 0 when there is none.
std::uint8_t FrameMarker(const std::vector<std::uint8_t>& jpeg)
{
    for (std::size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == 0xFF;) {
        const std::uint8_t marker = jpeg[at + 1];
        // C0 to CF are start-of-frame codes except C4, C8 and CC, which are DHT, JPG and DAC.
        // Example: a progressive Huffman stream returns C2.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return marker;
        // Skips the marker, its length field and its body; the walk stops at a byte that isn't FF
        // or at a truncated header.
        at += 2 + (std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3]);
    }
    return 0;
}

// One DC scan of every component, then each component's AC coefficients in
// `acScans` bands of nearly equal width, each at full precision.
std::vector<jpeg_scan_info> AcBandScript(int components, int acScans)
{
    // The vector value-initialises its first entry, so the DC scan has Ss, Se, Ah and Al all 0.
    std::vector<jpeg_scan_info> script(1);
    script[0].comps_in_scan = components;
    for (int c = 0; c < components; ++c)
        script[0].component_index[c] = c;
    for (int c = 0; c < components; ++c)
        for (int band = 0; band < acScans; ++band) {
            jpeg_scan_info scan{};
            scan.comps_in_scan = 1;
            scan.component_index[0] = c;
            // The bands are contiguous over 1..63. Example with 3 bands: 1-21, 22-42 and 43-63.
            scan.Ss = 1 + band * 63 / acScans;
            scan.Se = (band + 1) * 63 / acScans;
            script.push_back(scan);
        }
    return script;
}

bool ReadBlocks(const std::vector<std::uint8_t>& jpeg, PhotoBlocks* blocks)
{
    return RunLibJpegDecompressor(true, jpeg.data(), jpeg.size(), [&](jpeg_decompress_struct& info) {
        // Reads the whole stream into libjpeg's virtual block arrays; the runner calls
        // jpeg_finish_decompress after the body.
        jvirt_barray_ptr* arrays = jpeg_read_coefficients(&info);
        blocks->width = static_cast<int>(info.image_width);
        blocks->height = static_cast<int>(info.image_height);
        // Only DC table slot 0 is checked.
        blocks->standardHuffman = IsStandardDcTable(info.dc_huff_tbl_ptrs[0]);
        blocks->components.resize(static_cast<std::size_t>(info.num_components));
        for (int ci = 0; ci < info.num_components; ++ci) {
            const jpeg_component_info& c = info.comp_info[ci];
            PhotoBlocks::Component& out = blocks->components[std::size_t(ci)];
            out.hSamp = c.h_samp_factor;
            out.vSamp = c.v_samp_factor;
            out.blocksWide = static_cast<int>(c.width_in_blocks);
            out.blocksHigh = static_cast<int>(c.height_in_blocks);
            // Quantisation values and coefficients are copied in the order libjpeg holds them.
            for (int k = 0; k < 64; ++k)
                out.quant[k] = c.quant_table->quantval[k];
            out.coefficients.resize(std::size_t(out.blocksWide) * out.blocksHigh * 64);
            for (JDIMENSION y = 0; y < c.height_in_blocks; ++y) {
                // One block row at a time, read-only. Each row's blocksWide blocks fill
                // 64*blocksWide coefficients at that row's place.
                JBLOCKARRAY row = (*info.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&info),
                                                                  arrays[ci], y, 1, FALSE);
                std::memcpy(out.coefficients.data() + std::size_t(y) * out.blocksWide * 64, row[0],
                            std::size_t(out.blocksWide) * sizeof(JBLOCK));
            }
        }
    });
}

bool Decode(const std::vector<std::uint8_t>& jpeg, std::vector<std::uint8_t>* pixels, int* width, int* height)
{
    return RunLibJpegDecompressor(true, jpeg.data(), jpeg.size(), [&](jpeg_decompress_struct& info) {
        // Output is forced to RGB, with the accurate integer IDCT and no fancy upsampling. The
        // runner has already read the header, so these settings come before jpeg_start_decompress
        // as libjpeg needs.
        info.out_color_space = JCS_RGB;
        info.dct_method = JDCT_ISLOW;
        info.do_fancy_upsampling = FALSE;
        jpeg_start_decompress(&info);
        *width = static_cast<int>(info.output_width);
        *height = static_cast<int>(info.output_height);
        pixels->resize(std::size_t(*width) * *height * 3);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = pixels->data() + std::size_t(info.output_scanline) * *width * 3;
            jpeg_read_scanlines(&info, &row, 1);
        }
    });
}

// Everything a jump must find again, in memory rather than in locals.
struct Recoding
{
    // The decompressor and compressor share one error manager; Recode installs it as both structs'
    // err.
    jpeg_decompress_struct src;
    jpeg_compress_struct dst;
    LibJpegJump error;
    // Each flag is set right after its create call, so RecodePhotoOptimised destroys only what
    // exists, however far Recode got before a jump.
    bool srcMade = false;
    bool dstMade = false;
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
};

bool IsSegment(jpeg_saved_marker_ptr m, int marker, const char* tag)
{
    // The tag is compared with its terminating zero, so "JFIF" matches only a segment that starts
    // with JFIF and a 0 byte.
    const std::size_t length = std::strlen(tag) + 1;
    return m->marker == marker && m->data_length >= length && std::memcmp(m->data, tag, length) == 0;
}

// Plain frame: the library's longjmp may leave it.
bool Recode(Recoding& r, const std::vector<std::uint8_t>& jpeg)
{
    // After a jump, setjmp returns nonzero and Recode returns false, leaving cleanup to the caller
    // through the made flags.
    r.src.err = UseLibJpegJump(r.error, true);
    r.dst.err = &r.error.base;
    if (setjmp(r.error.jump))
        return false;
    jpeg_create_decompress(&r.src);
    r.srcMade = true;
    jpeg_mem_src(&r.src, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    // Keeps every APP0..APP15 and COM segment whole, up to 0xFFFF bytes, so they can be copied
    // across.
    for (int m = 0; m < 16; ++m)
        jpeg_save_markers(&r.src, JPEG_APP0 + m, 0xFFFF);
    jpeg_save_markers(&r.src, JPEG_COM, 0xFFFF);
    jpeg_read_header(&r.src, TRUE);
    jvirt_barray_ptr* blocks = jpeg_read_coefficients(&r.src);
    jpeg_create_compress(&r.dst);
    r.dstMade = true;
    jpeg_mem_dest(&r.dst, &r.out, &r.outSize);
    // Frame parameters and quantisation tables follow the source. optimize_coding then makes
    // libjpeg build Huffman tables for these coefficients instead of reusing the source's.
    jpeg_copy_critical_parameters(&r.src, &r.dst);
    r.dst.optimize_coding = TRUE;
    jpeg_write_coefficients(&r.dst, blocks);
    // Saved segments are written after jpeg_write_coefficients, as libjpeg requires. A JFIF APP0
    // or Adobe APP14 that the library writes itself is skipped, so it appears only once.
    for (jpeg_saved_marker_ptr m = r.src.marker_list; m; m = m->next) {
        if ((r.dst.write_JFIF_header && IsSegment(m, JPEG_APP0, "JFIF")) ||
            (r.dst.write_Adobe_marker && m->marker == JPEG_APP0 + 14 && m->data_length >= 5 &&
             std::memcmp(m->data, "Adobe", 5) == 0))
            continue;
        jpeg_write_marker(&r.dst, m->marker, m->data, m->data_length);
    }
    // The compressor finishes before the source, whose coefficient arrays it is still reading.
    jpeg_finish_compress(&r.dst);
    jpeg_finish_decompress(&r.src);
    return true;
}

} // namespace

std::vector<std::uint8_t> RecodePhotoOptimised(const std::vector<std::uint8_t>& jpeg)
{
    // Recoding lives on the heap, outside Recode's frame, so its fields are intact after a jump.
    const auto recoding = std::make_unique<Recoding>();
    const bool ok = Recode(*recoding, jpeg);
    if (recoding->dstMade)
        jpeg_destroy_compress(&recoding->dst);
    if (recoding->srcMade)
        jpeg_destroy_decompress(&recoding->src);
    std::vector<std::uint8_t> stream;
    // The library's output buffer is freed whether or not the recode worked; on failure the result
    // is empty.
    TakeLibJpegOutput(ok, recoding->out, recoding->outSize, stream);
    return stream;
}

std::vector<std::uint8_t> PhotoJpeg(int width, int height, const PhotoCoding& coding, std::uint32_t seed)
{
    const std::vector<std::uint8_t> samples = PhotoSamples(width, height, seed);
    // The same seed gives the same samples and, with the same coding, the same stream.
    return EncodePhotoSamples(samples.data(), width, height, coding);
}

std::vector<std::uint8_t> EncodePhotoSamples(const std::uint8_t* samples, int width, int height,
                                             const PhotoCoding& coding)
{
    std::vector<std::uint8_t> stream;
    // Declared outside the body so info.scan_info stays valid until jpeg_finish_compress.
    std::vector<jpeg_scan_info> script;
    LibJpegEncode(true, stream, [&](jpeg_compress_struct& info) {
        SetLibJpegRgbInput(info, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
        if (coding.grey)
            jpeg_set_colorspace(&info, JCS_GRAYSCALE);
        // TRUE forces the tables to baseline 8-bit values.
        jpeg_set_quality(&info, coding.quality, TRUE);
        // Only component 0's sampling comes from the coding; the other components keep libjpeg's
        // defaults.
        info.comp_info[0].h_samp_factor = coding.hSamp;
        info.comp_info[0].v_samp_factor = coding.vSamp;
        info.optimize_coding = coding.optimised ? TRUE : FALSE;
        info.arith_code = coding.arithmetic ? TRUE : FALSE;
        info.restart_in_rows = coding.restartRows;
        if (coding.progressive)
            jpeg_simple_progression(&info);
        // A band script replaces the one jpeg_simple_progression chose; num_components is 1 for
        // grey and 3 otherwise.
        if (coding.progressive && coding.acScans > 0) {
            script = AcBandScript(info.num_components, coding.acScans);
            info.scan_info = script.data();
            info.num_scans = static_cast<int>(script.size());
        }
        jpeg_start_compress(&info, TRUE);
        WriteLibJpegRows(info, samples, std::size_t(width) * 3, static_cast<std::uint32_t>(height));
        jpeg_finish_compress(&info);
    });
    // Empty when libjpeg failed, since LibJpegEncode then leaves the stream untouched.
    return stream;
}

PhotoBlocks ReadPhotoBlocks(const std::vector<std::uint8_t>& jpeg)
{
    PhotoBlocks blocks;
    if (!ReadBlocks(jpeg, &blocks))
        return PhotoBlocks{};
    // Baseline only for an SOF0 frame.
    blocks.baseline = FrameMarker(jpeg) == 0xC0;
    return blocks;
}

std::vector<std::uint8_t> DecodePhoto(const std::vector<std::uint8_t>& jpeg, int* width, int* height)
{
    std::vector<std::uint8_t> pixels;
    if (!Decode(jpeg, &pixels, width, height))
        return {};
    return pixels;
}

std::vector<std::uint8_t> RepeatedScanJpeg(int width, int height, int scans, bool flat)
{
    std::vector<std::uint8_t> grey(std::size_t(width) * height, 128);
    // Unless flat, each byte is (i*37) XOR (row*11), truncated to 8 bits; flat leaves every sample
    // at 128.
    for (std::size_t i = 0; i < grey.size() && !flat; ++i)
        grey[i] = static_cast<std::uint8_t>((i * 37) ^ (i / std::size_t(width) * 11));
    // A DC scan and one full-precision AC scan of the single component; the spectral selection
    // makes libjpeg code the stream progressively.
    static const jpeg_scan_info kScans[2] = {{1, {0, 0, 0, 0}, 0, 0, 0, 0}, {1, {0, 0, 0, 0}, 1, 63, 0, 0}};
    std::vector<std::uint8_t> two;
    const bool ok = LibJpegEncode(true, two, [&](jpeg_compress_struct& info) {
        info.image_width = static_cast<JDIMENSION>(width);
        info.image_height = static_cast<JDIMENSION>(height);
        info.input_components = 1;
        info.in_color_space = JCS_GRAYSCALE;
        jpeg_set_defaults(&info);
        info.scan_info = kScans;
        info.num_scans = 2;
        jpeg_start_compress(&info, TRUE);
        WriteLibJpegRows(info, grey.data(), std::size_t(width), static_cast<std::uint32_t>(height));
        jpeg_finish_compress(&info);
    });
    // The last scan runs from its header to the end of image; no marker can
    // stand inside entropy-coded data, so the last FF DA begins it.
    const std::uint8_t sos[2] = {0xFF, 0xDA};
    const auto last = std::find_end(two.begin(), two.end(), sos, sos + 2);
    // Also empty when fewer than two scans are asked for or when the stream doesn't end in FF D9.
    if (!ok || scans < 2 || last == two.end() || two.size() < 2 || two[two.size() - 2] != 0xFF ||
        two.back() != 0xD9)
        return {};
    const auto eoi = two.end() - 2;
    std::vector<std::uint8_t> out(two.begin(), eoi);
    out.reserve(out.size() + std::size_t(scans - 2) * std::size_t(eoi - last) + 2);
    // Appends scans-2 copies of the AC scan, header included. Example: scans 4 gives DC, AC, AC,
    // AC, then EOI.
    for (int i = 2; i < scans; ++i)
        out.insert(out.end(), last, eoi);
    out.insert(out.end(), eoi, two.end());
    return out;
}
