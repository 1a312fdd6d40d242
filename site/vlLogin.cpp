/*
 * Runs the sign-in as two requests on the dialog's own network access manager: the login URL,
 * then, once the site answers with a member number, that member's album list. Replies come back
 * through slot_reply, which matches them by pointer against m_loginReply and m_albumsReply, so any
 * reply the dialog has abandoned is dropped. Only a parsed album list saves or clears the stored
 * credentials and accepts, and every way of closing aborts what is still pending.
 */
#include "site/vlLogin.h"
#include "ui_vlLogin.h"

#include "app/vlIniParser.h"
#include "app/vlProtectedPassword.h"
#include "app/vlServerSettings.h"
#include "site/vlCertificateAlarm.h"
#include "site/vlProxyPassword.h"
#include "site/vlSiteProtocol.h"
#include "site/vlSiteReply.h"
#include "widgets/vlMessageBox.h"

#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {
const QString userInfoSection = QStringLiteral("user.info");
}

vlLogin::vlLogin(QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::vlLoginClass>())
{
    m_ui->setupUi(this);

    m_ui->cbx_autoLogin->setChecked(true);
    m_autoLoginTicked = true;

    m_ui->title->setButtons(vlTitleBar::Close);
    // Over a site reached without encryption the e-mail and password cross the
    // network readable: the dialog says so wherever it opens.
    m_ui->title->setTitle(vlServerSettings::siteAddress().isSecure()
                              ? tr("Please enter your email&password")
                              : tr("Not encrypted: your password is sent readable to this site"));
    m_ui->title->setBackground(QColor(25, 164, 223));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);

    m_ui->btnLogin->setImages(QStringLiteral(":/Resources/ok.png"),
                              QStringLiteral(":/Resources/ok_hover.png"));
    m_ui->btnCancel->setImages(QStringLiteral(":/Resources/cancel.png"),
                               QStringLiteral(":/Resources/cancel_hover.png"));

    connect(m_ui->btnLogin, &vlPushButton::Clicked, this, &vlLogin::on_btnLogin_clicked);
    connect(m_ui->btnCancel, &vlPushButton::Clicked, this, &vlLogin::on_btnCancel_clicked);
    connect(m_ui->title, &vlTitleBar::Closed, this, &vlLogin::on_btnCancel_clicked);
    connect(m_ui->lbl_getPassword, &vlClickLabel::Clicked, this, &vlLogin::on_btnGetPassword_clicked);

    // Characters the site cannot take in a sign-in name or password.
    const QRegularExpression allowed(QStringLiteral("[^\\\\/:*?\"<>|\\r\\n]*"));
    // The validators refuse typing the excluded characters at all, so such a name or password
    // never reaches the URL.
    m_ui->edit_name->setValidator(new QRegularExpressionValidator(allowed, m_ui->edit_name));
    m_ui->edit_password->setValidator(new QRegularExpressionValidator(allowed, m_ui->edit_password));

    m_network = new QNetworkAccessManager(this);
    connect(m_network, &QNetworkAccessManager::finished, this, &vlLogin::slot_reply);
    (new vlCertificateAlarm(this, this))->watch(m_network);
    vlProxyPassword::watch(m_network, this);
    vlProxyPassword::forgetDeclined();

    m_ui->edit_name->setFocus();
}

vlLogin::~vlLogin()
{
    // Nothing may reach this object once its destruction has begun.
    m_network->disconnect(this);
    abandon(m_loginReply);
    abandon(m_albumsReply);
}

void vlLogin::done(int result)
{
    abandon(m_loginReply);
    abandon(m_albumsReply);
    QDialog::done(result);
}

void vlLogin::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(1, 31, width() - 2, height() - 32), QColor(235, 240, 247));
}

void vlLogin::on_cbx_autoLogin_stateChanged(int state)
{
    m_autoLoginTicked = state != Qt::Unchecked;
}

void vlLogin::on_btnLogin_clicked()
{
    const QString email = m_ui->edit_name->text();
    if (email.isEmpty()) {
        vlMessageBox::tell(this, tr("Please enter you Email!"));
        return;
    }
    // Needs an '@' after at least one character: "a@b" passes, while "@b" gives 0 and a name
    // without '@' gives -1.
    if (email.indexOf(QLatin1Char('@')) <= 0) {
        vlMessageBox::tell(this, tr("User name error!"));
        m_ui->edit_name->selectAll();
        m_ui->edit_name->setFocus();
        return;
    }
    if (m_ui->edit_password->text().isEmpty()) {
        vlMessageBox::tell(this, tr("Please enter you password!"));
        return;
    }

    setControlsEnabled(false);
    sendLogin();
    setControlsEnabled(true);
    m_ui->edit_name->setFocus();
}

