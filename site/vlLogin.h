#pragma once

#include "site/AlbumInfo.h"

#include <QDialog>
#include <QString>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
namespace Ui {
class vlLoginClass;
}

// The modal sign-in dialog: checks the typed e-mail and password, signs in on
// the site, fetches the member's albums and, when both succeed, saves or clears
// the saved credentials and closes as accepted. The caller then takes the
// session from userId(), email(), password(), host() and albums().
class vlLogin : public QDialog
{
    Q_OBJECT
public:
    explicit vlLogin(QWidget *parent = nullptr);
    ~vlLogin() override;

    // Results of an accepted run.
    qint32 userId() const { return m_userId; }
    QString email() const { return m_email; }
    QString password() const { return m_password; }
    QString host() const { return m_host; } // the site host the sign-in succeeded on
    const AlbumList &albums() const { return m_albums; }

    // Every way of closing abandons the requests still under way.
    void done(int result) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void on_cbx_autoLogin_stateChanged(int state);
    void slot_reply(QNetworkReply *reply);

private:
    std::unique_ptr<Ui::vlLoginClass> m_ui;
    // Wired to the picture buttons' and the link's Clicked(), never to the
    // keyboard-driven clicked().
    void on_btnLogin_clicked();
    void on_btnCancel_clicked();
    void on_btnGetPassword_clicked();

    void sendLogin();
    void handleLoginReply(const QString &text);
    void handleAlbumsReply(const QString &text);
    void saveCredentials() const;
    void setControlsEnabled(bool enabled);
    void abandon(QNetworkReply *&reply);
    QString m_email;
    QString m_password;
    QString m_host;
    qint32 m_userId = -1;
    AlbumList m_albums;
    QNetworkAccessManager *m_network = nullptr;
    QNetworkReply *m_loginReply = nullptr;
    QNetworkReply *m_albumsReply = nullptr;
    QString m_pendingHost; // host the pending sign-in went to
    bool m_autoLoginTicked = true;
};
