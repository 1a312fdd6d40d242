/*
 * Builds the fetch list from a listing in one pass. Each plain-file entry is decoded, checked by
 * vlUpdateName::refusal, de-duplicated by its decoded name and required to have a size, and every
 * skip is recorded as a note. Sizes are summed with overflow detection. After the loop the total
 * is checked against maxBytes and then, when it is known, against the free space.
 */
#include "update/vlUpdatePlan.h"

#include "update/vlUpdateName.h"

#include <QSet>

#include <limits>

vlUpdatePlan::vlUpdatePlan(const QList<vlFtpEntry> &entries, qint64 maxBytes, qint64 freeBytes)
{
    QSet<QString> seen;
    bool overflow = false;
    for (const vlFtpEntry &e : entries) {
        if (!e.isFile)
            continue;
        const QString name = vlUpdateName::decode(e.name);
        const QString why = vlUpdateName::refusal(e.name, name);
        if (!why.isEmpty()) {
            // The raw bytes are shown percent-encoded, since a refused name may be undecodable or
            // hold control characters.
            m_notes << QStringLiteral("skipped listed name %1: %2")
                           .arg(QString::fromLatin1(e.name.toPercentEncoding()), why);
            continue;
        }
        // Duplicates are found by decoded name, so when two raw spellings decode alike only the
        // first is kept.
        if (seen.contains(name)) {
            m_notes << QStringLiteral("skipped listed name %1: listed twice").arg(name);
            continue;
        }
        if (e.size < 0) {
            m_notes << QStringLiteral("skipped listed name %1: no size").arg(name);
            continue;
        }
        seen.insert(name);
        m_files.append({e.name, name, e.size});
        // Past the largest qint64 the listing is refused anyway; the sum stays there.
        if (overflow || qAddOverflow(m_total, e.size, &m_total)) {
            overflow = true;
            m_total = std::numeric_limits<qint64>::max();
        }
    }
    if (overflow || m_total > maxBytes)
        m_refusal
            = QStringLiteral("the listed files take %1 bytes, more than the %2 allowed (updateMaxBytes)")
                  .arg(overflow ? QStringLiteral("over %1").arg(m_total) : QString::number(m_total))
                  .arg(maxBytes);
    else if (freeBytes >= 0 && m_total > freeBytes)
        m_refusal
            = QStringLiteral("the listed files take %1 bytes, more than the %2 free in the target folder")
                  .arg(m_total)
                  .arg(freeBytes);
}
