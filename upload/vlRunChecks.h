#pragma once

#include <QCoreApplication>
#include <QList>
#include <QPointer>

class QWidget;
class vlFileNode;
struct AlbumInfo;

// The 500-photo rules of a run: at most 500 photos at once and at most 500 in
// an album. Says so to the user; when only the first photos fit, asks, and
// leaves the others out of the run (Idle).
class vlRunChecks
{
    Q_DECLARE_TR_FUNCTIONS(vlRunChecks)
public:
    static constexpr int MaxPhotos = 500;

    // False when the run must not start; `photos` keeps the ones that go.
    static bool fitAlbum(QList<QPointer<vlFileNode>> &photos, const AlbumInfo &album, QWidget *parent);
};
