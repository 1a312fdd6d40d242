#pragma once

#include <atomic>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

// The way out of libjpeg for our codecs on it (vlJpegScanReader,
// vlJpegTranscoder): a fatal error, or a cancel seen at a scan line or at a
// step of taking in a progressive file's scans, jumps back to where the codec
// called setjmp(to); warnings are not printed (a damaged file decodes as far
// as it goes, as elsewhere). The frame that calls setjmp must hold no object
// with a destructor.
struct vlJpegEscape
{
    enum class Result {
        Done,
        Cancelled,
        Unsupported, // a colour space libjpeg does not turn into RGB (CMYK): use another way
        Failed, // not a JPEG, or one that does not decode
    };

    explicit vlJpegEscape(const std::atomic_bool *cancelFlag);
    vlJpegEscape(const vlJpegEscape &) = delete;
    vlJpegEscape &operator=(const vlJpegEscape &) = delete;

    // Before jpeg_create_*: the errors of `coder` come here.
    template<typename Coder> void attach(Coder *coder)
    {
        coder->err = &error;
        coder->client_data = this;
    }
    // After jpeg_create_decompress, which clears it: the cancel is looked at
    // on every scan line `coder` reads.
    void watch(jpeg_decompress_struct *coder);
    // What a jump back means.
    Result jumped() const { return cancelled ? Result::Cancelled : Result::Failed; }
    // After jpeg_read_header: whether libjpeg turns the picture into RGB or grey.
    static bool convertible(const jpeg_decompress_struct &coder);

    jpeg_error_mgr error {};
    jpeg_progress_mgr progress {};
    std::jmp_buf to {};
    const std::atomic_bool *cancel = nullptr;
    bool cancelled = false;
};
