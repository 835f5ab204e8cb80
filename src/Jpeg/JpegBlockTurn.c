/*
 * Reads a JPEG's stored DCT coefficients with libjpeg and plans how a writer can turn them
 * (transpose and/or flips) block by block. ZavJpegTurnRead allocates a job and runs Read under
 * setjmp, so any library error jumps back and the job is freed through ZavJpegTurnRelease. On
 * success the plan points into the job: quantisation tables in the compressor, coefficient rows
 * from the decompressor and saved segment data. The caller must keep the job until it is done with
 * the plan, then release it.
 */
#include "Jpeg/JpegBlockTurn.h"
#include "Jpeg/JpegScanLimit.h"

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* jpeglib.h first: it sets up what jerror.h's list depends on. */
#include <jpeglib.h>

#include <jerror.h>

/* Everything a jump must find again lives here, in memory, never in a local
 * that setjmp could leave stale. The compressor is never started: it holds the
 * parameters a writer of the turned picture takes from the source. */
struct ZavJpegTurnSource
{
    struct jpeg_decompress_struct src;
    struct jpeg_compress_struct dst;
    struct jpeg_error_mgr err;
    ZavJpegScanLimit scanLimit;
    jmp_buf jump;
    int srcAlive;
    int dstAlive;
    int damaged;
    const short** rows[MAX_COMPONENTS];
    ZavJpegTurnMarker* markers;
};

typedef struct ZavJpegTurnSource TurnJob;

/* error_exit must not return; the jump lands in ReadGuarded, and everything Read set up is
   reachable from the job through client_data. */
static void TurnErrorExit(j_common_ptr cinfo)
{
    longjmp(((TurnJob*)cinfo->client_data)->jump, 1);
}

