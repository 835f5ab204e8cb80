/*
 * Turns or mirrors a JPEG without decoding its pixels: libjpeg reads the DCT coefficient blocks,
 * this code copies them into new block arrays in turned order with their signs and quantizers
 * adjusted, and libjpeg recompresses them. ZavJpegTurnBlocks allocates a zeroed TurnJob,
 * TurnGuarded sets the jump target, and Turn does the work, writing into a realloc-grown buffer
 * through its own destination manager. A fatal library error jumps back to TurnGuarded.
 * ZavJpegTurnBlocks then destroys whichever codec objects the alive flags mark, and frees the
 * buffer unless Turn has handed it out. Warnings about made-up data set the damaged flag, which
 * fails the turn.
 */
#include "ImageProcessing/JpegBlockTurn.h"

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* jpeglib.h first: it sets up what jerror.h's list depends on. */
#include <jpeglib.h>

#include <jerror.h>

/* Everything a jump must find again lives here, in memory, never in a local
 * that setjmp could leave stale. */
typedef struct TurnJob
{
    struct jpeg_decompress_struct src;
    struct jpeg_compress_struct dst;
    struct jpeg_error_mgr err;
    struct jpeg_destination_mgr out;
    jmp_buf jump;
    /* Set only after the matching jpeg_create_* call, so cleanup never destroys an object that was
       never created; calloc makes both start at 0. */
    int srcAlive;
    int dstAlive;
    /* Set by TurnEmitMessage; checked after reading the coefficients and again after finishing,
       since warnings can arrive at either point. */
    int damaged;
    /* Owned by the job until Turn moves it into the result and nulls it; otherwise
       ZavJpegTurnBlocks frees it. */
    unsigned char* bytes;
    size_t capacity;
    /* Filled by TermOutput: the bytes actually written, not the capacity. */
    size_t length;
} TurnJob;

static void TurnErrorExit(j_common_ptr cinfo)
{
    /* Replaces libjpeg's default exit. setjmp in TurnGuarded then returns 1, and TurnGuarded
       reports failure. */
    longjmp(((TurnJob*)cinfo->client_data)->jump, 1);
}

/* Data the decoder had to make up would be stored as if it were the photo's. */
static void TurnEmitMessage(j_common_ptr cinfo, int level)
{
    TurnJob* job = (TurnJob*)cinfo->client_data;
    /* In libjpeg a negative level is a warning, and 0 or more is a trace message, so trace
       messages are ignored here. */
    if (level >= 0)
        return;
    switch (cinfo->err->msg_code) {
    case JWRN_ARITH_BAD_CODE:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_JPEG_EOF:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
        job->damaged = 1;
        break;
    default:
        break;
    }
}

/* Drops every message the library would print. */
static void TurnOutputMessage(j_common_ptr cinfo)
{
    (void)cinfo;
}

/* A growing output buffer of our own, so that a jump never leaves the
 * library holding memory we cannot tell from freed. */
static int GrowOutput(TurnJob* job)
{
    /* Starts at 65536 bytes and doubles after that. On failure the old block stays in job->bytes,
       to be freed with the job. */
    const size_t capacity = job->capacity ? job->capacity * 2 : 1u << 16;
    unsigned char* bytes = (unsigned char*)realloc(job->bytes, capacity);
    if (!bytes)
        return 0;
    job->bytes = bytes;
    job->capacity = capacity;
    return 1;
}

static void InitOutput(j_compress_ptr cinfo)
{
    TurnJob* job = (TurnJob*)cinfo->client_data;
    /* The buffer is allocated once; later calls reuse it. */
    if (!job->bytes && !GrowOutput(job))
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    job->out.next_output_byte = job->bytes;
    job->out.free_in_buffer = job->capacity;
}

