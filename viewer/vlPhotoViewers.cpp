/*
 * Routes a list's view requests to show. show opens the info dialog on the stack or the
 * full-screen view on the heap, both modal over the photo's item widget.
 */
#include "viewer/vlPhotoViewers.h"

#include "photos/vlFileList.h"
#include "photos/vlFileNode.h"
#include "viewer/vlFullScreen.h"
#include "viewer/vlPhotoInfo.h"

#include <QPointer>

void vlPhotoViewers::serve(vlFileList *list)
{
    QObject::connect(list, &vlFileList::sig_viewNode, list, &vlPhotoViewers::show);
}

void vlPhotoViewers::show(vlFileNode *node, vlFileNodeUI::View view)
{
    if (!node || !node->widget())
        return;
    QPointer<vlFileNodeUI> face(node->widget());
    if (view == vlFileNodeUI::View::Info) {
        vlPhotoInfo info(face);
        info.setPhoto(node);
        info.exec();
        return;
    }
    QPointer<vlFileNode> photo(node);
    auto *screen = new vlFullScreen(face);
    screen->setImagePath(node->absoluteFilePath());
    screen->exec();
    // The view is a child of face, so if face was destroyed during exec the view went with it;
    // deleting it here would free it twice.
    if (!face)
        return; // the photo went while the view was open, and its view with it
    delete screen;
    if (photo)
        photo->releaseBigImage();
}
