#include "viewer/vlFittedPicture.h"

#include "imaging/vlImageDecoder.h"
#include "viewer/vlFittedDecoder.h"

#include <QPainter>
#include <QWidget>

vlFittedPicture::vlFittedPicture(QWidget *target)
    : QObject(target)
    , m_target(target)
    , m_decoder(new vlFittedDecoder(this))
{
    connect(m_decoder, &vlFittedDecoder::sig_decoded, this, &vlFittedPicture::slot_decoded);
}

vlFittedPicture::~vlFittedPicture() = default;

QSize vlFittedPicture::deviceBox() const
{
    return (QSizeF(m_target->size()) * m_target->devicePixelRatioF()).toSize();
}

void vlFittedPicture::setPath(const QString &path)
{
    m_path = path;
    m_settled = false;
    if (path.isEmpty()) {
        // Nothing to show: black at once, not the previous photo. The record
        // of the last request goes too, so that the photo shown before is
        // decoded again when the show comes back to it.
        m_image = QImage();
        m_imagePath.clear();
        m_imageBox = QSize();
        m_requestedPath.clear();
        m_requestedBox = QSize();
    } else {
        requestFor(deviceBox());
    }
    m_target->update();
}

void vlFittedPicture::requestFor(const QSize &box)
{
    if (m_path.isEmpty() || box.isEmpty())
        return;
    if (m_requestedPath == m_path && m_requestedBox == box)
        return;
    m_requestedPath = m_path;
    m_requestedBox = box;
    m_decoder->request(m_path, box);
}

void vlFittedPicture::slot_decoded(const QString &path, const QSize &box, const QImage &image)
{
    if (path != m_path)
        return; // a photo stepped past meanwhile
    m_image = image;
    m_imagePath = path;
    m_imageBox = box;
    m_target->update();
}

QSize vlFittedPicture::shownSize(const QSize &logical, const QSize &box) const
{
    const QSize s = m_image.size();
    // Smaller than the device area in both directions: the photo's own size,
    // shown as at one pixel per logical pixel (never enlarged past the area).
    if (m_imageBox != box || (s.width() < box.width() && s.height() < box.height()))
        return fitSize(logical.width(), logical.height(), s.width(), s.height());
    // It fills the device area one way: the device's own pixels.
    return (QSizeF(s) / m_target->devicePixelRatioF()).toSize().boundedTo(logical);
}

void vlFittedPicture::paint(QPainter &painter)
{
    const QSize logical = m_target->size();
    const QSize box = deviceBox();
    painter.fillRect(QRect(QPoint(0, 0), logical), Qt::black);
    const bool current = m_imagePath == m_path && m_imageBox == box;
    if (!current)
        requestFor(box);
    if (!m_image.isNull()) {
        // The picture is decoded for the device's pixels, so a 2x screen shows
        // the photo's own detail; one kept for another size (the window was
        // resized) is shrunk to fit until its new decode arrives.
        const QSize fit = shownSize(logical, box);
        const QRect where((logical.width() - fit.width()) / 2, (logical.height() - fit.height()) / 2,
                          fit.width(), fit.height());
        const qreal dpr = painter.device()->devicePixelRatioF();
        if ((QSizeF(fit) * dpr).toSize() == m_image.size()) {
            QImage exact = m_image;
            exact.setDevicePixelRatio(dpr);
            painter.drawImage(where.topLeft(), exact);
        } else {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(where, m_image);
        }
    }
    const bool settled = m_path.isEmpty() || current;
    m_settled = settled;
    if (settled)
        emit sig_settled();
}
