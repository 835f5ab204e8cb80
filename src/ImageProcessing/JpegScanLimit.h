/* How many scans the library may read of one stream. Each scan walks every
 * block of its components again, so a file that repeats a scan costs time in
 * the picture's area per repeat while adding only a few bytes: such a file is
 * refused at the scan past the limit, as a damaged one is. */
#ifndef ZAV_JPEG_SCAN_LIMIT_H
#define ZAV_JPEG_SCAN_LIMIT_H

#include <stdio.h>

#include <jpeglib.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Far above any camera's or encoder's progression (about ten scans), low
 * enough that the repeats cannot hold a reader for long. */
#define ZAV_JPEG_MOST_SCANS 500

/* Lives as long as the decompression it watches. */
typedef struct ZavJpegScanLimit
{
    struct jpeg_progress_mgr monitor;
} ZavJpegScanLimit;

/* Every read of `cinfo` from now on ends through its error manager's
 * error_exit once the stream begins scan ZAV_JPEG_MOST_SCANS + 1. */
void ZavJpegLimitScans(struct jpeg_decompress_struct* cinfo, ZavJpegScanLimit* limit);

#ifdef __cplusplus
}
#endif

#endif
