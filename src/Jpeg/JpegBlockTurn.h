/* A JPEG stream's blocks read for turning or mirroring, behind plain C calls:
 * libjpeg reports fatal errors by longjmp, and every jump lands inside
 * JpegBlockTurn.c, so no C++ frame is ever crossed. What it hands out is plain
 * memory that any thread may read until the source is released. */
#ifndef ZAV_JPEG_BLOCK_TURN_H
#define ZAV_JPEG_BLOCK_TURN_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The turned picture's columns run along the stored rows when `transpose` is
 * set; `flipColumns` and `flipRows` then reverse the turned picture's x and y. */
typedef struct ZavJpegTurn
{
    int transpose;
    int flipColumns;
    int flipRows;
} ZavJpegTurn;

/* One component of the turned picture. Its block (x, y) is the stored block
 * the turn brings there: along a reversed axis counted back from the last of
 * `keptColumns` or `keptRows`, and with `transpose` the turned x running down
 * the stored rows. */
typedef struct ZavJpegTurnComponent
{
    int id;
    int hSamp; /* the turned picture's sampling */
    int vSamp;
    int quantTable; /* the table's number */
    int dcTable;    /* the Huffman tables' numbers, 0 or 1 */
    int acTable;
    unsigned blocksWide; /* the turned picture's blocks, partial ones counted */
    unsigned blocksHigh;
    unsigned keptColumns;
    unsigned keptRows;
    const short* const* storedRows; /* block x of stored row y at storedRows[y] + 64 * x */
} ZavJpegTurnComponent;

typedef struct ZavJpegTurnMarker
{
    int marker;
    const unsigned char* data;
    unsigned length;
} ZavJpegTurnMarker;

/* Everything the turned stream's header and blocks are made from. */
typedef struct ZavJpegTurnPlan
{
    unsigned width; /* the turned picture's size */
    unsigned height;
    int components;
    ZavJpegTurnComponent component[4];
    const unsigned short* quant[4]; /* natural order, turned with the blocks; null when unused */
    /* The segments a writer of this colour space starts with. */
    int writeJfif;
    int jfifMajor, jfifMinor, densityUnit;
    unsigned xDensity, yDensity;
    int writeAdobe;
    int adobeTransform;
    /* Every APPn and COM segment of the source but the ones written above, in order. */
    const ZavJpegTurnMarker* markers;
    unsigned markerCount;
} ZavJpegTurnPlan;

typedef struct ZavJpegTurnSource ZavJpegTurnSource;

/* The most pixels a turn trims off an edge: less than one MCU of a picture
 * sampled 2 x 2. One sampled more coarsely is not turned. */
#define ZAV_JPEG_MAX_TRIM 15u

/* Reads the stream's blocks and plans their turn. Partial edge blocks that
 * the turn would bring to the top or the left are trimmed (less than one MCU
 * of that edge, ZAV_JPEG_MAX_TRIM at most). Null, with nothing held, for a
 * stream that is damaged, cut short, not 8-bit or too large for
 * `memoryLimit` bytes; else `plan` is filled, and stays valid until
 * ZavJpegTurnRelease. */
ZavJpegTurnSource* ZavJpegTurnRead(const unsigned char* stream, size_t length, ZavJpegTurn turn,
                                   size_t memoryLimit, ZavJpegTurnPlan* plan);

void ZavJpegTurnRelease(ZavJpegTurnSource* source);

#ifdef __cplusplus
}
#endif

#endif