static boolean EmptyOutput(j_compress_ptr cinfo)
{
    TurnJob* job = (TurnJob*)cinfo->client_data;
    /* Example: the first buffer is full at 65536 bytes, capacity becomes 131072, and writing
       resumes at offset 65536 with 65536 bytes free. */
    const size_t used = job->capacity; /* the library empties only a full buffer */
    if (!GrowOutput(job))
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    job->out.next_output_byte = job->bytes + used;
    job->out.free_in_buffer = job->capacity - used;
    return TRUE;
}

static void TermOutput(j_compress_ptr cinfo)
{
    TurnJob* job = (TurnJob*)cinfo->client_data;
    /* Bytes written are the capacity minus the unused tail. */
    job->length = job->capacity - job->out.free_in_buffer;
}

static unsigned DivideUp(unsigned long value, unsigned long by)
{
    /* Ceiling division, e.g. DivideUp(17, 8) = 3; `by` must not be 0. */
    return (unsigned)((value + by - 1) / by);
}

/* Blocks of one component along one axis of the turned picture. */
typedef struct Axis
{
    unsigned blocks;     /* blocks the turned picture holds along it */
    unsigned keptBlocks; /* the stored blocks that axis runs over when reversed */
    int reversed;
} Axis;

/* Each stored block is read as the turned picture shows it: transposed, and
 * every odd frequency along a reversed axis changing its sign. */
static void TurnBlock(const JCOEF* in, JCOEF* out, const ZavJpegTurn* turn)
{
    for (int v = 0; v < DCTSIZE; ++v)
        for (int u = 0; u < DCTSIZE; ++u) {
            /* With transpose the coefficient at row u, column v of the stored block becomes row v,
               column u; u and v are the turned block's horizontal and vertical frequencies. */
            int value = turn->transpose ? in[u * DCTSIZE + v] : in[v * DCTSIZE + u];
            /* The != acts as XOR: a flipped axis negates its odd frequencies. When both axes are
               flipped and u and v are both odd, the two negations cancel and the sign stays. */
            if ((turn->flipColumns && (u & 1)) != (turn->flipRows && (v & 1)))
                value = -value;
            out[v * DCTSIZE + u] = (JCOEF)value;
        }
}

static void TransposeTable(JQUANT_TBL* table)
{
    /* Only pairs with u > v are swapped, so each pair moves once. The tables must be transposed
       because the coefficients were, so each coefficient keeps its quantizer. */
    for (int v = 0; v < DCTSIZE; ++v)
        for (int u = v + 1; u < DCTSIZE; ++u) {
            const UINT16 t = table->quantval[v * DCTSIZE + u];
            table->quantval[v * DCTSIZE + u] = table->quantval[u * DCTSIZE + v];
            table->quantval[u * DCTSIZE + v] = t;
        }
}

static int IsSegment(jpeg_saved_marker_ptr m, int marker, const char* tag, unsigned tagLength)
{
    /* The length test comes before memcmp, so a short segment is never read past its end; "JFIF\0"
       with length 5 includes the trailing NUL. */
    return m->marker == marker && m->data_length >= tagLength && memcmp(m->data, tag, tagLength) == 0;
}

