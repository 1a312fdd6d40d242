#include "site/vlCertificateAlarm.h"

#include "app/vlErrorLog.h"
#include "widgets/vlMessageBox.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

namespace {

// host[:port] of the reply's URL: never its path or query, which may hold a password.
QString authorityOf(const QNetworkReply *reply)
{
    return reply->url().authority(QUrl::FullyEncoded | QUrl::RemoveUserInfo);
}

} // namespace

vlCertificateAlarm::vlCertificateAlarm(QWidget *dialogParent, QObject *parent)
    : QObject(parent)
    , m_dialogParent(dialogParent)
{
}

void vlCertificateAlarm::watch(QNetworkAccessManager *network)
{
    connect(network, &QNetworkAccessManager::sslErrors, this, &vlCertificateAlarm::onSslErrors);
    connect(network, &QNetworkAccessManager::finished, this, &vlCertificateAlarm::onFinished);
}

void vlCertificateAlarm::onSslErrors(QNetworkReply *reply, const QList<QSslError> &errors)
{
    // Noted only: the errors are not ignored, so the handshake fails.
    m_problems.insert(reply, vlTlsProblem::fromSslErrors(errors));
}

void vlCertificateAlarm::onFinished(QNetworkReply *reply)
{
    const auto noted = m_problems.find(reply);
    const bool hadProblem = noted != m_problems.end();
    const vlTlsProblem::Kind kind = hadProblem ? noted.value() : vlTlsProblem::Kind::NoTls;
    if (hadProblem)
        m_problems.erase(noted);

    const QString authority = authorityOf(reply);
    if (reply->error() == QNetworkReply::SslHandshakeFailedError || hadProblem) {
        if (!m_told.contains(authority))
            tell(authority, kind);
        return;
    }
    // An answer came through: a later refusal is news again.
    if (reply->error() == QNetworkReply::NoError
        || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        m_told.remove(authority);
}

void vlCertificateAlarm::tell(const QString &authority, vlTlsProblem::Kind kind)
{
    m_told.insert(authority);
    vlErrorLog::instance().writeLine(vlTlsProblem::logLine(authority, kind));
    emit sig_refused(authority, kind);
    const QString text = vlTlsProblem::userText(authority, kind);
    // From the event loop: the notice runs a loop of its own, which must not
    // run inside the network layer's notification.
    QMetaObject::invokeMethod(
        this, [this, text] { vlMessageBox::tell(m_dialogParent, text); }, Qt::QueuedConnection);
}
