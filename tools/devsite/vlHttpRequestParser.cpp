/*
 * Turns bytes from the front of a connection buffer into one request at a time. feed waits until
 * the blank line that ends the head is present, then checks and parses the head into m_request. It
 * then copies exactly Content-Length bytes into the request's body and leaves any later bytes in
 * the buffer for the next request. m_state moves from Head through Body to Complete, and
 * takeRequest hands the request out and returns to Head. Error stays set until then, and every
 * feed call reports it again.
 */
#include "tools/devsite/vlHttpRequestParser.h"

#include <QList>

namespace {

bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // Letters, digits and these symbols are the HTTP token characters, used here for methods and
    // header names.
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(const QByteArray &text)
{
    // An empty method or header name is never a token.
    if (text.isEmpty())
        return false;
    for (char c : text)
        if (!isTokenChar(c))
            return false;
    return true;
}

} // namespace

vlHttpRequestParser::vlHttpRequestParser(const QString &spillDir)
    : m_spillDir(spillDir)
{
}

vlHttpRequestParser::Status vlHttpRequestParser::fail(int status, const QByteArray &text)
{
    m_state = State::Error;
    m_errorStatus = status;
    m_errorText = text;
    return Status::Error;
}

vlHttpRequestParser::Status vlHttpRequestParser::feed(QByteArray &buffer)
{
    if (m_state == State::Error)
        return Status::Error;
    if (m_state == State::Complete)
        return Status::Complete;

    if (m_state == State::Head) {
        // Empty lines before a request line are allowed and skipped.
        qsizetype skip = 0;
        // Only whole CRLF pairs are skipped; a lone CR at the front is left in place.
        while (skip + 1 < buffer.size() && buffer.at(skip) == '\r' && buffer.at(skip + 1) == '\n')
            skip += 2;
        if (skip > 0)
            buffer.remove(0, skip);
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            // The last three bytes may already be the start of the blank line
            // that ends a head of exactly maxHeadSize bytes.
            if (buffer.size() - 3 > maxHeadSize)
                return fail(431, "request head too large");
            return Status::NeedMore;
        }
        // end is the head length without its terminating blank line.
        if (end > maxHeadSize)
            return fail(431, "request head too large");
        const QByteArray head = buffer.left(end);
        buffer.remove(0, end + 4);
        const Status s = parseHead(head);
        // Success leaves the state at Body, so the body section below runs in the same call. A
        // request with no body therefore completes at once.
        if (s != Status::NeedMore)
            return s;
    }

    if (m_state == State::Body) {
        // Bytes beyond the announced length stay in buffer as the start of the next request.
        const qint64 n = qMin<qint64>(m_remaining, buffer.size());
        if (n > 0) {
            if (!m_request.body->append(buffer.constData(), n))
                return fail(500, "cannot keep the request body");
            buffer.remove(0, n);
            m_remaining -= n;
        }
        if (m_remaining > 0)
            return Status::NeedMore;
        m_request.body->finish();
        m_state = State::Complete;
    }
    return Status::Complete;
}

