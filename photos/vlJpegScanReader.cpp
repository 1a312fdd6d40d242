#include "photos/vlJpegScanReader.h"

#include "photos/vlCancelFlag.h"

#include <QtEndian>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

// libjpeg reports fatal errors and our cancel through a jump back to read().
struct Context
{
    jpeg_error_mgr error;
    jpeg_progress_mgr progress;
    std::jmp_buf escape;
    const std::atomic_bool *cancel;
    bool cancelled;
};

Context *contextOf(j_common_ptr cinfo)
{
    return static_cast<Context *>(cinfo->client_data);
}

void fail(j_common_ptr cinfo)
{
    std::longjmp(contextOf(cinfo)->escape, 1);
}

void quiet(j_common_ptr, int) { }

// libjpeg calls this once per scan line read, and at every step while it
// takes in the scans of a progressive file.
void checkCancel(j_common_ptr cinfo)
{
    Context *c = contextOf(cinfo);
    if (isCancelled(c->cancel)) {
        c->cancelled = true;
        std::longjmp(c->escape, 1);
    }
}

// The largest DCT shrink (1/8, 1/4, 1/2) that keeps the picture at least `least`.
int scaleFor(int w, int h, const QSize &least)
{
    for (int denom : {8, 4, 2}) {
        if ((w + denom - 1) / denom >= least.width() && (h + denom - 1) / denom >= least.height())
            return denom;
    }
    return 1;
}

// The steps that may jump out of: no object with a destructor lives in this
// frame, and everything it fills lives in the caller.
vlJpegScanReader::Result decompress(jpeg_decompress_struct *cinfo, Context *context, QByteArrayView jpeg,
                                    const QSize &least, QImage *out)
{
    if (setjmp(context->escape))
        return context->cancelled ? vlJpegScanReader::Result::Cancelled : vlJpegScanReader::Result::Failed;
    jpeg_create_decompress(cinfo); // keeps err and client_data, clears the rest
    cinfo->progress = &context->progress;
    jpeg_mem_src(cinfo, reinterpret_cast<const unsigned char *>(jpeg.data()),
                 static_cast<unsigned long>(jpeg.size()));
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK)
        return vlJpegScanReader::Result::Failed;
    if (cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK)
        return vlJpegScanReader::Result::Unsupported;
    // Opaque pixels in QImage's RGB32 byte order.
    cinfo->out_color_space = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    cinfo->scale_num = 1;
    cinfo->scale_denom = scaleFor(int(cinfo->image_width), int(cinfo->image_height), least);
    jpeg_start_decompress(cinfo);
    *out = QImage(int(cinfo->output_width), int(cinfo->output_height), QImage::Format_RGB32);
    if (out->isNull())
        return vlJpegScanReader::Result::Failed;
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = out->scanLine(int(cinfo->output_scanline));
        jpeg_read_scanlines(cinfo, &row, 1);
    }
    // The rest of the file up to its end marker, as the image plugin reads it:
    // a file whose structure breaks after the picture fails here as there.
    jpeg_finish_decompress(cinfo);
    return vlJpegScanReader::Result::Read;
}

} // namespace

vlJpegScanReader::Result vlJpegScanReader::read(QByteArrayView jpeg, const QSize &least,
                                                const std::atomic_bool *cancel, QImage *out)
{
    *out = QImage();
    if (jpeg.size() < 4)
        return Result::Failed;
    jpeg_decompress_struct cinfo {};
    Context context {};
    context.cancel = cancel;
    cinfo.client_data = &context;
    cinfo.err = jpeg_std_error(&context.error);
    context.error.error_exit = fail;
    context.error.emit_message = quiet; // a damaged file decodes as far as it goes, as elsewhere
    context.progress.progress_monitor = checkCancel;
    const Result result = decompress(&cinfo, &context, jpeg, least, out);
    jpeg_destroy_decompress(&cinfo);
    if (result != Result::Read)
        *out = QImage();
    return result;
}