/* Data the decoder had to make up would be stored as if it were the photo's. */
static void TurnEmitMessage(j_common_ptr cinfo, int level)
{
    /* Only warnings (negative level) that mean the decoder met bad data mark the job damaged;
       trace messages and other warnings are ignored. */
    TurnJob* job = (TurnJob*)cinfo->client_data;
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

/* Nothing is printed for any message. */
static void TurnOutputMessage(j_common_ptr cinfo)
{
    (void)cinfo;
}

/* Rounds the quotient up, e.g. 100 and 16 give 7. */
static unsigned DivideUp(unsigned long value, unsigned long by)
{
    return (unsigned)((value + by - 1) / by);
}

/* Swaps entries across the diagonal in place: the entry at v=0, u=1 trades with the one at v=1,
   u=0, so the table matches transposed blocks. */
static void TransposeTable(JQUANT_TBL* table)
{
    for (int v = 0; v < DCTSIZE; ++v)
        for (int u = v + 1; u < DCTSIZE; ++u) {
            const UINT16 t = table->quantval[v * DCTSIZE + u];
            table->quantval[v * DCTSIZE + u] = table->quantval[u * DCTSIZE + v];
            table->quantval[u * DCTSIZE + v] = t;
        }
}

/* The length check keeps memcmp within the saved bytes of a short segment. */
static int IsSegment(jpeg_saved_marker_ptr m, int marker, const char* tag, unsigned tagLength)
{
    return m->marker == marker && m->data_length >= tagLength && memcmp(m->data, tag, tagLength) == 0;
}

/* Returns 1 with the plan filled, or 0 on any rejection; a library error leaves by longjmp
   instead. Each alive flag is set right after its create call, so Release destroys exactly what
   exists. */
static int Read(TurnJob* job, const unsigned char* stream, size_t length, ZavJpegTurn turn,
                size_t memoryLimit, ZavJpegTurnPlan* plan)
{
    struct jpeg_decompress_struct* src = &job->src;
    struct jpeg_compress_struct* dst = &job->dst;
    src->err = jpeg_std_error(&job->err);
    job->err.error_exit = TurnErrorExit;
    job->err.emit_message = TurnEmitMessage;
    job->err.output_message = TurnOutputMessage;
    src->client_data = job;
    jpeg_create_decompress(src);
    job->srcAlive = 1;
    ZavJpegLimitScans(src, &job->scanLimit);
    /* Past the limit the library asks for a backing store, which it has not. */
    src->mem->max_memory_to_use = (long)memoryLimit;
    jpeg_mem_src(src, stream, (unsigned long)length);
    /* 0xFFFF is the largest segment length, so every APPn and COM segment is kept whole for the
       plan. */
    for (int m = 0; m < 16; ++m)
        jpeg_save_markers(src, JPEG_APP0 + m, 0xFFFF);
    jpeg_save_markers(src, JPEG_COM, 0xFFFF);
    if (jpeg_read_header(src, TRUE) != JPEG_HEADER_OK)
        return 0;
    /* damaged is checked only here because the warnings arrive while the coefficients are read. */
    jvirt_barray_ptr* stored = jpeg_read_coefficients(src);
    if (!stored || job->damaged)
        return 0;

    const int comps = src->num_components;
    /* The unit a reversed axis must hold whole: one MCU, a single block for a
     * picture of one component. */
    const unsigned unitX = comps == 1 ? DCTSIZE : (unsigned)src->max_h_samp_factor * DCTSIZE;
    const unsigned unitY = comps == 1 ? DCTSIZE : (unsigned)src->max_v_samp_factor * DCTSIZE;
    /* After a transpose the output's columns come from the stored rows, so flipping output rows
       reverses the stored X axis. */
    const int storedXReversed = turn.transpose ? turn.flipRows : turn.flipColumns;
    const int storedYReversed = turn.transpose ? turn.flipColumns : turn.flipRows;
    unsigned keptWidth = src->image_width, keptHeight = src->image_height;
    if (storedXReversed)
        keptWidth -= keptWidth % unitX;
    if (storedYReversed)
        keptHeight -= keptHeight % unitY;
    /* Rejects more than 4 components, a picture trimmed to nothing, or a trim beyond
       ZAV_JPEG_MAX_TRIM on either axis. */
    if (comps > 4 || keptWidth == 0 || keptHeight == 0 || src->image_width - keptWidth > ZAV_JPEG_MAX_TRIM ||
        src->image_height - keptHeight > ZAV_JPEG_MAX_TRIM)
        return 0;

    /* The parameters a writer copies from the source, as the library sets them. */
    dst->err = &job->err;
    dst->client_data = job;
    jpeg_create_compress(dst);
    job->dstAlive = 1;
    jpeg_copy_critical_parameters(src, dst);
    /* The output's width and height swap under a transpose. */
    dst->image_width = turn.transpose ? keptHeight : keptWidth;
    dst->image_height = turn.transpose ? keptWidth : keptHeight;
    if (turn.transpose) {
        for (int ci = 0; ci < comps; ++ci) {
            jpeg_component_info* c = &dst->comp_info[ci];
            const int h = c->h_samp_factor;
            c->h_samp_factor = c->v_samp_factor;
            c->v_samp_factor = h;
        }
        /* These are the compressor's copies of the tables, which the plan points to. */
        for (int t = 0; t < NUM_QUANT_TBLS; ++t)
            if (dst->quant_tbl_ptrs[t])
                TransposeTable(dst->quant_tbl_ptrs[t]);
    }

    int maxH = 1, maxV = 1;
    for (int ci = 0; ci < comps; ++ci) {
        if (dst->comp_info[ci].h_samp_factor > maxH)
            maxH = dst->comp_info[ci].h_samp_factor;
        if (dst->comp_info[ci].v_samp_factor > maxV)
            maxV = dst->comp_info[ci].v_samp_factor;
    }
    memset(plan, 0, sizeof *plan);
    plan->width = dst->image_width;
    plan->height = dst->image_height;
    plan->components = comps;
    for (int ci = 0; ci < comps; ++ci) {
        const jpeg_component_info* c = &dst->comp_info[ci];
        const jpeg_component_info* s = &src->comp_info[ci];
        ZavJpegTurnComponent* p = &plan->component[ci];
        p->id = c->component_id;
        p->hSamp = c->h_samp_factor;
        p->vSamp = c->v_samp_factor;
        p->quantTable = c->quant_tbl_no;
        p->dcTable = c->dc_tbl_no;
        p->acTable = c->ac_tbl_no;
        /* Huffman slots other than 0 and 1 and missing quantisation tables are rejected before the
           table pointer is read. */
        if (p->quantTable < 0 || p->quantTable >= NUM_QUANT_TBLS || !dst->quant_tbl_ptrs[p->quantTable] ||
            p->dcTable < 0 || p->dcTable > 1 || p->acTable < 0 || p->acTable > 1)
            return 0;
        plan->quant[p->quantTable] = dst->quant_tbl_ptrs[p->quantTable]->quantval;
        /* Output block counts round up: width 100 with h=1 and maxH=2 gives 7 chroma blocks. */
        p->blocksWide =
            DivideUp((unsigned long)dst->image_width * c->h_samp_factor, (unsigned long)maxH * DCTSIZE);
        p->blocksHigh =
            DivideUp((unsigned long)dst->image_height * c->v_samp_factor, (unsigned long)maxV * DCTSIZE);
        /* A reversed axis holds whole units, so its blocks divide exactly. */
        const unsigned keptX = (unsigned)((unsigned long)keptWidth * s->h_samp_factor /
                                          ((unsigned long)src->max_h_samp_factor * DCTSIZE));
        const unsigned keptY = (unsigned)((unsigned long)keptHeight * s->v_samp_factor /
                                          ((unsigned long)src->max_v_samp_factor * DCTSIZE));
        p->keptColumns = turn.transpose ? keptY : keptX;
        p->keptRows = turn.transpose ? keptX : keptY;
        const unsigned storedColumns = turn.transpose ? s->height_in_blocks : s->width_in_blocks;
        const unsigned storedRows = turn.transpose ? s->width_in_blocks : s->height_in_blocks;
        /* On a flipped axis every kept block must be stored and the kept blocks must cover the
           output's; on an unflipped axis only the output's blocks must be stored. */
        if ((turn.flipColumns ? p->keptColumns : p->blocksWide) > storedColumns ||
            (turn.flipRows ? p->keptRows : p->blocksHigh) > storedRows ||
            (turn.flipColumns && p->keptColumns < p->blocksWide) ||
            (turn.flipRows && p->keptRows < p->blocksHigh))
            return 0;
        /* One pointer per stored block row, each taken from a read-only one-row access of the
           coefficient array; [0] is the row's first block. */
        job->rows[ci] = (const short**)malloc(sizeof(short*) * (size_t)s->height_in_blocks);
        if (!job->rows[ci])
            return 0;
        for (JDIMENSION y = 0; y < s->height_in_blocks; ++y)
            job->rows[ci][y] =
                (const short*)(*src->mem->access_virt_barray)((j_common_ptr)src, stored[ci], y, 1, FALSE)[0];
        p->storedRows = job->rows[ci];
    }

    plan->writeJfif = dst->write_JFIF_header ? 1 : 0;
    plan->jfifMajor = dst->JFIF_major_version;
    plan->jfifMinor = dst->JFIF_minor_version;
    plan->densityUnit = dst->density_unit;
    plan->xDensity = dst->X_density;
    plan->yDensity = dst->Y_density;
    plan->writeAdobe = dst->write_Adobe_marker ? 1 : 0;
    /* The plan's Adobe transform: 1 for YCbCr, 2 for YCCK, 0 otherwise. */
    plan->adobeTransform = dst->jpeg_color_space == JCS_YCbCr ? 1 : dst->jpeg_color_space == JCS_YCCK ? 2 : 0;

    unsigned count = 0;
    for (jpeg_saved_marker_ptr m = src->marker_list; m; m = m->next)
        ++count;
    /* At least one entry, so a picture with no saved segments still gets an array rather than a
       null result taken for failure. */
    job->markers = (ZavJpegTurnMarker*)calloc(count ? count : 1, sizeof(ZavJpegTurnMarker));
    if (!job->markers)
        return 0;
    /* The data pointers stay owned by the decompressor and are valid until Release destroys it. */
    for (jpeg_saved_marker_ptr m = src->marker_list; m; m = m->next) {
        /* A writer of the turned picture writes these itself. */
        if (plan->writeJfif && IsSegment(m, JPEG_APP0, "JFIF\0", 5))
            continue;
        if (plan->writeAdobe && IsSegment(m, JPEG_APP0 + 14, "Adobe", 5))
            continue;
        /* markerCount starts at 0 from the memset above, so only the segments kept are counted. */
        ZavJpegTurnMarker* out = &job->markers[plan->markerCount++];
        out->marker = m->marker;
        out->data = m->data;
        out->length = m->data_length;
    }
    plan->markers = job->markers;
    return 1;
}

static int ReadGuarded(TurnJob* job, const unsigned char* stream, size_t length, ZavJpegTurn turn,
                       size_t memoryLimit, ZavJpegTurnPlan* plan)
{
    /* A jump back from any library call during Read returns 0 here. */
    if (setjmp(job->jump))
        return 0;
    return Read(job, stream, length, turn, memoryLimit, plan);
}

/* A partly built job is handled: the alive flags say what to destroy, and pointers calloc left
   null are passed to free as null. */
void ZavJpegTurnRelease(ZavJpegTurnSource* job)
{
    if (!job)
        return;
    if (job->dstAlive)
        jpeg_destroy_compress(&job->dst);
    if (job->srcAlive)
        jpeg_destroy_decompress(&job->src);
    for (int ci = 0; ci < MAX_COMPONENTS; ++ci)
        free(job->rows[ci]);
    free(job->markers);
    free(job);
}

ZavJpegTurnSource* ZavJpegTurnRead(const unsigned char* stream, size_t length, ZavJpegTurn turn,
                                   size_t memoryLimit, ZavJpegTurnPlan* plan)
{
    /* jpeg_mem_src takes an unsigned long length, so longer streams are rejected. */
    if (!stream || !plan || length > 0xFFFFFFFFu)
        return NULL;
    TurnJob* job = (TurnJob*)calloc(1, sizeof(TurnJob));
    if (!job)
        return NULL;
    if (!ReadGuarded(job, stream, length, turn, memoryLimit, plan)) {
        ZavJpegTurnRelease(job);
        /* The plan is zeroed so none of its pointers into the freed job remain. */
        memset(plan, 0, sizeof *plan);
        return NULL;
    }
    return job;
}
