#pragma once

#include "site/AlbumInfo.h"

#include <QDialog>
#include <QString>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
namespace Ui {
class vlNewAlbumsClass;
}

// The modal dialog that creates an album of the signed-in member on the site:
// name, description, category and public or private. It asks the site for the
// categories when it opens; when the site answers the creation with the new
// album's id it closes as accepted and album() holds the new album.
class vlNewAlbums : public QDialog
{
    Q_OBJECT
public:
    // baseUrl: the site's client interface ("http://host/uploadClient/").
    vlNewAlbums(const QString &baseUrl, qint32 userId, QWidget *parent = nullptr);
    ~vlNewAlbums() override;

    // Results of an accepted run.
    QString albumName() const { return m_albumName; }
    qint32 albumId() const { return m_albumId; }
    QString dateStr() const { return m_dateStr; }
    // The new album with a count of 0.
    AlbumInfo album() const;

    // Every way of closing abandons the requests still under way.
    void done(int result) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void slot_reply(QNetworkReply *reply);

private:
    std::unique_ptr<Ui::vlNewAlbumsClass> m_ui;
    // Wired to the picture buttons' Clicked(), never to the keyboard-driven clicked().
    void on_btnOK_clicked();
    void on_btnCancel_clicked();

    void handleCategories(const QString &text);
    void handleCreated(const QString &text);
    void abandon(QNetworkReply *&reply);
    QString m_albumName;
    QString m_note;
    qint32 m_userId;
    qint32 m_albumId = -1;
    QString m_baseUrl;
    QString m_dateStr;
    QNetworkAccessManager *m_network = nullptr;
    QNetworkReply *m_createReply = nullptr;
    QNetworkReply *m_categoryReply = nullptr;
};
