#include "imaging/vlJpegScanReader.h"

#include <QtEndian>

namespace {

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
vlJpegScanReader::Result decompress(jpeg_decompress_struct *cinfo, vlJpegEscape *escape, QByteArrayView jpeg,
                                    const QSize &least, QImage *out)
{
    if (setjmp(escape->to))
        return escape->jumped();
    jpeg_create_decompress(cinfo); // keeps err and client_data, clears the rest
    escape->watch(cinfo);
    jpeg_mem_src(cinfo, reinterpret_cast<const unsigned char *>(jpeg.data()),
                 static_cast<unsigned long>(jpeg.size()));
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK)
        return vlJpegScanReader::Result::Failed;
    if (!vlJpegEscape::convertible(*cinfo))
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
    return vlJpegScanReader::Result::Done;
}

} // namespace

vlJpegScanReader::Result vlJpegScanReader::read(QByteArrayView jpeg, const QSize &least,
                                                const std::atomic_bool *cancel, QImage *out)
{
    *out = QImage();
    if (jpeg.size() < 4)
        return Result::Failed;
    jpeg_decompress_struct cinfo {};
    vlJpegEscape escape(cancel);
    escape.attach(&cinfo);
    const Result result = decompress(&cinfo, &escape, jpeg, least, out);
    jpeg_destroy_decompress(&cinfo);
    if (result != Result::Done)
        *out = QImage();
    return result;
}
