// The stand-in site's HTTP request parser, fed as a connection feeds it. The
// same bytes must give the same requests and the same outcome whether they
// arrive at once or in pieces. Input: one byte choosing the piece size, one
// choosing a padding header that brings the head near its size limit (or
// none), then the bytes on the wire.
#include "tools/devsite/vlHttpRequestParser.h"
#include "tools/devsite/vlQueryString.h"
#include "vlFuzzSupport.h"

#include <QStringList>

namespace {

// Everything a run of the parser produced, as text, for comparison.
QByteArray run(const QByteArray &wire, qsizetype firstPiece, qsizetype piece)
{
    vlHttpRequestParser parser(vlFuzz::scratchDir() + QStringLiteral("/spill"));
    QByteArray log;
    QByteArray buffer;
    qsizetype sent = 0;
    for (;;) {
        const vlHttpRequestParser::Status status = parser.feed(buffer);
        if (status == vlHttpRequestParser::Status::Error) {
            log += "error " + QByteArray::number(parser.errorStatus()) + ' ' + parser.errorText() + '\n';
            vlFuzz::check(parser.feed(buffer) == vlHttpRequestParser::Status::Error, "an error is final");
            return log;
        }
        if (status == vlHttpRequestParser::Status::Complete) {
            const vlHttpRequest r = parser.takeRequest();
            vlFuzz::check(r.path.startsWith('/'), "a request path starts with '/'");
            vlFuzz::check(r.headers.size() <= vlHttpRequestParser::maxHeaders, "headers are bounded");
            log += r.method + ' ' + r.target + ' ' + r.path + ' ' + r.rawQuery + ' ' + r.version + '\n';
            for (const vlHttpHeader &h : r.headers)
                log += h.name + ": " + h.value + '\n';
            log += "body " + QByteArray::number(r.body->size()) + ' ' + r.body->md5Hex() + '\n';
            log += r.keepAlive() ? "keep\n" : "close\n";
            const vlQueryString query(r.rawQuery);
            log += query.keys().join(QLatin1Char(',')).toUtf8() + '\n';
            vlQueryString form(r.body->bytes());
            continue;
        }
        parser.takeContinueRequest();
        if (sent == wire.size()) {
            log += "need more\n";
            return log;
        }
        const qsizetype n = qMin(sent == 0 ? firstPiece : piece, wire.size() - sent);
        buffer += wire.mid(sent, n);
        sent += n;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    QByteArray wire = vlFuzz::bytes(data + 2, size - 2).toByteArray();
    qsizetype firstPiece = 1 + data[0] % 64;
    qsizetype piece = firstPiece;
    if (data[1] >= 128) {
        const qsizetype line = wire.indexOf("\r\n");
        if (line >= 0) {
            const qsizetype pad = vlHttpRequestParser::maxHeadSize - 64 - 8 - 2 + (data[1] - 128);
            wire.insert(line + 2, "X-Pad: " + QByteArray(pad, 'a') + "\r\n");
        }
        // The head arrives whole up to a few bytes around the limit, then
        // byte by byte: every way the end of a long head can be split is tried.
        firstPiece = vlHttpRequestParser::maxHeadSize - 8 + data[0] % 16;
        piece = 1;
    }
    const QByteArray whole = run(wire, wire.size() + 1, wire.size() + 1);
    const QByteArray pieces = run(wire, firstPiece, piece);
    if (whole != pieces) {
        std::fprintf(stderr, "at once:\n%s\nin pieces of %lld, then %lld:\n%s\n", whole.left(300).constData(),
                     qlonglong(firstPiece), qlonglong(piece), pieces.left(300).constData());
        vlFuzz::check(false, "the outcome does not depend on how the bytes arrive");
    }
    return 0;
}