static int Turn(TurnJob* job, const unsigned char* stream, size_t length, ZavJpegTurn turn,
                size_t memoryLimit, ZavJpegTurned* result)
{
    struct jpeg_decompress_struct* src = &job->src;
    struct jpeg_compress_struct* dst = &job->dst;
    /* The encoder later shares this error manager, so a fatal error in either codec jumps to the
       same place. */
    src->err = jpeg_std_error(&job->err);
    job->err.error_exit = TurnErrorExit;
    job->err.emit_message = TurnEmitMessage;
    job->err.output_message = TurnOutputMessage;
    src->client_data = job;
    jpeg_create_decompress(src);
    job->srcAlive = 1;
    /* Past the limit the library asks for a backing store, which it has not. */
    src->mem->max_memory_to_use = (long)memoryLimit;
    jpeg_mem_src(src, stream, (unsigned long)length);
    /* Keeps APP0 to APP15 and COM segments at full length (0xFFFF is the largest a segment can
       hold), so they can be copied into the output. */
    for (int m = 0; m < 16; ++m)
        jpeg_save_markers(src, JPEG_APP0 + m, 0xFFFF);
    jpeg_save_markers(src, JPEG_COM, 0xFFFF);
    if (jpeg_read_header(src, TRUE) != JPEG_HEADER_OK)
        return 0;
    /* Null or damaged output returns 0 before any encoder exists; cleanup then destroys only the
       decoder. */
    jvirt_barray_ptr* stored = jpeg_read_coefficients(src);
    if (!stored || job->damaged)
        return 0;

    const int comps = src->num_components;
    /* The unit a reversed axis must hold whole: one MCU, a single block for a
     * picture of one component. */
    const unsigned unitX = comps == 1 ? DCTSIZE : (unsigned)src->max_h_samp_factor * DCTSIZE;
    const unsigned unitY = comps == 1 ? DCTSIZE : (unsigned)src->max_v_samp_factor * DCTSIZE;
    /* The turn is stated in the turned picture's axes. With transpose, a flip of the turned rows
       reverses the stored columns, and the reverse. */
    const int storedXReversed = turn.transpose ? turn.flipRows : turn.flipColumns;
    const int storedYReversed = turn.transpose ? turn.flipColumns : turn.flipRows;
    unsigned keptWidth = src->image_width, keptHeight = src->image_height;
    /* Only a reversed axis loses its partial edge unit, because reversing would bring those
       partial blocks to the top or left. Example: width 1000 and unitX 16 trim 8 pixels, so
       keptWidth is 992. */
    if (storedXReversed)
        keptWidth -= keptWidth % unitX;
    if (storedYReversed)
        keptHeight -= keptHeight % unitY;
    /* Example: with unitX 32, width 1020 leaves 1020 % 32 = 28 > 15 and is refused. A picture
       narrower than one unit along a reversed axis keeps 0 pixels and is refused too. */
    if (keptWidth == 0 || keptHeight == 0 || src->image_width - keptWidth > ZAV_JPEG_MAX_TRIM ||
        src->image_height - keptHeight > ZAV_JPEG_MAX_TRIM)
        return 0;

    dst->err = &job->err;
    dst->client_data = job;
    /* dstAlive is set right after creation, so a jump from here on destroys the encoder too. */
    jpeg_create_compress(dst);
    job->dstAlive = 1;
    jpeg_copy_critical_parameters(src, dst);
    /* Sizes swap with transpose: a kept 992 x 600 picture becomes 600 wide and 992 high. */
    dst->image_width = turn.transpose ? keptHeight : keptWidth;
    dst->image_height = turn.transpose ? keptWidth : keptHeight;
    /* Each component's sampling factors swap so its subsampling follows the transposed axes. The
       quantization tables transpose to match TurnBlock. */
    if (turn.transpose) {
        for (int ci = 0; ci < comps; ++ci) {
            jpeg_component_info* c = &dst->comp_info[ci];
            const int h = c->h_samp_factor;
            c->h_samp_factor = c->v_samp_factor;
            c->v_samp_factor = h;
        }
        for (int t = 0; t < NUM_QUANT_TBLS; ++t)
            if (dst->quant_tbl_ptrs[t])
                TransposeTable(dst->quant_tbl_ptrs[t]);
    }
    /* One baseline scan, its Huffman tables made for this picture: what every
     * reader of a stored layout reads, about the size of a camera's file. */
    dst->optimize_coding = TRUE;
    dst->arith_code = FALSE;
    /* No restart markers in the single scan written. */
    dst->restart_interval = 0;
    dst->restart_in_rows = 0;

    /* The MCU size of the turned picture, taken from the factors as swapped above. */
    int maxH = 1, maxV = 1;
    for (int ci = 0; ci < comps; ++ci) {
        if (dst->comp_info[ci].h_samp_factor > maxH)
            maxH = dst->comp_info[ci].h_samp_factor;
        if (dst->comp_info[ci].v_samp_factor > maxV)
            maxV = dst->comp_info[ci].v_samp_factor;
    }
    /* Allocated from the decoder's image pool, so it is freed with the decoder on every path. */
    jvirt_barray_ptr* turned = (jvirt_barray_ptr*)(*src->mem->alloc_small)(
        (j_common_ptr)src, JPOOL_IMAGE, sizeof(jvirt_barray_ptr) * (size_t)comps);
    Axis columns[MAX_COMPONENTS], rows[MAX_COMPONENTS];
    for (int ci = 0; ci < comps; ++ci) {
        const jpeg_component_info* c = &dst->comp_info[ci];
        const jpeg_component_info* s = &src->comp_info[ci];
        /* Example: a turned width of 992, a chroma factor of 1 and maxH 2 give DivideUp(992, 16) =
           62 blocks; luma with factor 2 gives 124. */
        columns[ci].blocks =
            DivideUp((unsigned long)dst->image_width * c->h_samp_factor, (unsigned long)maxH * DCTSIZE);
        rows[ci].blocks =
            DivideUp((unsigned long)dst->image_height * c->v_samp_factor, (unsigned long)maxV * DCTSIZE);
        /* A reversed axis holds whole units, so its blocks divide exactly. */
        const unsigned keptX = (unsigned)((unsigned long)keptWidth * s->h_samp_factor /
                                          ((unsigned long)src->max_h_samp_factor * DCTSIZE));
        const unsigned keptY = (unsigned)((unsigned long)keptHeight * s->v_samp_factor /
                                          ((unsigned long)src->max_v_samp_factor * DCTSIZE));
        columns[ci].keptBlocks = turn.transpose ? keptY : keptX;
        rows[ci].keptBlocks = turn.transpose ? keptX : keptY;
        columns[ci].reversed = turn.flipColumns;
        rows[ci].reversed = turn.flipRows;
        const unsigned storedColumns = turn.transpose ? s->height_in_blocks : s->width_in_blocks;
        const unsigned storedRows = turn.transpose ? s->width_in_blocks : s->height_in_blocks;
        /* Refuses a turn that would read beyond the stored blocks. It also refuses a reversed axis
           with fewer kept blocks than the turned picture needs, where keptBlocks - 1 - y would
           wrap below 0. */
        if ((columns[ci].reversed ? columns[ci].keptBlocks : columns[ci].blocks) > storedColumns ||
            (rows[ci].reversed ? rows[ci].keptBlocks : rows[ci].blocks) > storedRows ||
            (columns[ci].reversed && columns[ci].keptBlocks < columns[ci].blocks) ||
            (rows[ci].reversed && rows[ci].keptBlocks < rows[ci].blocks))
            return 0;
        /* Rounded up to whole MCUs of this component, e.g. 63 blocks at factor 2 become 64. The
           TRUE argument asks libjpeg for zero-filled arrays, so padding blocks never written below
           stay zero. */
        const unsigned arrayColumns =
            DivideUp(columns[ci].blocks, (unsigned)c->h_samp_factor) * (unsigned)c->h_samp_factor;
        const unsigned arrayRows =
            DivideUp(rows[ci].blocks, (unsigned)c->v_samp_factor) * (unsigned)c->v_samp_factor;
        turned[ci] = (*src->mem->request_virt_barray)((j_common_ptr)src, JPOOL_IMAGE, TRUE, arrayColumns,
                                                      arrayRows, (JDIMENSION)c->v_samp_factor);
    }
    (*src->mem->realize_virt_arrays)((j_common_ptr)src);

    for (int ci = 0; ci < comps; ++ci) {
        for (unsigned y = 0; y < rows[ci].blocks; ++y) {
            /* Each turned row is accessed writable; each stored row is accessed read-only, once
               per block. */
            JBLOCKROW out = (*src->mem->access_virt_barray)((j_common_ptr)src, turned[ci], y, 1, TRUE)[0];
            /* Example: reversed with keptBlocks 124, turned row 0 reads stored row 123 and row 123
               reads row 0. Trimmed edge blocks past keptBlocks are never read. */
            const unsigned fromY = rows[ci].reversed ? rows[ci].keptBlocks - 1 - y : y;
            for (unsigned x = 0; x < columns[ci].blocks; ++x) {
                const unsigned fromX = columns[ci].reversed ? columns[ci].keptBlocks - 1 - x : x;
                const unsigned storedX = turn.transpose ? fromY : fromX;
                const unsigned storedY = turn.transpose ? fromX : fromY;
                JBLOCKROW in =
                    (*src->mem->access_virt_barray)((j_common_ptr)src, stored[ci], storedY, 1, FALSE)[0];
                TurnBlock(in[storedX], out[x], &turn);
            }
        }
    }

    /* The job's own destination manager, so the output lives in memory the job frees itself. */
    job->out.init_destination = InitOutput;
    job->out.empty_output_buffer = EmptyOutput;
    job->out.term_destination = TermOutput;
    dst->dest = &job->out;
    /* jpeg_write_coefficients starts compression and emits the library's own headers. Copied
       markers must follow it and precede jpeg_finish_compress. */
    jpeg_write_coefficients(dst, turned);
    for (jpeg_saved_marker_ptr m = src->marker_list; m; m = m->next) {
        /* The library has written these itself. */
        if (dst->write_JFIF_header && IsSegment(m, JPEG_APP0, "JFIF\0", 5))
            continue;
        if (dst->write_Adobe_marker && IsSegment(m, JPEG_APP0 + 14, "Adobe", 5))
            continue;
        jpeg_write_marker(dst, m->marker, m->data, m->data_length);
    }
    /* Finishing the decoder may read the rest of the stream and raise more warnings, hence the
       second damaged test. */
    jpeg_finish_compress(dst);
    jpeg_finish_decompress(src);
    if (job->damaged)
        return 0;
    /* Nulling job->bytes hands the buffer to the caller, so the free in ZavJpegTurnBlocks skips
       it. */
    result->bytes = job->bytes;
    result->length = job->length;
    result->width = dst->image_width;
    result->height = dst->image_height;
    job->bytes = NULL;
    return 1;
}

