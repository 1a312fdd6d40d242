#pragma once

#include <QStyledItemDelegate>

class vlFileList;
class vlFileNode;

// Draws and drives the photos of a list that has no item widgets (the
// selection dialog's list, which may hold a folder of thousands): the
// thumbnail resting on the bottom of its square, the tick, the name below,
// and in list mode the row colours. A press toggles the photo's check box and
// reports it, as Space on the current photo does; a double click only selects. The name's tool tip is the
// item's.
class vlPickItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit vlPickItemDelegate(vlFileList *list);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // The name as its field shows it: elided in the middle to `width`
    // pixels, and to at most 50 characters.
    static QString shownName(const QString &name, const QFontMetrics &metrics, int width);

signals:
    // The check box of a photo changed by a press: its new state and file size.
    void sig_checkItem(bool checked, qint64 fileSize);

private:
    void toggle(vlFileNode *node);
    void paintIcon(QPainter *painter, const QStyleOptionViewItem &option, vlFileNode *node) const;
    void paintName(QPainter *painter, const QStyleOptionViewItem &option, const QRect &field,
                   vlFileNode *node) const;
    void drawThumbnail(QPainter *painter, const QImage &thumbnail, const QRect &place) const;

    vlFileList *m_list;
};
