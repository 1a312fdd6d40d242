#include "imaging/vlMappedFile.h"

vlMappedFile::vlMappedFile(const QString &path)
    : m_file(path)
{
    if (!m_file.open(QIODevice::ReadOnly) || m_file.isSequential())
        return;
    const qint64 size = m_file.size();
    const uchar *mapped = size > 0 ? m_file.map(0, size) : nullptr;
    if (mapped) {
        m_bytes = QByteArrayView(mapped, qsizetype(size));
    } else if (size > 0 && size <= kMaxUnmappedBytes) {
        // A file system that cannot map files: read into memory, within bounds.
        m_copy = m_file.read(size);
        if (m_copy.size() == size)
            m_bytes = m_copy;
    }
}
