/*
 * Stores the unsaved-work draft as one line of compact JSON holding a state mark and three paths,
 * and reads it back only when the mark, the two paths and the copy's folder check out. remove()
 * finds the copy through read(), so a draft failing those checks loses its own file but never the
 * file it names.
 */
#include "editor/vlEditDraft.h"

#include "app/vlTempImages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

const QString unsavedMark = QStringLiteral("unsaved");
// A draft names three paths; anything much bigger is not ours.
constexpr qint64 maxDraftBytes = 64 * 1024;

} // namespace

bool vlEditDraft::write(const Draft &draft, const QString &path)
{
    // The folder is made first so the first write of a run can succeed.
    QDir().mkpath(QFileInfo(path).path());
    const QJsonObject o {{QStringLiteral("state"), unsavedMark},
                         {QStringLiteral("copy"), draft.copy},
                         {QStringLiteral("original"), draft.original},
                         {QStringLiteral("name"), draft.name}};
    // QSaveFile writes to a temporary file and only commit() replaces the draft, so a failed or
    // short write leaves the previous draft in place.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
    return out.write(bytes) == bytes.size() && out.commit();
}

std::optional<vlEditDraft::Draft> vlEditDraft::read(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Only maxDraftBytes are read; a longer or malformed file gives no JSON object, and the empty
    // object fails the checks below.
    const QJsonObject o = QJsonDocument::fromJson(in.read(maxDraftBytes)).object();
    Draft d {o.value(QStringLiteral("copy")).toString(), o.value(QStringLiteral("original")).toString(),
             o.value(QStringLiteral("name")).toString()};
    // The name alone may be empty.
    if (o.value(QStringLiteral("state")).toString() != unsavedMark || d.copy.isEmpty()
        || d.original.isEmpty())
        return std::nullopt;
    // The copy is one of the editor's own, never a file elsewhere that a
    // later removal could take.
    if (QFileInfo(d.copy).absolutePath() != QDir(vlTempImages::folderName()).absolutePath())
        return std::nullopt;
    return d;
}

void vlEditDraft::remove(bool withCopy, const QString &path)
{
    if (withCopy) {
        if (const std::optional<Draft> d = read(path))
            QFile::remove(d->copy);
    }
    QFile::remove(path);
}
