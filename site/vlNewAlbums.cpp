/*
 * Creates one album on the site. The constructor requests the category list at once, and OK sends
 * a creation URL built from the name, note, public choice, member and category. Both replies
 * arrive through slot_reply and are matched by pointer to their member, which is cleared first, so
 * abandoned replies are only deleted. A created answer stores the new id and date string for
 * album() and accepts, while a refusal or network error shows in the status label and allows
 * another try.
 */
#include "site/vlNewAlbums.h"
#include "ui_vlNewAlbums.h"

#include "site/vlCertificateAlarm.h"
#include "site/vlProxyPassword.h"
#include "site/vlSiteProtocol.h"
#include "site/vlSiteReply.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

vlNewAlbums::vlNewAlbums(const QString &baseUrl, qint32 userId, QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::vlNewAlbumsClass>())
    , m_userId(userId)
    , m_baseUrl(baseUrl)
{
    m_ui->setupUi(this);

    m_ui->title->setButtons(vlTitleBar::Close);
    m_ui->title->setTitle(tr("Create New Albums"));
    m_ui->title->setBackground(QColor(25, 164, 223));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);

    m_ui->btnOK->setImages(QStringLiteral(":/Resources/ok.png"), QStringLiteral(":/Resources/ok_hover.png"));
    m_ui->btnCancel->setImages(QStringLiteral(":/Resources/cancel.png"),
                               QStringLiteral(":/Resources/cancel_hover.png"));

    connect(m_ui->title, &vlTitleBar::Closed, this, &vlNewAlbums::on_btnCancel_clicked);
    connect(m_ui->btnOK, &vlPushButton::Clicked, this, &vlNewAlbums::on_btnOK_clicked);
    connect(m_ui->btnCancel, &vlPushButton::Clicked, this, &vlNewAlbums::on_btnCancel_clicked);

    // Characters the site cannot take in an album name, the full stop included.
    const QRegularExpression allowed(QStringLiteral("[^\\\\/:*?\"<>|\\r\\n.]*"));
    m_ui->edit_name->setValidator(new QRegularExpressionValidator(allowed, m_ui->edit_name));
    m_ui->edit_name->setMaxLength(50);

    m_network = new QNetworkAccessManager(this);
    connect(m_network, &QNetworkAccessManager::finished, this, &vlNewAlbums::slot_reply);
    (new vlCertificateAlarm(this, this))->watch(m_network);
    vlProxyPassword::watch(m_network, this);
    m_categoryReply = vlSiteProtocol::get(m_network, vlSiteProtocol::albumTagUrl(m_baseUrl));

    m_ui->edit_name->setFocus();
    m_ui->cbxCag->setStyleSheet(QStringLiteral("QComboBox { font: bold; font-size: 14px }"));
    m_ui->radioButton->setStyleSheet(QStringLiteral("QRadioButton { background-color:#EBF0F7;}"));
    m_ui->radioButton_2->setStyleSheet(QStringLiteral("QRadioButton { background-color:#EBF0F7;}"));
}

vlNewAlbums::~vlNewAlbums()
{
    // Disconnected before the aborts so their finished() cannot reach slot_reply during
    // destruction.
    m_network->disconnect(this);
    abandon(m_categoryReply);
    abandon(m_createReply);
}

AlbumInfo vlNewAlbums::album() const
{
    AlbumInfo album;
    album.name = m_albumName;
    album.id = m_albumId;
    // A newly created album holds no photos yet.
    album.count = 0;
    album.dateStr = m_dateStr;
    return album;
}

void vlNewAlbums::done(int result)
{
    abandon(m_categoryReply);
    abandon(m_createReply);
    QDialog::done(result);
}

void vlNewAlbums::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(1, 31, width() - 2, height() - 32), QColor(235, 240, 247));
}

void vlNewAlbums::abandon(QNetworkReply *&reply)
{
    QNetworkReply *r = reply;
    reply = nullptr; // from here on its finished() is a stranger's
    if (r) {
        r->abort();
        r->deleteLater();
    }
}

void vlNewAlbums::on_btnOK_clicked()
{
    // One creation at a time: a second one would be refused as a duplicate
    // while the first may already have made the album.
    if (m_createReply)
        return;
    if (m_ui->edit_name->text().isEmpty()) {
        m_ui->edit_name->setFocus();
        return;
    }
    m_albumName = m_ui->edit_name->text();
    m_note = m_ui->edit_desc->toPlainText();
    // Category numbers start at 1, so the first entry gives 1. While the list has not arrived the
    // box is empty, its index is -1 and 0 is sent.
    const int tagType = m_ui->cbxCag->currentIndex() + 1;
    const bool isPublic = m_ui->radioButton->isChecked();

    const QUrl url
        = vlSiteProtocol::createAlbumUrl(m_baseUrl, m_albumName, m_note, isPublic, m_userId, tagType);
    m_ui->lblStatus->clear();
    // Disabled until the answer, with m_createReply as the guard behind it.
    m_ui->btnOK->setEnabled(false);
    m_createReply = vlSiteProtocol::get(m_network, url);
    qDebug().noquote() << url.toString(QUrl::FullyEncoded);
}

void vlNewAlbums::on_btnCancel_clicked()
{
    reject();
}

void vlNewAlbums::slot_reply(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply == m_categoryReply) {
        m_categoryReply = nullptr;
        handleCategories(vlSiteReply::replyText(reply));
    } else if (reply == m_createReply) {
        m_createReply = nullptr;
        // Enabled again before the outcome is handled, so after a refusal or network error the
        // user can try again; on success the dialog closes anyway.
        m_ui->btnOK->setEnabled(true);
        handleCreated(vlSiteReply::replyText(reply));
    }
}

void vlNewAlbums::handleCategories(const QString &text)
{
    qDebug().noquote() << text;
    // Names are appended in the site's order, which fixes each one's index in the box and so the
    // tag number sent.
    m_ui->cbxCag->addItems(vlSiteReply::categories(text));
}

void vlNewAlbums::handleCreated(const QString &text)
{
    const auto created = vlSiteReply::createdAlbum(text);
    switch (created.outcome) {
    case vlSiteReply::CreatedAlbum::NetworkError:
        m_ui->lblStatus->setText(tr("Network error!"));
        break;
    case vlSiteReply::CreatedAlbum::Refused:
        m_ui->lblStatus->setText(tr("Create Albums failed!"));
        break;
    case vlSiteReply::CreatedAlbum::Created:
        m_albumId = created.id;
        m_dateStr = created.dateStr;
        // Accepted only here, after album() has its id and date string.
        accept();
        break;
    }
}
