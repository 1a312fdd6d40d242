/*
 * Passes reads to the inner device until the cancel flag is set, from then on answering every read
 * with -1.
 */
#include "imaging/vlCancellableDevice.h"

#include "imaging/vlCancelFlag.h"

vlCancellableDevice::vlCancellableDevice(QIODevice *inner, const std::atomic_bool *cancel)
    : m_inner(inner)
    , m_cancel(cancel)
{
}

qint64 vlCancellableDevice::readData(char *data, qint64 maxSize)
{
    if (isCancelled(m_cancel))
        return -1;
    return m_inner->read(data, maxSize);
}
