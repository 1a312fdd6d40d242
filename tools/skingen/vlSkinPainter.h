#pragma once

#include <QDir>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QPainter;
class QRectF;
class vlSkinWords;

// Draws the skin pictures from the description file resources/skin/skin.json:
// named styles (button shapes, colours, fonts) plus per-picture words, icons
// (monochrome SVG shapes tinted by the style) and explicit layers. Every
// picture is drawn at its size and at twice its size (the "@2x" file Qt picks
// on a screen of device pixel ratio 2), and every picture with words once
// more per shipped language, in a folder named for the language.
class vlSkinPainter
{
public:
    // skinFile: the description; its folder holds the SVG files it names.
    explicit vlSkinPainter(const QString &skinFile);
    ~vlSkinPainter();

    bool load();
    QString errorString() const { return m_error; }

    // A shipped language: "zh" and its compiled translation. Before load().
    void addLanguage(const QString &code, const QString &qmFile);

    // One entry per picture to draw, hover twins included, in description
    // order: the English pictures, then each language's pictures with words.
    struct Output
    {
        QString fileName; // as skin.json names it
        QJsonObject picture; // the picture with its hover overrides applied
        QJsonObject style; // the resolved style (hover merged in for twins)
        bool hover = false;
        QString sheetBackground;
        QString language; // empty: English

        // The file it is written to at `scale` (1 or 2): "zh/ok@2x.png".
        QString path(int scale) const;
    };
    QList<Output> outputs() const { return m_outputs; }

    // Renders one output at `scale` times its size (device pixel ratio set to
    // the scale); a null image and errorString() on failure.
    QImage render(const Output &out, int scale = 1);

private:
    bool drawLayer(QPainter &p, const QJsonObject &layer, const QSize &size);
    bool drawStyledButton(QPainter &p, const Output &out, const QSize &size);
    bool drawShape(QPainter &p, const QJsonObject &shape, const QRectF &area);
    bool drawText(QPainter &p, const QJsonObject &textStyle, const QString &text, const QRectF &box,
                  qreal *usedWidth = nullptr, bool measureOnly = false);
    bool localize(QJsonObject &textStyle, QString &text);
    QImage renderSvg(const QString &file, const QSize &pixelSize, QSize *nativeSize = nullptr);
    QImage tinted(const QImage &mask, const QColor &color) const;
    bool fail(const QString &message);

    QString m_file;
    QDir m_dir;
    QString m_error;
    QJsonObject m_styles;
    QJsonObject m_untranslated;
    QList<Output> m_outputs;
    QList<QPair<QString, QString>> m_languageFiles; // code, compiled translation
    std::vector<std::unique_ptr<vlSkinWords>> m_languages;
    // While rendering: the scale and the language of the picture.
    int m_scale = 1;
    const vlSkinWords *m_words = nullptr;
    QStringList m_drawnWords;
};
