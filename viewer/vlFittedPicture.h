#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

class QPainter;
class QWidget;
class vlFittedDecoder;

// The picture of a photo view (slideshow area, full-screen view): black, with
// the photo fitted into the widget (never enlarged) and centred. The photo is
// decoded off the GUI thread for the widget's size in device pixels, so a
// screen of device pixel ratio 2 shows the photo's own detail while the sizes
// on screen stay those of a 1x screen; the last picture is kept for its path
// and size, so a repaint costs a copy, not a decode. Until a new picture
// arrives the previous one stays on screen; a file that cannot be read shows
// black.
class vlFittedPicture : public QObject
{
    Q_OBJECT
public:
    explicit vlFittedPicture(QWidget *target);
    ~vlFittedPicture() override;

    // The file shown; empty shows black. Asks for its decode at once.
    void setPath(const QString &path);
    QString path() const { return m_path; }

    // Paints the target's whole area; asks for a decode when the kept picture
    // is not the one for the current path and size.
    void paint(QPainter &painter);

    // The last paint showed the final picture of the current path at the
    // target's current size (black counts when there is nothing to show).
    bool isSettled() const { return m_settled; }

signals:
    // A paint showed the final picture of the current path (see isSettled).
    void sig_settled();

private:
    // The widget's area in device pixels: what is decoded for.
    QSize deviceBox() const;
    // The logical size the kept picture is shown at.
    QSize shownSize(const QSize &logical, const QSize &box) const;
    void requestFor(const QSize &box);
    void slot_decoded(const QString &path, const QSize &box, const QImage &image);

    QWidget *m_target;
    vlFittedDecoder *m_decoder;
    QString m_path;
    QString m_requestedPath;
    QSize m_requestedBox;
    QImage m_image; // the kept picture, for m_imagePath at m_imageBox (device pixels)
    QString m_imagePath;
    QSize m_imageBox;
    bool m_settled = false;
};
