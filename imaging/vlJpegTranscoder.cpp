#include "imaging/vlJpegTranscoder.h"

#include <vector>

namespace {
namespace transcoding {

// The encoder's output, gathered into a byte array the caller owns. libjpeg's
// own memory destination cannot be used: when a cancel jumps out after its
// buffer grew, the pointer it handed out is already freed and the one it
// holds is out of reach.
struct Sink
{
    Sink() = default;
    Sink(const Sink &) = delete; // the manager points back at it
    Sink &operator=(const Sink &) = delete;
    struct Manager
    {
        jpeg_destination_mgr mgr; // first: libjpeg's pointer to it is a pointer to the manager
        Sink *sink;
    };
    Manager manager {{}, this};
    std::vector<JOCTET> chunk;
    QByteArray encoded;

    static Sink *of(j_compress_ptr cinfo) { return reinterpret_cast<Manager *>(cinfo->dest)->sink; }
};

void startSink(j_compress_ptr cinfo)
{
    Sink *sink = Sink::of(cinfo);
    sink->manager.mgr.next_output_byte = sink->chunk.data();
    sink->manager.mgr.free_in_buffer = sink->chunk.size();
}

boolean emptySink(j_compress_ptr cinfo)
{
    Sink *sink = Sink::of(cinfo);
    sink->encoded.append(reinterpret_cast<const char *>(sink->chunk.data()), qsizetype(sink->chunk.size()));
    startSink(cinfo);
    return TRUE;
}

void endSink(j_compress_ptr cinfo)
{
    Sink *sink = Sink::of(cinfo);
    sink->encoded.append(reinterpret_cast<const char *>(sink->chunk.data()),
                         qsizetype(sink->chunk.size() - sink->manager.mgr.free_in_buffer));
}

struct Coders
{
    jpeg_decompress_struct in {};
    jpeg_compress_struct out {};
    Sink sink;
};

// The steps that may jump out of: no object with a destructor lives in this
// frame, and everything it fills lives in the caller.
vlJpegTranscoder::Result run(Coders *c, vlJpegEscape *escape, QByteArrayView jpeg, int quality,
                             std::vector<unsigned char> *band)
{
    if (setjmp(escape->to))
        return escape->jumped();
    jpeg_create_decompress(&c->in);
    escape->watch(&c->in);
    jpeg_create_compress(&c->out);
    jpeg_mem_src(&c->in, reinterpret_cast<const unsigned char *>(jpeg.data()),
                 static_cast<unsigned long>(jpeg.size()));
    if (jpeg_read_header(&c->in, TRUE) != JPEG_HEADER_OK)
        return vlJpegTranscoder::Result::Failed;
    if (!vlJpegEscape::convertible(c->in))
        return vlJpegTranscoder::Result::Unsupported;
    const bool grey = c->in.jpeg_color_space == JCS_GRAYSCALE;
    c->in.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&c->in);

    c->sink.chunk.resize(64 * 1024);
    c->sink.manager.mgr.init_destination = startSink;
    c->sink.manager.mgr.empty_output_buffer = emptySink;
    c->sink.manager.mgr.term_destination = endSink;
    c->out.dest = &c->sink.manager.mgr;
    c->out.image_width = c->in.output_width;
    c->out.image_height = c->in.output_height;
    c->out.input_components = c->in.output_components;
    c->out.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c->out);
    jpeg_set_quality(&c->out, quality, TRUE);
    // The resolution as the image plugin keeps it through a decode and a
    // write: the source's dots per inch (or per centimetre, in inches), and
    // 96 when it says none.
    c->out.density_unit = 1;
    c->out.X_density = 96;
    c->out.Y_density = 96;
    if (c->in.saw_JFIF_marker && (c->in.density_unit == 1 || c->in.density_unit == 2) && c->in.X_density > 0
        && c->in.Y_density > 0) {
        const double toInch = c->in.density_unit == 2 ? 2.54 : 1.0;
        c->out.X_density = UINT16(c->in.X_density * toInch + 0.5);
        c->out.Y_density = UINT16(c->in.Y_density * toInch + 0.5);
    }
    jpeg_start_compress(&c->out, TRUE);

    const size_t stride = size_t(c->in.output_width) * size_t(c->in.output_components);
    const int rows = c->in.rec_outbuf_height > 0 ? c->in.rec_outbuf_height : 1;
    band->assign(stride * size_t(rows), 0);
    JSAMPROW pointers[16];
    for (int r = 0; r < rows && r < 16; ++r)
        pointers[r] = band->data() + stride * size_t(r);
    // A cancel jumps out of the read (vlJpegEscape).
    while (c->in.output_scanline < c->in.output_height) {
        const JDIMENSION read = jpeg_read_scanlines(&c->in, pointers, JDIMENSION(qMin(rows, 16)));
        if (read == 0)
            return vlJpegTranscoder::Result::Failed;
        jpeg_write_scanlines(&c->out, pointers, read);
    }
    jpeg_finish_compress(&c->out);
    jpeg_finish_decompress(&c->in);
    return vlJpegTranscoder::Result::Done;
}

} // namespace transcoding
} // namespace

vlJpegTranscoder::Result vlJpegTranscoder::reencode(QByteArrayView jpeg, int quality,
                                                    const std::atomic_bool *cancel, QByteArray *out)
{
    vlJpegEscape escape(cancel);
    transcoding::Coders coders;
    escape.attach(&coders.in);
    escape.attach(&coders.out);
    std::vector<unsigned char> band;
    const Result result = transcoding::run(&coders, &escape, jpeg, quality, &band);
    jpeg_destroy_decompress(&coders.in);
    jpeg_destroy_compress(&coders.out);
    const bool written = result == Result::Done && !coders.sink.encoded.isEmpty();
    if (written)
        *out = std::move(coders.sink.encoded);
    return result == Result::Done && !written ? Result::Failed : result;
}
