#include "viewer/vlFittedDecoder.h"

#include "imaging/vlImageDecoder.h"

vlFittedDecoder::vlFittedDecoder(QObject *parent)
    : QObject(parent)
{
    m_thread = std::thread([this] { run(); });
}

vlFittedDecoder::~vlFittedDecoder()
{
    {
        std::lock_guard guard(m_lock);
        m_stop = true;
        m_cancel = true;
    }
    m_wake.notify_one();
    m_thread.join();
    // Results posted but not yet delivered go with this object.
}

void vlFittedDecoder::request(const QString &path, const QSize &box)
{
    {
        std::lock_guard guard(m_lock);
        m_path = path;
        m_box = box;
        m_pending = true;
        // The decode running now is for an older request: nobody waits for it.
        m_cancel = true;
    }
    m_wake.notify_one();
}

void vlFittedDecoder::run()
{
    for (;;) {
        QString path;
        QSize box;
        {
            std::unique_lock guard(m_lock);
            m_wake.wait(guard, [this] { return m_stop || m_pending; });
            if (m_stop)
                return;
            path = m_path;
            box = m_box;
            m_pending = false;
            m_cancel = false;
            m_decoding = true;
        }
        QImage image = decodeImageForView(path, box.width(), box.height(), &m_cancel);
        bool abandoned = false;
        {
            std::lock_guard guard(m_lock);
            abandoned = m_cancel.load();
            m_decoding = false;
        }
        if (abandoned) {
            ++m_abandoned;
            continue;
        }
        // Photos are opaque; as RGB32 they are painted without blending.
        if (!image.isNull())
            image.reinterpretAsFormat(QImage::Format_RGB32);
        QMetaObject::invokeMethod(
            this, [this, path, box, image] { emit sig_decoded(path, box, image); }, Qt::QueuedConnection);
    }
}