void vlLogin::setControlsEnabled(bool enabled)
{
    m_ui->lbl_getPassword->setEnabled(enabled);
    m_ui->edit_name->setEnabled(enabled);
    m_ui->edit_password->setEnabled(enabled);
    m_ui->btnLogin->setEnabled(enabled);
}

void vlLogin::sendLogin()
{
    // Email and password are taken at send time; they are what email() and password() return once
    // the dialog is accepted.
    m_email = m_ui->edit_name->text();
    m_password = m_ui->edit_password->text();
    // A new sign-in replaces whatever the previous one still had under way,
    // so a late answer cannot complete it with the old member.
    abandon(m_loginReply);
    abandon(m_albumsReply);
    // The host is taken now and only becomes m_host when this sign-in succeeds, so host() names
    // the site the member was found on.
    m_pendingHost = vlSiteProtocol::siteHost();
    // The URL holds the password: it is never written anywhere.
    m_loginReply = vlSiteProtocol::get(
        m_network,
        vlSiteProtocol::loginUrl(vlSiteProtocol::baseUrlForHost(m_pendingHost), m_email, m_password));
}

void vlLogin::abandon(QNetworkReply *&reply)
{
    QNetworkReply *r = reply;
    // Cleared before abort, so a finished() the abort sends matches neither member in slot_reply
    // and is only deleted.
    reply = nullptr; // from here on its finished() is a stranger's
    if (r) {
        r->abort();
        r->deleteLater();
    }
}

void vlLogin::slot_reply(QNetworkReply *reply)
{
    // Every reply is deleted later, abandoned ones included; the member is cleared before handling
    // so a handler may start the next request.
    reply->deleteLater();
    if (reply == m_loginReply) {
        m_loginReply = nullptr;
        handleLoginReply(vlSiteReply::replyText(reply));
    } else if (reply == m_albumsReply) {
        m_albumsReply = nullptr;
        handleAlbumsReply(vlSiteReply::replyText(reply));
    }
}

void vlLogin::handleLoginReply(const QString &text)
{
    const auto value = vlSiteReply::markedValue(text);
    if (!value)
        return; // no answer the site would give: the dialog stays open
    // -1 is the site's refusal of the e-mail and password; the dialog stays open for another try.
    if (*value == -1) {
        vlMessageBox::tell(this, tr("You account or password may be error!"));
        return;
    }
    // 0 is what an answer that is not a number reads as; it names no member,
    // and neither does any other value below 1.
    if (*value <= 0)
        return;
    m_userId = *value;
    m_host = m_pendingHost;
    // The album list request is what completes the sign-in; its reply lands in handleAlbumsReply.
    m_albumsReply = vlSiteProtocol::get(
        m_network, vlSiteProtocol::albumListUrl(vlSiteProtocol::baseUrlForHost(m_host), m_userId));
}

void vlLogin::handleAlbumsReply(const QString &text)
{
    const auto albums = vlSiteReply::albumList(text);
    // An answer that is no album list leaves the dialog open and nothing saved.
    if (!albums)
        return;
    m_albums.append(*albums);
    saveCredentials();
    accept();
}

void vlLogin::saveCredentials() const
{
    vlIniParser ini(vlIniParser::systemIniPath());
    // The box as it is now decides: ticked stores the e-mail and the protected password with
    // autologin on, while unticked blanks both and turns autologin off.
    if (m_ui->cbx_autoLogin->isChecked()) {
        ini.writeString(userInfoSection, QStringLiteral("username"), m_email);
        ini.writeString(userInfoSection, QStringLiteral("password"),
                        vlProtectedPassword::protect(m_password));
        ini.writeBool(userInfoSection, QStringLiteral("autologin"), true);
    } else {
        ini.writeString(userInfoSection, QStringLiteral("username"), QString());
        ini.writeString(userInfoSection, QStringLiteral("password"), QString());
        ini.writeBool(userInfoSection, QStringLiteral("autologin"), false);
    }
}

void vlLogin::on_btnCancel_clicked()
{
    m_ui->edit_name->setEnabled(true);
    m_ui->edit_password->setEnabled(true);
    m_ui->btnLogin->setEnabled(true);
    // reject() goes through done(), which abandons pending requests.
    reject();
}

void vlLogin::on_btnGetPassword_clicked()
{
    QDesktopServices::openUrl(vlSiteProtocol::sitePageUrl(QStringLiteral("/foundPassword.jsp")));
}
