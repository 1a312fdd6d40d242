#pragma once

#include <QDir>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QString>
#include <QStringList>

class QPainter;
class QRectF;

// Draws the skin pictures from the description file resources/skin/skin.json:
// named styles (button shapes, colours, fonts) plus per-picture words, icons
// (monochrome SVG shapes tinted by the style) and explicit layers.
class vlSkinPainter
{
public:
    // skinFile: the description; its folder holds the SVG files it names.
    explicit vlSkinPainter(const QString &skinFile);

    bool load();
    QString errorString() const { return m_error; }

    // One entry per output file, hover twins included, in description order.
    struct Output
    {
        QString fileName;
        QJsonObject picture; // the picture with its hover overrides applied
        QJsonObject style; // the resolved style (hover merged in for twins)
        bool hover = false;
        QString sheetBackground;
    };
    QList<Output> outputs() const { return m_outputs; }

    // Renders one output; a null image and errorString() on failure.
    QImage render(const Output &out);

private:
    bool drawLayer(QPainter &p, const QJsonObject &layer, const QSize &size);
    bool drawStyledButton(QPainter &p, const Output &out, const QSize &size);
    bool drawShape(QPainter &p, const QJsonObject &shape, const QRectF &area);
    bool drawText(QPainter &p, const QJsonObject &textStyle, const QString &text, const QRectF &box,
                  qreal *usedWidth = nullptr, bool measureOnly = false);
    QImage renderSvg(const QString &file, const QSize &pixelSize, QSize *nativeSize = nullptr);
    QImage tinted(const QImage &mask, const QColor &color) const;
    bool fail(const QString &message);

    QString m_file;
    QDir m_dir;
    QString m_error;
    QJsonObject m_styles;
    QList<Output> m_outputs;
};
