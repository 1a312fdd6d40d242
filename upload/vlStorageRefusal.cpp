/*
 * Turns an HTTP status and the storage service's answer body into a failure cause and a short
 * detail line for the log.
 */
#include "upload/vlStorageRefusal.h"

#include <QJsonDocument>
#include <QJsonObject>

vlStorageRefusal::vlStorageRefusal(int status, const QByteArray &body, const QString &reason)
{
    // Status 0 returns before the body is read, as NoAnswer, the only cause under which
    // keepsPath() is true.
    if (status == 0) {
        m_cause = vlFailureCause::NoAnswer;
        m_detail = QStringLiteral("no answer");
        return;
    }
    QString msg;
    qint64 code = 0;
    const QJsonDocument json = QJsonDocument::fromJson(body);
    if (json.isObject()) {
        msg = json.object().value(QStringLiteral("msg")).toString().simplified().left(200);
        code = json.object().value(QStringLiteral("code")).toInteger();
    }
    m_detail = QString::number(status);
    if (!msg.isEmpty() || code != 0) {
        if (!msg.isEmpty())
            m_detail += QLatin1Char(' ') + msg;
        if (code != 0)
            m_detail += QStringLiteral(" (") + QString::number(code) + QLatin1Char(')');
    } else if (!reason.isEmpty()) {
        m_detail += QLatin1Char(' ') + reason.simplified().left(200);
    }
    // E.g. 400 with {"code":40001001} gives StorageChecksum; the same status with code 40001000
    // and no content-md5 in its message is StorageRefused.
    if (status == 401)
        m_cause = vlFailureCause::StorageSignature;
    else if (status == 400
             && (code == WrongContentMd5 || msg.contains(QLatin1String("content-md5"), Qt::CaseInsensitive)))
        m_cause = vlFailureCause::StorageChecksum;
    else
        m_cause = vlFailureCause::StorageRefused;
}
