#pragma once

#include "photos/vlViewMode.h"

#include <QFileInfo>
#include <QImage>
#include <QListWidgetItem>
#include <QMutex>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>

class vlFileNodeUI;
class vlImageThreads;
class vlPhotoJob;

// One photo of a photo list: the file, its decoded pictures, pixel size and
// camera texts, and where it stands in an upload. It is at the same time the
// list's item; its face is the item widget vlFileNodeUI, which it owns.
//
// Threads: everything runs on the GUI thread except loadThumbnail() and
// loadBigImage() (loader thread) and prepareUpload() (saving thread). Values
// those write (pictures, pixel size, camera texts, the file) are published
// under the node's lock, whole; thumbnail() reads null while the thumbnail is
// being decoded. Notifications that arise on a worker (repaint, the two
// signals) go through the node's own event queue, so they happen on the GUI
// thread and only while the node still exists.
class vlFileNode : public QObject, public QListWidgetItem
{
    Q_OBJECT
public:
    enum UploadState {
        New = 0, // not part of an upload run
        Idle = 1, // stopped: the transfer did not start, or the upload was cancelled
        Queued = 2, // prepared, waiting for a storage path
        RequestingPath = 3, // storage path request pending
        PathFailed = 4, // no storage path was obtained
        PathReady = 5, // storage path known; the transfer may start
        Transferring = 6, // the file is being sent to the storage service
        Failed = 7, // the upload failed for good
        Transferred = 8, // stored, not yet registered on the site
        Committing = 9, // registration request pending
        CommitFailed = 10, // registration failed
        Uploaded = 11, // registered on the site
    };
    Q_ENUM(UploadState)

    // Thumbnails are decoded to fit this square; one size serves every view mode.
    static constexpr int ThumbnailBox = 244;

    vlFileNode();
    ~vlFileNode() override;

    // --- the file -------------------------------------------------------------
    // The shown, edited and uploaded file. The first file given also becomes the
    // source path, which never changes afterwards. Callable from any thread.
    void setFile(const QFileInfo &file);
    QFileInfo fileInfo() const;
    QString fileName() const { return fileInfo().fileName(); }
    QString absoluteFilePath() const;
    QString absolutePath() const { return fileInfo().absolutePath(); } // the folder
    qint64 fileSize() const { return fileInfo().size(); }
    // The name the user knows the photo by, sent to the site: the display name
    // up to its last "." (the whole name when it has none).
    QString photoName() const;
    // The display name: the name of the first file given, unless set. Copies
    // the photo's file is switched to (re-encoded or edited, with unique names
    // of their own) leave it alone. Callable from any thread.
    QString displayName() const;
    void setDisplayName(const QString &name);
    QString sourcePath() const;
    // The photo as the user made it: the last file given (the first one, or
    // an edited copy), never the upload copy the preparation may switch to.
    QString userFile() const;
    // MD5 (hex) of the file's content as the last preparation found it, before
    // any re-encoding: the same picture under another name has the same one.
    // Empty until prepared. Callable from any thread.
    QString contentHash() const;
    // MD5 (hex) of the file that goes up (the upload copy when one was made),
    // taken by the preparation so the GUI thread never hashes a photo; empty
    // until prepared. Callable from any thread.
    QString uploadMd5() const;
    // False for a photo in a format the site does not take (HEIC, PNG, ...)
    // whose JPEG copy the last preparation could not make: its own file must
    // not go up. Callable from any thread.
    bool isSendable() const;

    // --- decoded values ---------------------------------------------------------
    QImage thumbnail() const; // null while it is being decoded
    bool isLoading() const;
    // Lets go of the decoded thumbnail (a list that bounds its memory drops
    // the ones far from sight); a new loadThumbnail() brings it back.
    void dropThumbnail();
    QImage bigImage() const;
    void releaseBigImage();
    int width() const; // -1 until decoded; 1920 x 1080 when the decoder found no size
    int height() const;
    // The pixel size of a file the photo was switched to whose size is known
    // (an edited copy), so that an upload started before its thumbnail is
    // decoded again registers the right size.
    void setPixelSize(const QSize &size);
    QString make() const;
    QString model() const;
    QString dateTime() const;

    // --- list face ----------------------------------------------------------------
    vlViewMode viewMode() const { return m_viewMode; }
    // Stores the list's view mode and re-lays out the item widget for it.
    void setViewMode(vlViewMode mode);
    vlFileNodeUI *widget() const;
    void setWidget(vlFileNodeUI *widget);
    // The tick ("marked") kept in the item's display role.
    bool isMarked() const;
    void setMarked(bool marked);
    // Row in the list; 0 when the node is in no list.
    int position() const;
    QListWidget *list() const { return listWidget(); }

