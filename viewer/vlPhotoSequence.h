#pragma once

#include <QList>
#include <QPointer>
#include <QString>

class QWidget;
class vlFileNode;

// The photos a viewer steps through, in list order, and the one on screen.
// Photos are held by guarded pointers: one removed from its list meanwhile,
// or whose file has gone, has no path and no name (the viewer shows black)
// and keeps its place in the round.
class vlPhotoSequence
{
public:
    vlPhotoSequence() = default;
    // `index`: the photo on screen; -1 before the first.
    explicit vlPhotoSequence(const QList<QPointer<vlFileNode>> &nodes, int index = -1);

    // The photos of the list that shows `widget` (a photo's item widget, or a
    // widget inside the list), positioned at the one whose file is `path`;
    // just that path's photo when `widget` is in no photo list.
    static vlPhotoSequence aroundListOf(const QWidget *widget, const QString &path);

    int count() const { return int(m_nodes.size()); }
    int index() const { return m_index; }
    const QList<QPointer<vlFileNode>> &nodes() const { return m_nodes; }

    // Moves by `delta` photos, round the ends; from before the first, +1 is
    // the first photo and -1 the last. Nothing for an empty sequence.
    void step(int delta);
    // Moves to a position (kept inside the sequence).
    void moveTo(int index);

    // The photo on screen while it is listed and its file is there: its
    // absolute path and its name as the list shows it; empty otherwise.
    QString path() const;
    QString name() const;

private:
    QList<QPointer<vlFileNode>> m_nodes;
    int m_index = -1;
};
