#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class vlAlbumCheck;
class vlFileList;
class vlRunRecorder;
class vlUploadJob;

// Registrations of a run whose answer never came (no answer in time, a
// broken connection): the site may have taken them. They wait until no
// registration into their album is on its way, then the album's recount
// decides (vlAlbumCheck): taken, registered again (once more at most in a
// run), or kept aside as failed when the count cannot tell. None of them is
// registered again on a guess.
class vlUnknownRegistrations : public QObject
{
    Q_OBJECT
public:
    vlUnknownRegistrations(vlAlbumCheck *check, vlRunRecorder *recorder, vlFileList *list,
                           QObject *parent = nullptr);

    // Why a photo decided by the album's count alone is named in error.txt.
    static QString byCountAlone();

    // A tick found this job waiting for its decision.
    void add(vlUploadJob *job);
    // Asks for the albums whose registrations have all come back or stalled.
    void checkWaiting();
    // A recount of the album is awaited: no registration into it may leave,
    // or the count could not tell it from those in question.
    bool holdsAlbum(const QString &albumId) const;

signals:
    // Jobs moved on.
    void sig_decided();

private:
    void onDecided(const QString &albumId, int verdict);

    vlAlbumCheck *m_check;
    vlRunRecorder *m_recorder;
    vlFileList *m_list;
    QHash<QString, QList<vlUploadJob *>> m_waiting;
    // The jobs each album's recount was asked for: its verdict is theirs only.
    QHash<QString, QList<QPointer<vlUploadJob>>> m_asked;
};
