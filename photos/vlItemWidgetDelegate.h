#pragma once

#include <QStyledItemDelegate>

// For a list whose items are drawn and driven by their item widgets: the
// view itself paints nothing for an item (no text for the "marked" value, no
// check box, no selection) and toggles nothing (the widget reports every
// check box change).
class vlItemWidgetDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *, const QStyleOptionViewItem &, const QModelIndex &) const override { }
    bool editorEvent(QEvent *, QAbstractItemModel *, const QStyleOptionViewItem &,
                     const QModelIndex &) override
    {
        return false;
    }
    // The item widget covers its whole item; nothing needs measuring.
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &) const override
    {
        editor->setGeometry(option.rect);
    }
};
