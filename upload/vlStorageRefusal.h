#pragma once

#include "upload/vlFailureCause.h"

#include <QByteArray>
#include <QString>

// What the storage service said when it did not take a file. It answers a
// refusal with a JSON body, {"msg": …, "code": …, "id": …}; anything else is
// read by its status line. The cause follows what the service said: no
// answer or a broken connection; 401, the signature or the date; a 400 is
// the checksum only when the service says the MD5 did not match (its code
// 40001001, or its message naming content-md5); anything else is a refusal
// of the photo, whose message goes into the error log.
class vlStorageRefusal
{
public:
    // The service's documented code for a Content-MD5 that does not match.
    static constexpr qint64 WrongContentMd5 = 40001001;

    // `status` 0: no answer came.
    vlStorageRefusal(int status, const QByteArray &body, const QString &reason = QString());

    vlFailureCause cause() const { return m_cause; }
    // "400 wrong uri (40001000)", "503 Service Unavailable", "no answer".
    QString detail() const { return m_detail; }
    // The refusal says nothing against the place the file was sent to: only
    // when no answer came may the same storage path be tried again.
    bool keepsPath() const { return m_cause == vlFailureCause::NoAnswer; }

private:
    vlFailureCause m_cause = vlFailureCause::StorageRefused;
    QString m_detail;
};
