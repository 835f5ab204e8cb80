#include "ImageProcessing/JpegScanLimit.h"

#include <jerror.h>

/* The library calls it before each step of its input, so a scan past the
 * limit is refused as soon as its header has been read. */
static void RefuseScansPastLimit(j_common_ptr cinfo)
{
    if (!cinfo->is_decompressor)
        return;
    const int scan = ((j_decompress_ptr)cinfo)->input_scan_number;
    if (scan > ZAV_JPEG_MOST_SCANS)
        ERREXIT1(cinfo, JERR_BAD_SCAN_SCRIPT, scan); /* the library has no message of its own for it */
}

void ZavJpegLimitScans(struct jpeg_decompress_struct* cinfo, ZavJpegScanLimit* limit)
{
    limit->monitor.progress_monitor = RefuseScansPastLimit;
    limit->monitor.pass_counter = 0;
    limit->monitor.pass_limit = 0;
    limit->monitor.completed_passes = 0;
    limit->monitor.total_passes = 0;
    cinfo->progress = &limit->monitor;
}
