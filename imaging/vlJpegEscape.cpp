#include "imaging/vlJpegEscape.h"

#include "imaging/vlCancelFlag.h"

namespace {
namespace escaping {

vlJpegEscape *escapeOf(j_common_ptr cinfo)
{
    return static_cast<vlJpegEscape *>(cinfo->client_data);
}

void fail(j_common_ptr cinfo)
{
    std::longjmp(escapeOf(cinfo)->to, 1);
}

void quiet(j_common_ptr, int) { }

// libjpeg calls this once per scan line read, and at every step while it
// takes in the scans of a progressive file.
void checkCancel(j_common_ptr cinfo)
{
    vlJpegEscape *e = escapeOf(cinfo);
    if (isCancelled(e->cancel)) {
        e->cancelled = true;
        std::longjmp(e->to, 1);
    }
}

} // namespace escaping
} // namespace

vlJpegEscape::vlJpegEscape(const std::atomic_bool *cancelFlag)
    : cancel(cancelFlag)
{
    jpeg_std_error(&error);
    error.error_exit = escaping::fail;
    error.emit_message = escaping::quiet;
    progress.progress_monitor = escaping::checkCancel;
}

void vlJpegEscape::watch(jpeg_decompress_struct *coder)
{
    coder->progress = &progress;
}

bool vlJpegEscape::convertible(const jpeg_decompress_struct &coder)
{
    return coder.jpeg_color_space != JCS_CMYK && coder.jpeg_color_space != JCS_YCCK;
}
