#include "viewer/vlFittedPicture.h"

#include "photos/vlImageDecoder.h"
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

void vlFittedPicture::setPath(const QString &path)
{
    m_path = path;
    m_settled = false;
    if (path.isEmpty()) {
        // Nothing to show: black at once, not the previous photo.
        m_image = QImage();
        m_imagePath.clear();
        m_imageBox = QSize();
    } else {
        requestFor(m_target->size());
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

void vlFittedPicture::paint(QPainter &painter)
{
    const QSize box = m_target->size();
    painter.fillRect(QRect(QPoint(0, 0), box), Qt::black);
    const bool current = m_imagePath == m_path && m_imageBox == box;
    if (!current)
        requestFor(box);
    if (!m_image.isNull()) {
        // The kept picture is drawn as it is; one kept for another size (the
        // window was resized) is shrunk to fit until its new decode arrives.
        const QSize fit = current ? m_image.size()
                                  : fitSize(box.width(), box.height(), m_image.width(), m_image.height());
        const QRect where((box.width() - fit.width()) / 2, (box.height() - fit.height()) / 2, fit.width(),
                          fit.height());
        if (fit == m_image.size())
            painter.drawImage(where.topLeft(), m_image);
        else
            painter.drawImage(where, m_image);
    }
    const bool settled = m_path.isEmpty() || current;
    m_settled = settled;
    if (settled)
        emit sig_settled();
}
