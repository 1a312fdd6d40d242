/*
 * Wraps POSIX calls so that file contents and folder entries reach the disk in a fixed order.
 * writeAtomically writes a scratch file, fsyncs it, renames it over the target and then syncs the
 * folder, so the new name lasts too. startWriteback and syncPath split a content sync into an
 * early start that does not wait and a later sync. Reasons for a failure are strerror texts of
 * errno.
 */
#include "update/vlFileSync.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The folder a path is in, for syncing its entry.
QString folderOf(const QString &path)
{
    const QString dir = QFileInfo(path).path();
    // QFileInfo("a.ini").path() is "."; it becomes "" so that syncFolder's own "" for the working
    // directory applies.
    return dir == QLatin1String(".") ? QString() : dir;
}

} // namespace

bool vlFileSync::startWriteback(QFile &file)
{
    if (!file.flush())
        return false;
    // Only a hint: where the call is not known the final sync does it all.
    ::sync_file_range(file.handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
    return true;
}

bool vlFileSync::syncPath(const QString &path)
{
    // O_NOFOLLOW makes open fail on a symbolic link, so a link at this path is never synced in
    // place of the file; a read-only descriptor is enough for fdatasync.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const bool ok = ::fdatasync(fd) == 0;
    ::close(fd);
    return ok;
}

bool vlFileSync::syncFolder(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // fsync on a folder's descriptor commits its entries, such as a name just created or renamed.
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool vlFileSync::rename(const QString &from, const QString &to, QString *why)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (why)
        *why = errnoText();
    return false;
}

bool vlFileSync::writeAtomically(const QString &path, const QByteArray &bytes, QString *why)
{
    const QString scratch = path + QStringLiteral(".new");
    const QByteArray scratchName = QFile::encodeName(scratch);
    // A scratch file left by a crash is replaced; O_NOFOLLOW keeps a link
    // planted under its name from redirecting the write.
    const int fd
        = ::open(scratchName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        *why = errnoText();
        return false;
    }
    qsizetype written = 0;
    // write may store fewer bytes than asked for; the loop resumes at the offset, retries on EINTR
    // and stops on any other error or a zero return, which leaves written short.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    // A short write fails here without reaching fsync, because of &&.
    bool ok = written == bytes.size() && ::fsync(fd) == 0;
    if (!ok)
        *why = errnoText();
    // close can report a deferred write error; it only sets `why` when nothing failed before, so
    // the first reason is kept.
    if (::close(fd) != 0 && ok) {
        *why = errnoText();
        ok = false;
    }
    // On any failure the scratch file is removed and the target is untouched.
    if (!ok) {
        ::unlink(scratchName.constData());
        return false;
    }
    if (!rename(scratch, path, why)) {
        ::unlink(scratchName.constData());
        return false;
    }
    // The rename lasts only once the folder entry is synced; this result is ignored, so true is
    // returned even when the folder sync fails.
    syncFolder(folderOf(path));
    return true;
}
