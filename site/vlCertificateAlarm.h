#pragma once

#include "app/vlTlsProblem.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSslError>

class QNetworkAccessManager;
class QNetworkReply;
class QWidget;

// Watches network access managers for secure connections that were refused
// (a certificate that fails the trust store's check, or no TLS at all) and
// tells the user which host and why in a notice, with one line in the error
// log. Such a request has sent nothing: Qt refuses the handshake before the
// request leaves, and nothing here ever lets an error pass.
//
// A host is told about once until one of its answers comes through again,
// so that a run of 500 transfers to a refused storage host is one notice.
class vlCertificateAlarm : public QObject
{
    Q_OBJECT
public:
    explicit vlCertificateAlarm(QWidget *dialogParent, QObject *parent = nullptr);

    void watch(QNetworkAccessManager *network);

signals:
    // After the error log has its line; the notice follows from the event loop.
    void sig_refused(const QString &authority, vlTlsProblem::Kind kind);

private:
    void onSslErrors(QNetworkReply *reply, const QList<QSslError> &errors);
    void onFinished(QNetworkReply *reply);
    void tell(const QString &authority, vlTlsProblem::Kind kind);

    QPointer<QWidget> m_dialogParent;
    QHash<QNetworkReply *, vlTlsProblem::Kind> m_problems; // until the reply finishes
    QSet<QString> m_told; // hosts told about since their last answer
};
