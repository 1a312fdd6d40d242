/*
 * Collects the paths the program is asked to open and adds their photos to the window's list once
 * neither an upload run nor a modal dialog is active, polling every 250 ms until then. tryNow
 * takes the whole queue at once, expands each path into photo files, skips files already listed
 * and stops at vlFileList::MaxPhotos. It then reports the count taken and names the rest.
 */
#include "ui/vlOpenedFiles.h"

#include "photos/vlFileList.h"
#include "photos/vlPhotoFiles.h"
#include "ui/vlMainWnd.h"
#include "widgets/vlMessageBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QUrl>

vlOpenedFiles::vlOpenedFiles(vlMainWnd *window)
    : QObject(window)
    , m_window(window)
{
    // Nothing announces the end of every dialog; a look four times a second
    // while files wait costs nothing.
    m_retry.setInterval(250);
    connect(&m_retry, &QTimer::timeout, this, &vlOpenedFiles::tryNow);
}

void vlOpenedFiles::open(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    m_pending += paths;
    // A call during a run or a dialog only queues the paths; the timer picks them up later.
    tryNow();
}

void vlOpenedFiles::tryNow()
{
    if (m_pending.isEmpty()) {
        m_retry.stop();
        return;
    }
    if (m_window->isUploading() || QApplication::activeModalWidget()) {
        m_retry.start();
        return;
    }
    m_retry.stop();
    // The queue is emptied before adding, so paths opened while the message box below is up wait
    // for the next try.
    const QStringList paths = std::exchange(m_pending, {});
    vlFileList *list = m_window->photoList();
    QFileInfoList taken;
    QStringList notTaken;
    for (const QString &path : paths) {
        const QStringList photos = vlPhotoFiles::collect({QUrl::fromLocalFile(path)});
        // A path that yields no photo is named as a whole.
        if (photos.isEmpty()) {
            notTaken.append(path);
            continue;
        }
        for (const QString &photo : photos) {
            const QFileInfo info(photo);
            if (list->containsFile(info.absoluteFilePath()))
                continue;
            // Photos taken earlier in this pass count toward the limit: with 498 listed and 2
            // taken, a third photo is not taken.
            if (list->count() + taken.size() >= vlFileList::MaxPhotos)
                notTaken.append(photo);
            else
                taken.append(info);
        }
    }
    if (!taken.isEmpty())
        list->addFiles(taken, false);
    emit sig_added(int(taken.size()), notTaken);
    if (!notTaken.isEmpty()) {
        QStringList names;
        for (const QString &path : std::as_const(notTaken))
            names.append(QFileInfo(path).fileName());
        vlMessageBox::tell(m_window,
                           tr("These files were not added (not photos of a known kind, or past the "
                              "limit of 500 photos):")
                               + QLatin1Char('\n') + names.join(QLatin1Char('\n')));
    }
}
