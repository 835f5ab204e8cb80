/* How much scan work the library may do for one stream. Each scan walks every
 * block of its components again, so a file that repeats scans costs time in
 * the picture's area per repeat while adding only a few bytes. The work is
 * counted as block visits (each scan's blocks), and a stream that asks for
 * more than a budget proportional to its frame's blocks is refused as soon as
 * the scan that overdraws it begins, as a damaged one is. */
#ifndef ZAV_JPEG_SCAN_LIMIT_H
#define ZAV_JPEG_SCAN_LIMIT_H

#include <stdio.h>

#include <jpeglib.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Visits allowed per block of the frame: one scan per coefficient of every
 * component, far above the default progression (about six visits a block) or
 * hand-made scripts of a few dozen scans, while a visit costs the library at
 * most some tens of nanoseconds, so a 4000 x 4000 picture overdrawing it is
 * stopped within a second. */
#define ZAV_JPEG_VISITS_PER_BLOCK 64

/* Lives as long as the decompression it watches. */
typedef struct ZavJpegScanLimit
{
    struct jpeg_progress_mgr monitor;
    int chargedScan;
    unsigned long long visits;
} ZavJpegScanLimit;

/* Every read of `cinfo` from now on ends through its error manager's
 * error_exit once a scan begins that takes the stream's block visits past
 * ZAV_JPEG_VISITS_PER_BLOCK times its frame's blocks. */
void ZavJpegLimitScans(struct jpeg_decompress_struct* cinfo, ZavJpegScanLimit* limit);

#ifdef __cplusplus
}
#endif

#endif
