#include "ui/vlDraftOffer.h"

#include "editor/vlEditDraft.h"
#include "photos/_loadThread.h"
#include "photos/vlFileList.h"
#include "photos/vlFileNode.h"
#include "photos/vlImageThreads.h"
#include "upload/vlKeptList.h"
#include "widgets/vlMessageBox.h"

#include <QFileInfo>
#include <QImageReader>

void vlDraftOffer::offer(QWidget *parent, vlFileList *list)
{
    const std::optional<vlEditDraft::Draft> draft = vlEditDraft::read();
    if (!draft || !QFileInfo(draft->copy).isFile()) {
        // Nothing that can be given back; the temporary folder's clearing takes any copy.
        vlEditDraft::remove(false);
        return;
    }
    const QString name = draft->name.isEmpty() ? QFileInfo(draft->original).fileName() : draft->name;
    if (vlMessageBox::ask(parent, tr("Your last edit of %1 was not saved. Keep it?").arg(name))
        != vlMessageBox::Answer::OK) {
        vlEditDraft::remove(true);
        return;
    }
    vlFileNode *photo = nullptr;
    for (const QPointer<vlFileNode> &node : list->allNodes()) {
        if (node && node->sourcePath() == draft->original)
            photo = node;
    }
    if (photo) {
        // As a save leaves it: the photo switched to the copy, its size and thumbnail from it.
        photo->setFile(QFileInfo(draft->copy));
        photo->setPixelSize(QImageReader(draft->copy).size());
        if (vlImageThreads *threads = photo->imageThreads())
            threads->loader()->addNodes({photo}, _loadThread::Thumbnail);
    } else {
        const QFileInfo original(draft->original);
        list->addFiles({original}, false, {{original.absoluteFilePath(), draft->copy}});
    }
    // Kept from now on, whatever ends the program next.
    vlKeptList::save(list);
    vlEditDraft::remove(false);
}
