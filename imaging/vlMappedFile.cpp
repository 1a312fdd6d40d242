#include "imaging/vlMappedFile.h"

vlMappedFile::vlMappedFile(const QString &path)
    : m_file(path)
{
    if (!m_file.open(QIODevice::ReadOnly) || m_file.isSequential())
        return;
    const qint64 size = m_file.size();
    const uchar *mapped = size > 0 ? m_file.map(0, size) : nullptr;
    if (mapped)
        m_bytes = QByteArrayView(mapped, qsizetype(size));
}
