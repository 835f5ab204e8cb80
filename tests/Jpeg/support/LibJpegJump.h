// libjpeg driven from the test helpers: its errors jump back to the caller's
// setjmp instead of ending the process, and its output buffer becomes a vector.
// The runners below hold that setjmp once for every helper; a body they run is
// left by longjmp on an error, so nothing in its frame may have a destructor.
// Header-only, so that every target compiling the helpers gets it without a
// source file of its own.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

struct LibJpegJump
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

inline void LibJpegJumpExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<LibJpegJump*>(info->err)->jump, 1);
}

inline void LibJpegNoMessage(j_common_ptr, int)
{
}

// What goes to info.err; with `quiet` the library's warnings are not printed.
inline jpeg_error_mgr* UseLibJpegJump(LibJpegJump& error, bool quiet)
{
    jpeg_error_mgr* base = jpeg_std_error(&error.base);
    error.base.error_exit = LibJpegJumpExit;
    if (quiet)
        error.base.emit_message = LibJpegNoMessage;
    return base;
}

// Feeds `height` rows of `rowBytes` bytes, top row first, to a started
// compressor. Plain C frame: it may be left by the library's longjmp.
inline void WriteLibJpegRows(jpeg_compress_struct& info, const std::uint8_t* rows, std::size_t rowBytes,
                             std::uint32_t height)
{
    while (info.next_scanline < height) {
        JSAMPROW row = const_cast<JSAMPROW>(rows + std::size_t(info.next_scanline) * rowBytes);
        jpeg_write_scanlines(&info, &row, 1);
    }
}

// The stream a memory destination wrote, into `stream` when `ok`; the
// library's buffer is freed either way. Returns `ok`.
inline bool TakeLibJpegOutput(bool ok, unsigned char* out, unsigned long outSize,
                              std::vector<std::uint8_t>& stream)
{
    if (ok)
        stream.assign(out, out + outSize);
    std::free(out);
    return ok;
}

// Runs `body` on a fresh compressor; false when the library gave up in it.
template <class Body> bool RunLibJpegCompressor(bool quiet, Body&& body)
{
    jpeg_compress_struct info;
    LibJpegJump error;
    info.err = UseLibJpegJump(error, quiet);
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    body(info);
    jpeg_destroy_compress(&info);
    return true;
}

// Runs `body` on a compressor writing to memory, and the stream it wrote into
// `stream`; false, and `stream` untouched, when the library gave up.
template <class Body> bool LibJpegEncode(bool quiet, std::vector<std::uint8_t>& stream, Body&& body)
{
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    const bool ok = RunLibJpegCompressor(quiet, [&](jpeg_compress_struct& info) {
        jpeg_mem_dest(&info, &out, &outSize);
        body(info);
    });
    return TakeLibJpegOutput(ok, out, outSize, stream);
}

// The image's size and R, G, B input on a compressor, then libjpeg's defaults
// for it, which later settings change.
inline void SetLibJpegRgbInput(jpeg_compress_struct& info, std::uint32_t width, std::uint32_t height)
{
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
}

// Runs `body` on a decompressor that has read the header of the stream in
// memory, and then ends the decompression; false when the library gave up.
template <class Body>
bool RunLibJpegDecompressor(bool quiet, const std::uint8_t* stream, std::size_t size, Body&& body)
{
    jpeg_decompress_struct info;
    LibJpegJump error;
    info.err = UseLibJpegJump(error, quiet);
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, stream, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    body(info);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}
