/*
 * Loads one shipped language's skin words: load() checks the language's description entry, loads
 * the compiled translation into an owned QTranslator, and reads the font substitutions, smallest
 * pixel size and weight from that entry. translate() and family() then answer lookups from that
 * state, and before a successful load() translate() returns an empty string. wordsOf() is static
 * and stands apart, picking from a picture the texts that need translating.
 */
#include "vlSkinWords.h"

#include <QFileInfo>
#include <QJsonArray>

vlSkinWords::vlSkinWords(const QString &code, const QString &qmFile, const QJsonObject &entry)
    : m_code(code)
    , m_qmFile(qmFile)
    , m_entry(entry)
{
}

bool vlSkinWords::load()
{
    // An empty entry fails before any translator is made, so translate() keeps returning an empty
    // string.
    if (m_entry.isEmpty()) {
        m_error = QStringLiteral("skin.json has no entry for the language \"%1\" under \"languages\"")
                      .arg(m_code);
        return false;
    }
    m_translator = std::make_unique<QTranslator>();
    if (!QFileInfo::exists(m_qmFile) || !m_translator->load(m_qmFile)) {
        m_error = QStringLiteral("cannot read the translation %1").arg(m_qmFile);
        return false;
    }
    // Each key is a family the styles name; a value that is not a string is stored as empty, which
    // family() returns just as it does for a missing key.
    const QJsonObject fonts = m_entry.value(QStringLiteral("fonts")).toObject();
    for (auto it = fonts.begin(); it != fonts.end(); ++it)
        m_families.insert(it.key(), it.value().toString());
    // A missing or non-integer value gives 0.
    m_smallest = m_entry.value(QStringLiteral("smallestPixelSize")).toInt(0);
    m_weight = m_entry.value(QStringLiteral("weight")).toString();
    return true;
}

QString vlSkinWords::translate(const QString &word) const
{
    // The word is looked up by its UTF-8 bytes in the Context; a word with no translation comes
    // back empty, not as the English word.
    return m_translator ? m_translator->translate(Context, word.toUtf8().constData()) : QString();
}

QString vlSkinWords::family(const QString &family) const
{
    return m_families.value(family);
}

QStringList vlSkinWords::wordsOf(const QJsonObject &picture, const QJsonObject &untranslated)
{
    QStringList texts;
    if (picture.contains(QStringLiteral("text")))
        texts << picture.value(QStringLiteral("text")).toString();
    const QJsonArray layers = picture.value(QStringLiteral("layers")).toArray();
    for (const QJsonValue &layer : layers) {
        const QJsonObject l = layer.toObject();
        if (l.value(QStringLiteral("type")).toString() == QStringLiteral("text"))
            texts << l.value(QStringLiteral("text")).toString();
    }
    QStringList words;
    // Empty texts, such as a text layer without "text", are dropped; duplicates are kept.
    for (const QString &t : std::as_const(texts))
        if (!t.isEmpty() && !untranslated.contains(t))
            words << t;
    return words;
}
