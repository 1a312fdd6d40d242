/*
 * Paints each photo row straight from its vlFileNode and turns presses and Space into check-box
 * toggles. paint draws icon or list rows by the list's mode, and both paths end in paintName. The
 * icon path keeps scaled thumbnails in QPixmapCache, keyed by image and device-pixel size.
 * editorEvent reports presses, double clicks, releases and moves as handled. toggle flips the
 * check state and emits sig_checkItem with the file size.
 */
#include "photos/vlPickItemDelegate.h"

#include "imaging/vlImageDecoder.h"
#include "photos/vlFileList.h"
#include "photos/vlFileNode.h"
#include "widgets/vlSkinPicture.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>

namespace {

constexpr int kNameHeight = 16; // the name field of the icon modes
constexpr int kMaxNameLength = 50;

} // namespace

vlPickItemDelegate::vlPickItemDelegate(vlFileList *list)
    : QStyledItemDelegate(list)
    , m_list(list)
{
}

// Every item has the same size, fixed by the list's mode, whatever the index.
QSize vlPickItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return vlItemSize(m_list->mode());
}

QString vlPickItemDelegate::shownName(const QString &name, const QFontMetrics &metrics, int width)
{
    // A negative width is clamped to zero before eliding.
    QString shown = metrics.elidedText(name, Qt::ElideMiddle, std::max(width, 0));
    // Eliding by pixels can still leave a long string in a wide field. The raw name is then cut to
    // 49 characters around an ellipsis: 24 from the start and 25 from the end, 50 in all.
    if (shown.size() > kMaxNameLength) {
        const int keep = kMaxNameLength - 1;
        shown = name.left(keep / 2) + QChar(0x2026) + name.right(keep - keep / 2);
    }
    return shown;
}

void vlPickItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    vlFileNode *node = m_list->node(index.row());
    // Rows without a node paint nothing.
    if (!node)
        return;
    // Saved and restored around both paths, since they change the pen, brush, font and render
    // hints.
    painter->save();
    if (vlIsIconMode(m_list->mode())) {
        paintIcon(painter, option, node);
    } else {
        // Colours alternate by row parity. The name field sits at the row's top left, at most 200
        // by 30 pixels.
        painter->fillRect(option.rect, index.row() % 2 ? QColor(200, 221, 239) : QColor(197, 212, 223));
        const QRect field(option.rect.topLeft(), QSize(std::min(200, option.rect.width()), 30));
        paintName(painter, option, field, node);
        if (option.state & QStyle::State_Selected) {
            painter->setPen(QPen(Qt::blue, 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
    }
    painter->restore();
}

void vlPickItemDelegate::paintIcon(QPainter *painter, const QStyleOptionViewItem &option,
                                   vlFileNode *node) const
{
    const QSize box = vlItemSize(m_list->mode());
    const int side = box.width(); // the picture's square; the name goes below it
    const QPoint at = option.rect.topLeft();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage thumb = node->thumbnail();
    if (!thumb.isNull()) {
        // The thumbnail fits a square 6 pixels smaller, centred across and resting on the square's
        // bottom edge. With side 120 and a fitted 114x76, it lands at x+3, y+44.
        const QSize t = fitSize(side - 6, side - 6, thumb.width(), thumb.height());
        drawThumbnail(
            painter, thumb,
            QRect(at.x() + (side - t.width()) / 2, at.y() + side - t.height(), t.width(), t.height()));
        const bool checked = node->checkState() == Qt::Checked;
        const bool hovered = option.state & QStyle::State_MouseOver;
        // The tick shows only over photos that have a thumbnail: the checked picture when ticked,
        // the hovering one otherwise.
        if (checked || hovered) {
            const QPixmap tick = vlSkinPicture::pixmap(checked ? QStringLiteral(":/Resources/selected.png")
                                                               : QStringLiteral(":/Resources/selecting.png"),
                                                       painter->device()->devicePixelRatioF());
            if (!tick.isNull()) {
                // Sized in logical pixels, so a high-DPI tick picture is not drawn larger than its
                // place.
                const QSize own = tick.deviceIndependentSize().toSize();
                const QSize s = fitSize(side - 6, side - 6, own.width(), own.height());
                painter->drawPixmap(QRect(at.x() + (side - s.width()) / 2, at.y() + (side - s.height()) / 2,
                                          s.width(), s.height()),
                                    tick);
            }
        }
    }
    // As the item widgets lay it out: margins of 3, the name at the bottom.
    paintName(painter, option,
              QRect(at.x() + 3, at.y() + box.height() - 3 - kNameHeight, box.width() - 6, kNameHeight), node);
}

void vlPickItemDelegate::paintName(QPainter *painter, const QStyleOptionViewItem &option, const QRect &field,
                                   vlFileNode *node) const
{
    // A disabled, frameless line edit's look: its base and its greyed text,
    // two pixels in from the left. Drawn as plain text, never markup.
    const QPalette &palette = option.palette;
    painter->fillRect(field, palette.brush(QPalette::Disabled, QPalette::Base));
    painter->setPen(palette.color(QPalette::Disabled, QPalette::Text));
    painter->setFont(option.font);
    const QRect text = field.adjusted(2, 0, -2, 0);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      shownName(node->photoName(), option.fontMetrics, text.width()));
}

void vlPickItemDelegate::drawThumbnail(QPainter *painter, const QImage &thumbnail, const QRect &place) const
{
    // Resampled once to the pixels its place covers and kept in Qt's pixmap
    // cache (bounded), so a repaint only copies it.
    const qreal ratio = painter->device()->devicePixelRatioF();
    // A 100x75 place at ratio 1.5 needs 150x113 device pixels, since toSize rounds. That size is
    // part of the key, so each ratio gets its own cached copy.
    const QSize pixels = (QSizeF(place.size()) * ratio).toSize();
    // A QImage's cacheKey changes when its data changes, so an updated thumbnail misses the old
    // entry.
    const QString key = QStringLiteral("vlPickItemDelegate:%1:%2x%3")
                            .arg(thumbnail.cacheKey())
                            .arg(pixels.width())
                            .arg(pixels.height());
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        // An exact size is used as it is. Otherwise the image is premultiplied first, so smooth
        // scaling blends transparent edges without dark fringes.
        picture
            = QPixmap::fromImage(thumbnail.size() == pixels
                                     ? thumbnail
                                     : thumbnail.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                           .scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        // Marking the ratio makes drawPixmap draw the device-pixel picture at the place's logical
        // size.
        picture.setDevicePixelRatio(ratio);
        QPixmapCache::insert(key, picture);
    }
    painter->drawPixmap(place.topLeft(), picture);
}

void vlPickItemDelegate::toggle(vlFileNode *node)
{
    // Items without the checkable flag ignore presses and Space.
    if (!(node->flags() & Qt::ItemIsUserCheckable))
        return;
    // Partially checked counts as not checked, so a toggle ticks it.
    const bool checked = node->checkState() != Qt::Checked;
    node->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    // Sends the file size with the new state, so a listener can add it to or take it from a
    // running total.
    emit sig_checkItem(checked, node->fileSize());
}

bool vlPickItemDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &,
                                     const QModelIndex &index)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        vlFileNode *node = m_list->node(index.row());
        if (!node)
            return false;
        // Both kinds of press make the row current and the only selection before any toggle.
        m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        // A double click selects; picking stays a plain click.
        if (event->type() == QEvent::MouseButtonPress)
            toggle(node);
        return true;
    }
    case QEvent::KeyPress: {
        // Space ticks the current photo, as a click does.
        const int key = static_cast<QKeyEvent *>(event)->key();
        vlFileNode *node = m_list->node(index.row());
        if (!node || (key != Qt::Key_Space && key != Qt::Key_Select))
            return false;
        toggle(node);
        return true;
    }
    // Reported handled as well, like the presses above.
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        return true;
    default:
        // Other events, key releases among them, are reported unhandled.
        return false;
    }
}
