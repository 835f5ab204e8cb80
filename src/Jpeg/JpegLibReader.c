/*
 * Wraps libjpeg's decompressor behind a C interface: create, read the header (optionally after
 * bytes already consumed), set a reduction, start with an output kind, read rows, then finish and
 * destroy. Every entry point that calls into the library arms its own setjmp. ErrorExitJump
 * destroys the decompressor, clears alive and jumps back, so that call returns 0 and later calls
 * refuse. A source manager gives the library the held bytes first, then 4096-byte reads of the
 * stream, then a substitute end-of-image marker. Warnings are counted silently, and an early end
 * of data is recorded in hitEnd.
 */
#include "Jpeg/JpegLibReader.h"
#include "Jpeg/JpegScanLimit.h"

#include <jerror.h>
#include <jpeglib.h>
#include <setjmp.h>
#include <stdlib.h>
#include <string.h>

/* As the library's own stream source reads. */
enum { kStreamBufferBytes = 4096 };

/* The bytes read before the library was asked, then the rest of the stream. */
typedef struct HeldThenStream
{
    /* pub comes first so that the library's cinfo->src can be cast back to HeldThenStream in
       FillInput. */
    struct jpeg_source_mgr pub;
    /* Handed over once on the first fill, then set to null. */
    const unsigned char* held;
    size_t heldLength;
    FILE* stream;
    unsigned char buffer[kStreamBufferBytes];
} HeldThenStream;

struct ZavJpegLib
{
    struct jpeg_decompress_struct cinfo;
    struct jpeg_error_mgr err;
    HeldThenStream source;
    ZavJpegScanLimit scanLimit;
    jmp_buf jump;
    /* Whether cinfo still needs destroying; error exit and finish clear it. */
    int alive;
    /* Set only between a successful start and finish. */
    int started;
    int hitEnd;
};

static void ErrorExitJump(j_common_ptr cinfo)
{
    ZavJpegLib* lib = (ZavJpegLib*)cinfo->client_data;
    /* Destroyed before the jump, so no landing point has to clean up; clearing alive makes later
       calls return early. */
    jpeg_destroy(cinfo);
    lib->alive = 0;
    longjmp(lib->jump, 1);
}

/* Messages are not shown; only the early end of the data is remembered (also
   when a marker cut the entropy data short), as such a picture is half made up. */
static void EmitMessageQuiet(j_common_ptr cinfo, int level)
{
    ZavJpegLib* lib = (ZavJpegLib*)cinfo->client_data;
    /* Negative levels are warnings; they are still counted in num_warnings as usual, and nothing
       is printed. */
    if (level < 0) {
        cinfo->err->num_warnings++;
        if (cinfo->err->msg_code == JWRN_JPEG_EOF || cinfo->err->msg_code == JWRN_HIT_MARKER)
            lib->hitEnd = 1;
    }
}

static void OutputMessageQuiet(j_common_ptr cinfo)
{
    (void)cinfo;
}

static int CreateDecompress(ZavJpegLib* lib)
{
    /* jpeg_create_decompress can itself raise an error, so the jump target must exist first; a
       failure here makes ZavJpegLibCreate free lib. */
    if (setjmp(lib->jump))
        return 0;
    jpeg_create_decompress(&lib->cinfo);
    lib->alive = 1;
    ZavJpegLimitScans(&lib->cinfo, &lib->scanLimit);
    return 1;
}

ZavJpegLib* ZavJpegLibCreate(void)
{
    /* calloc starts alive, started and hitEnd at 0. */
    ZavJpegLib* lib = (ZavJpegLib*)calloc(1, sizeof(ZavJpegLib));
    if (!lib)
        return NULL;
    /* The error manager and client_data must be set before creation, because the callbacks reach
       lib through client_data. */
    lib->cinfo.err = jpeg_std_error(&lib->err);
    lib->err.error_exit = ErrorExitJump;
    lib->err.emit_message = EmitMessageQuiet;
    lib->err.output_message = OutputMessageQuiet;
    lib->cinfo.client_data = lib;
    if (!CreateDecompress(lib)) {
        free(lib);
        return NULL;
    }
    return lib;
}

void ZavJpegLibDestroy(ZavJpegLib* lib)
{
    if (!lib)
        return;
    /* Skipped when an error exit or finish has already destroyed it. */
    if (lib->alive)
        jpeg_destroy_decompress(&lib->cinfo);
    free(lib);
}

static void InitSource(j_decompress_ptr cinfo)
{
    (void)cinfo;
}

static boolean FillInput(j_decompress_ptr cinfo)
{
    static const JOCTET kEnd[2] = {0xFF, JPEG_EOI};
    HeldThenStream* source = (HeldThenStream*)cinfo->src;
    if (source->held) {
        source->pub.next_input_byte = source->held;
        source->pub.bytes_in_buffer = source->heldLength;
        source->held = NULL;
        /* With no held bytes, heldLength is 0 and control falls through to the stream read. */
        if (source->heldLength > 0)
            return TRUE;
    }
    const size_t got = fread(source->buffer, 1, kStreamBufferBytes, source->stream);
    if (got == 0) {
        /* As the library's own sources do: an end of image stands in. */
        WARNMS(cinfo, JWRN_JPEG_EOF);
        /* At the stream's end every fill yields these two bytes again. */
        source->pub.next_input_byte = kEnd;
        source->pub.bytes_in_buffer = 2;
        return TRUE;
    }
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = got;
    return TRUE;
}

static void SkipInput(j_decompress_ptr cinfo, long count)
{
    struct jpeg_source_mgr* source = cinfo->src;
    /* Refills until the rest fits. For example, with count 5000 and 1000 buffered, count drops to
       4000, the refill gives 4096, and the read position then advances by 4000. */
    while (count > (long)source->bytes_in_buffer) {
        count -= (long)source->bytes_in_buffer;
        source->fill_input_buffer(cinfo);
    }
    if (count > 0) {
        source->next_input_byte += count;
        source->bytes_in_buffer -= (size_t)count;
    }
}

