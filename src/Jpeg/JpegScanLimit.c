#include "Jpeg/JpegScanLimit.h"

#include <jerror.h>

static unsigned long long BlocksOf(const jpeg_component_info* component)
{
    return (unsigned long long)component->width_in_blocks * component->height_in_blocks;
}

/* The library calls it before each step of its input, many times a scan; a
 * scan is charged once, when its header has been read. */
static void RefuseWorkPastBudget(j_common_ptr common)
{
    if (!common->is_decompressor)
        return;
    j_decompress_ptr cinfo = (j_decompress_ptr)common;
    ZavJpegScanLimit* limit = (ZavJpegScanLimit*)cinfo->progress;
    if (cinfo->input_scan_number <= limit->chargedScan || !cinfo->comp_info)
        return;
    limit->chargedScan = cinfo->input_scan_number;
    for (int i = 0; i < cinfo->comps_in_scan && i < MAX_COMPS_IN_SCAN; ++i)
        if (cinfo->cur_comp_info[i])
            limit->visits += BlocksOf(cinfo->cur_comp_info[i]);
    unsigned long long frameBlocks = 0;
    for (int c = 0; c < cinfo->num_components; ++c)
        frameBlocks += BlocksOf(&cinfo->comp_info[c]);
    if (limit->visits > frameBlocks * ZAV_JPEG_VISITS_PER_BLOCK)
        ERREXIT1(cinfo, JERR_BAD_SCAN_SCRIPT,
                 cinfo->input_scan_number); /* the library has no message of its own for it */
}

void ZavJpegLimitScans(struct jpeg_decompress_struct* cinfo, ZavJpegScanLimit* limit)
{
    limit->monitor.progress_monitor = RefuseWorkPastBudget;
    limit->monitor.pass_counter = 0;
    limit->monitor.pass_limit = 0;
    limit->monitor.completed_passes = 0;
    limit->monitor.total_passes = 0;
    limit->chargedScan = 0;
    limit->visits = 0;
    cinfo->progress = &limit->monitor;
}
