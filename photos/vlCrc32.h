#pragma once

#include <QByteArrayView>

// The CRC-32 of PNG chunks (ISO 3309, reflected, as zlib computes it).
quint32 vlCrc32(QByteArrayView bytes);