static void TermSource(j_decompress_ptr cinfo)
{
    (void)cinfo;
}

int ZavJpegLibReadHeader(ZavJpegLib* lib, FILE* stream, ZavJpegLibInfo* info)
{
    return ZavJpegLibReadHeaderAfter(lib, NULL, 0, stream, info);
}

int ZavJpegLibReadHeaderAfter(ZavJpegLib* lib, const unsigned char* held, size_t heldLength, FILE* stream,
                              ZavJpegLibInfo* info)
{
    if (!lib || !lib->alive || !stream || !info)
        return 0;
    if (setjmp(lib->jump))
        return 0;
    HeldThenStream* source = &lib->source;
    source->pub.init_source = InitSource;
    source->pub.fill_input_buffer = FillInput;
    source->pub.skip_input_data = SkipInput;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = TermSource;
    source->pub.next_input_byte = NULL;
    source->pub.bytes_in_buffer = 0;
    source->held = held ? held : (const unsigned char*)"";
    source->heldLength = held ? heldLength : 0;
    source->stream = stream;
    lib->cinfo.src = &source->pub;
    /* Kept for the picture's orientation; a segment holds at most 65533 bytes. */
    jpeg_save_markers(&lib->cinfo, JPEG_APP0 + 1, 0xFFFF);
    /* TRUE requires an image, so a tables-only stream is refused through the error exit. */
    if (jpeg_read_header(&lib->cinfo, TRUE) != JPEG_HEADER_OK)
        return 0;
    info->width = lib->cinfo.image_width;
    info->height = lib->cinfo.image_height;
    info->components = lib->cinfo.num_components;
    info->colorSpace = (int)lib->cinfo.jpeg_color_space;
    info->outColorSpace = (int)lib->cinfo.out_color_space;
    info->sawAdobe = lib->cinfo.saw_Adobe_marker ? 1 : 0;
    info->adobeTransform = lib->cinfo.Adobe_transform;
    info->exif = NULL;
    info->exifLength = 0;
    /* The first APP1 beginning "Exif\0\0" is taken. info->exif points into the library's saved
       marker and is not copied. */
    for (jpeg_saved_marker_ptr m = lib->cinfo.marker_list; m; m = m->next) {
        if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 && memcmp(m->data, "Exif\0\0", 6) == 0) {
            info->exif = m->data;
            info->exifLength = m->data_length;
            break;
        }
    }
    return 1;
}

void ZavJpegLibSetReduction(ZavJpegLib* lib, unsigned reduction)
{
    if (!lib || !lib->alive)
        return;
    /* Sets the scale to 1/reduction; the library works out the output size only at start. */
    lib->cinfo.scale_num = 1;
    lib->cinfo.scale_denom = reduction;
}

void ZavJpegLibOutputSize(const ZavJpegLib* lib, unsigned* width, unsigned* height)
{
    /* Sizes exist only once started, because jpeg_start_decompress computes them; before that they
       are 0. */
    const int started = lib && lib->alive && lib->started;
    *width = started ? lib->cinfo.output_width : 0;
    *height = started ? lib->cinfo.output_height : 0;
}

int ZavJpegLibStart(ZavJpegLib* lib, int outKind)
{
    if (!lib || !lib->alive)
        return 0;
    if (setjmp(lib->jump))
        return 0;
    switch (outKind) {
    case ZAV_JPEG_OUT_GREY:
        lib->cinfo.out_color_space = JCS_GRAYSCALE;
        break;
    case ZAV_JPEG_OUT_BGR:
        lib->cinfo.out_color_space = JCS_EXT_BGR;
        break;
    /* Any other kind asks for CMYK. */
    default:
        lib->cinfo.out_color_space = JCS_CMYK;
        break;
    }
    /* JDCT_ISLOW is the library's accurate integer inverse DCT. */
    lib->cinfo.dct_method = JDCT_ISLOW;
    if (!jpeg_start_decompress(&lib->cinfo))
        return 0;
    lib->started = 1;
    return 1;
}

int ZavJpegLibReadRows(ZavJpegLib* lib, unsigned char** rows, unsigned count, unsigned* got)
{
    *got = 0;
    if (!lib || !lib->alive || !lib->started)
        return 0;
    if (setjmp(lib->jump))
        return 0;
    *got = jpeg_read_scanlines(&lib->cinfo, rows, count);
    return 1;
}

unsigned ZavJpegLibRowBatch(const ZavJpegLib* lib)
{
    /* The library's recommended rows per call, or 1 when it gives none. */
    return lib && lib->cinfo.rec_outbuf_height > 0 ? (unsigned)lib->cinfo.rec_outbuf_height : 1u;
}

int ZavJpegLibHitEnd(const ZavJpegLib* lib)
{
    return lib ? lib->hitEnd : 0;
}

void ZavJpegLibFinish(ZavJpegLib* lib)
{
    if (!lib || !lib->alive)
        return;
    if (setjmp(lib->jump))
        return;
    /* Abandoned midway: abort instead of finishing, which would insist on the rest. */
    if (lib->started && lib->cinfo.output_scanline < lib->cinfo.output_height)
        jpeg_abort_decompress(&lib->cinfo);
    else if (lib->started)
        jpeg_finish_decompress(&lib->cinfo);
    /* The decompressor is destroyed here as well, so afterwards only ZavJpegLibDestroy's free
       remains. */
    lib->started = 0;
    jpeg_destroy_decompress(&lib->cinfo);
    lib->alive = 0;
}
