/* A JPEG stream turned or mirrored in its compressed blocks, behind a plain C
 * call: libjpeg reports fatal errors by longjmp, and every jump lands inside
 * JpegBlockTurn.c, so no C++ frame is ever crossed. */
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

typedef struct ZavJpegTurned
{
    unsigned char* bytes; /* malloc'd: the caller frees it */
    size_t length;
    unsigned width; /* the turned picture's size */
    unsigned height;
} ZavJpegTurned;

/* The most pixels a turn trims off an edge: less than one MCU of a picture
 * sampled 2 x 2. One sampled more coarsely is not turned. */
#define ZAV_JPEG_MAX_TRIM 15u

/* Turns the stream's blocks and writes them as one baseline scan with Huffman
 * tables made for this picture, every APPn and COM segment copied after the
 * library's own JFIF or Adobe segment. Partial edge blocks that the turn
 * would bring to the top or the left are trimmed (less than one MCU of that
 * edge, ZAV_JPEG_MAX_TRIM at most). 1 on success; 0, with nothing handed out, for a stream that is
 * damaged, cut short, not 8-bit or too large for `memoryLimit` bytes. */
int ZavJpegTurnBlocks(const unsigned char* stream, size_t length, ZavJpegTurn turn, size_t memoryLimit,
                      ZavJpegTurned* out);

#ifdef __cplusplus
}
#endif

#endif