vlHttpRequestParser::Status vlHttpRequestParser::parseHead(const QByteArray &head)
{
    // Starts a fresh request, so each one gets a new, empty body.
    m_request = vlHttpRequest();
    m_request.started = QDateTime::currentDateTimeUtc();
    const QList<QByteArray> lines = head.split('\n');
    QList<QByteArray> cleaned;
    for (const QByteArray &line : lines) {
        // Splitting on LF leaves the last line without a CR, because the head ends before its
        // final CRLF. That last line is recognised by its address.
        if (!line.endsWith('\r') && &line != &lines.constLast())
            return fail(400, "bare line feed in the request head");
        cleaned.append(line.endsWith('\r') ? line.chopped(1) : line);
    }

    const QList<QByteArray> parts = cleaned.constFirst().split(' ');
    // A double space or a missing part gives something other than three pieces, and so a 400.
    if (parts.size() != 3)
        return fail(400, "malformed request line");
    m_request.method = parts.at(0);
    m_request.target = parts.at(1);
    m_request.version = parts.at(2);
    if (!isToken(m_request.method))
        return fail(400, "malformed method");
    if (m_request.version != "HTTP/1.1" && m_request.version != "HTTP/1.0") {
        // "HTTP/2.0" gets 505; anything not starting with "HTTP/" gets 400.
        if (m_request.version.startsWith("HTTP/"))
            return fail(505, "HTTP version not supported");
        return fail(400, "malformed request line");
    }
    QByteArray target = m_request.target;
    // Absolute form ("http://host/path") as proxies send it.
    if (target.startsWith("http://")) {
        const qsizetype slash = target.indexOf('/', 7);
        target = slash < 0 ? QByteArray("/") : target.mid(slash);
    }
    if (!target.startsWith('/'))
        return fail(400, "request target must start with '/'");
    for (char c : target)
        if (uchar(c) <= 0x20 || uchar(c) == 0x7f)
            return fail(400, "control character in the request target");
    const qsizetype hash = target.indexOf('#');
    // The fragment is cut before the query is split off, so "/a?b#c" gives path "/a" and query
    // "b".
    if (hash >= 0)
        target.truncate(hash);
    const qsizetype question = target.indexOf('?');
    m_request.path = question < 0 ? target : target.left(question);
    m_request.rawQuery = question < 0 ? QByteArray() : target.mid(question + 1);

    for (qsizetype i = 1; i < cleaned.size(); ++i) {
        const QByteArray &line = cleaned.at(i);
        if (line.startsWith(' ') || line.startsWith('\t'))
            return fail(400, "folded header lines are not accepted");
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return fail(400, "malformed header line");
        const QByteArray name = line.left(colon);
        if (!isToken(name))
            return fail(400, "malformed header name");
        // Checked before appending, so at most maxHeaders headers are kept.
        if (m_request.headers.size() >= maxHeaders)
            return fail(431, "too many headers");
        m_request.headers.append({name, line.mid(colon + 1).trimmed()});
    }

    // Any Transfer-Encoding is refused, whatever its value.
    if (m_request.hasHeader("Transfer-Encoding"))
        return fail(411, "a Content-Length is required; chunked bodies are not accepted");

    qint64 length = 0;
    bool seenLength = false;
    for (const vlHttpHeader &h : std::as_const(m_request.headers)) {
        if (QByteArrayView(h.name).compare("Content-Length", Qt::CaseInsensitive) != 0)
            continue;
        // Up to 18 digits always fit in a qint64, so toLongLong cannot overflow.
        if (h.value.isEmpty() || h.value.size() > 18)
            return fail(400, "malformed Content-Length");
        for (char c : h.value)
            if (c < '0' || c > '9')
                return fail(400, "malformed Content-Length");
        const qint64 value = h.value.toLongLong();
        // Repeated headers may agree by value: "7" and "007" pass, but "7" and "8" do not.
        if (seenLength && value != length)
            return fail(400, "conflicting Content-Length headers");
        length = value;
        seenLength = true;
    }
    if (length > maxBodySize)
        return fail(413, "request body too large");
    // With no Content-Length the length is 0, and an empty in-memory body is prepared.
    if (!m_request.body->begin(length, m_spillDir))
        return fail(500, "cannot keep the request body");

    // The whole Expect value is compared, and only a request with a body gets 100 Continue.
    m_continueRequested = length > 0 && m_request.header("Expect").toLower() == "100-continue";
    m_remaining = length;
    m_state = State::Body;
    return Status::NeedMore;
}

bool vlHttpRequestParser::takeContinueRequest()
{
    const bool r = m_continueRequested;
    m_continueRequested = false;
    return r;
}

vlHttpRequest vlHttpRequestParser::takeRequest()
{
    vlHttpRequest r = std::move(m_request);
    // Leaves a fresh request in place, so the parser always has a body to begin on.
    m_request = vlHttpRequest();
    m_state = State::Head;
    m_remaining = 0;
    m_continueRequested = false;
    return r;
}