    // The workers of the list that holds this node; the destructor makes sure
    // none of them still uses or will pick up the node.
    void setImageThreads(vlImageThreads *threads) { m_threads = threads; }
    vlImageThreads *imageThreads() const { return m_threads; }

    // --- upload -------------------------------------------------------------------
    // A photo's upload lives in its job (made by the upload layer, kept as the
    // photo's child); these forward to it. Without a job the photo is New, or
    // in the state last set here.
    UploadState state() const;
    void setState(UploadState state);
    // The user cancelled the upload: the transfer is dropped, Idle, progress 0 of 0.
    void resetUpload();
    QString storagePath() const;
    vlPhotoJob *job() const { return m_job; }
    // Takes `job` as the photo's own (a job already set is destroyed first).
    void setJob(vlPhotoJob *job);
    // Repaints the item widget for a state the job reached.
    void showState();

    // The upload run a preparation is made for: set before the photo is handed
    // to the saving thread, and read back from the report, so that a report of
    // an earlier run's preparation can be told apart. `shareLocation`: the
    // run's photos go up with the place they were taken (else it is taken out).
    void setPreparationRun(quint64 run, bool shareLocation = false);
    quint64 preparedRun() const { return m_preparedRun; }

    // The upload steps, forwarded to the job.
    void requestPath();
    void startTransfer();
    void commit();

    // --- worker-thread operations -------------------------------------------------
    // Loader thread: the thumbnail (fitted into 244 x 244; from the desktop's
    // thumbnail cache when it holds a current one, else decoded and kept
    // there), the pixel size and the camera texts; publishes them and asks
    // the widget to repaint.
    // A cancelled decode leaves every value as it was.
    void loadThumbnail(const std::atomic_bool *cancel = nullptr);
    // Loader thread: decodes the picture at full size into bigImage (a file that
    // cannot be decoded leaves it as it was), then sig_loadBigImageComplete.
    void loadBigImage(const std::atomic_bool *cancel = nullptr);
    // Saving thread: a file above 1 MiB is re-encoded (vlUploadCopy) and that
    // copy becomes the node's file (a failed re-encode or write leaves the file as it was); then
    // sig_preUploadComplete. A copy made here is not re-encoded again by a later preparation. A cancelled
    // preparation writes and signals nothing.
    void prepareUpload(const std::atomic_bool *cancel = nullptr);

signals:
    // Every change of the upload state.
    void sig_stateChanged(vlFileNode *node);
    // On the GUI thread, after loadThumbnail() ended (the thumbnail may be null:
    // not a picture).
    void sig_thumbnailLoaded(vlFileNode *node);
    void sig_preUploadComplete(vlFileNode *node);
    void sig_loadBigImageComplete(vlFileNode *node);

public slots:
    // Progress of the running transfer, handed to the item widget.
    void slot_dataTransfer(qint64 done, qint64 total);
    // The transport has finished: Transferred, or Failed.
    void slot_done(bool accepted);
    // The storage path reply: PathReady, or PathFailed on an error or no path.
    void slot_getIDcomplete();
    void slot_getIDError(QNetworkReply::NetworkError code);
    // The registration reply: Uploaded for a photo id of 0 or more, else CommitFailed.
    void slot_commitComplete();

private:
    void repaintWidget();

    // Guarded by `m_lock`: written by the workers, read by the GUI thread.
    mutable QMutex m_lock;
    QImage m_thumbnail;
    QImage m_bigImage;
    QString m_file; // absolute path of the shown file
    QString m_sourcePath;
    QString m_userFile; // the last file given; the upload copy never is
    QString m_displayName;
    QString m_uploadCopy; // absolute path of the copy prepareUpload() made, if any
    bool m_loading = false;
    int m_width = -1;
    int m_height = -1;
    QString m_make, m_model, m_dateTime;
    quint64 m_preparationRun = 0;
    bool m_shareLocation = false;
    bool m_copySharesLocation = false; // how m_uploadCopy was made
    QString m_contentHash;
    QString m_uploadMd5;
    bool m_sendable = true;

    // GUI thread only.
    QPointer<vlFileNodeUI> m_widget;
    vlImageThreads *m_threads = nullptr;
    vlViewMode m_viewMode = vlViewMode::SmallIcons;
    quint64 m_preparedRun = 0;
    vlPhotoJob *m_job = nullptr;
    UploadState m_state = New; // while no job is set
};