static int TurnGuarded(TurnJob* job, const unsigned char* stream, size_t length, ZavJpegTurn turn,
                       size_t memoryLimit, ZavJpegTurned* result)
{
    /* setjmp sits in its own frame, and everything cleanup needs lives in the job, so nothing
       depends on Turn's locals after a jump. */
    if (setjmp(job->jump))
        return 0;
    return Turn(job, stream, length, turn, memoryLimit, result);
}

int ZavJpegTurnBlocks(const unsigned char* stream, size_t length, ZavJpegTurn turn, size_t memoryLimit,
                      ZavJpegTurned* out)
{
    /* jpeg_mem_src takes an unsigned long, which may be 32 bits wide, so longer streams are
       refused. */
    if (!stream || !out || length > 0xFFFFFFFFu)
        return 0;
    memset(out, 0, sizeof *out);
    /* calloc zero-fills the alive flags, the bytes pointer and the capacity, so cleanup works
       wherever a jump came from. */
    TurnJob* job = (TurnJob*)calloc(1, sizeof(TurnJob));
    if (!job)
        return 0;
    const int ok = TurnGuarded(job, stream, length, turn, memoryLimit, out);
    if (job->dstAlive)
        jpeg_destroy_compress(&job->dst);
    if (job->srcAlive)
        jpeg_destroy_decompress(&job->src);
    free(job->bytes);
    free(job);
    /* On failure the caller sees a null bytes pointer and zero sizes. */
    if (!ok)
        memset(out, 0, sizeof *out);
    return ok;
}
