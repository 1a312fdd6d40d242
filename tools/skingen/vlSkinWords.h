#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTranslator>

#include <memory>

// The words of the skin in one shipped language. They come from the program's
// own compiled translation (the context "vlSkin", which scripts/update-translations
// fills from skin.json), so a translator changes one file; how they are drawn
// comes from the language's entry in skin.json: the font standing in for each
// family the styles name, and the smallest pixel size its script reads at.
class vlSkinWords
{
public:
    // The translation context of the skin's words.
    static constexpr const char *Context = "vlSkin";

    // code: "zh"; qmFile: the compiled translation; entry: skin.json's
    // "languages"."zh" object.
    vlSkinWords(const QString &code, const QString &qmFile, const QJsonObject &entry);

    bool load();
    QString errorString() const { return m_error; }
    QString code() const { return m_code; }

    // The word in this language; empty when the translation has none.
    QString translate(const QString &word) const;
    // The family that draws this language in place of `family`; empty when
    // the language's entry names none.
    QString family(const QString &family) const;
    int smallestPixelSize() const { return m_smallest; }
    // The weight every word is drawn at ("normal"), or empty to keep the style's.
    QString weight() const { return m_weight; }

    // The words a picture of skin.json carries (its own word and those of its
    // text layers) that are to be translated: everything but the texts the
    // description lists under "untranslated" (names, signs).
    static QStringList wordsOf(const QJsonObject &picture, const QJsonObject &untranslated);

private:
    QString m_code;
    QString m_qmFile;
    QJsonObject m_entry;
    QString m_error;
    std::unique_ptr<QTranslator> m_translator;
    QHash<QString, QString> m_families;
    int m_smallest = 0;
    QString m_weight;
};
