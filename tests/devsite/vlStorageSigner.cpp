/*
 * Builds the headers of a signed storage upload. The password is hashed to hex MD5 once, at
 * construction, and only that hash is kept. Each request is signed by taking the hex MD5 of the
 * method, the URI, the date, the body length and the password hash, joined by '&'. headers() puts
 * the signature into an Authorization header beside a Date header made by gmtDate().
 */
#include "vlStorageSigner.h"

#include <QCryptographicHash>

vlStorageSigner::vlStorageSigner(const QString &bucket, const QString &operatorName, const QString &password)
    : m_bucket(bucket)
    , m_operator(operatorName)
    , m_passwordMd5(md5Hex(password.toUtf8()))
{
}

QByteArray vlStorageSigner::md5Hex(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

QByteArray vlStorageSigner::gmtDate(const QDateTime &time, bool padDay)
{
    // Qt's dayOfWeek() runs from 1 for Monday to 7 for Sunday, and month() from 1 to 12, so both
    // tables are indexed one below.
    static const char *const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char *const months[]
        = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDateTime utc = time.toUTC();
    const QDate d = utc.date();
    // The 1st of a month gives "1", or "01" when padDay is set. Later days already have two digits
    // and are left as they are.
    QByteArray day = QByteArray::number(d.day());
    if (padDay && day.size() == 1)
        day.prepend('0');
    return QByteArray(days[d.dayOfWeek() - 1]) + ", " + day + ' ' + months[d.month() - 1] + ' '
        + QByteArray::number(d.year()) + ' ' + utc.time().toString(QStringLiteral("hh:mm:ss")).toLatin1()
        + " GMT";
}

QByteArray vlStorageSigner::uri(const QString &storagePath) const
{
    // For bucket "b" and path "/x.jpg" this gives "/b/x.jpg". The path is joined as given, so any
    // leading slash must already be in storagePath.
    return '/' + m_bucket.toUtf8() + storagePath.toUtf8();
}

QByteArray vlStorageSigner::signature(const QByteArray &method, const QByteArray &uri, const QByteArray &date,
                                      qint64 length) const
{
    // length is the body's size in bytes, written in decimal. The body's content does not enter
    // the signature.
    return md5Hex(method + '&' + uri + '&' + date + '&' + QByteArray::number(length) + '&' + m_passwordMd5);
}

vlHeaderList vlStorageSigner::headers(const QByteArray &method, const QString &storagePath,
                                      const QByteArray &body, bool mkdir, bool contentMd5,
                                      const QDateTime &time) const
{
    vlHeaderList h;
    if (contentMd5)
        h.append({"Content-Md5", md5Hex(body)});
    if (mkdir)
        h.append({QByteArray("mkdir"), QByteArray("true")});
    // One date string serves both the Date header and the signature. Formatting it twice could
    // cross a second boundary and make them differ.
    const QByteArray date = gmtDate(time);
    h.append({"Date", date});
    h.append({"Authorization",
              "UpYun " + m_operator.toUtf8() + ':' + signature(method, uri(storagePath), date, body.size())});
    // Every upload is labelled image/jpeg, whatever the body holds.
    h.append({QByteArray("Content-Type"), QByteArray("image/jpeg")});
    return h;
}
