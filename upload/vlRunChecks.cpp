/*
 * Checks a run's photos against the 500-photo limits before the run starts. It tells or asks the
 * user through message boxes and trims the list in place.
 */
#include "upload/vlRunChecks.h"

#include "photos/vlFileNode.h"
#include "site/AlbumInfo.h"
#include "widgets/vlMessageBox.h"

bool vlRunChecks::fitAlbum(QList<QPointer<vlFileNode>> &photos, const AlbumInfo &album, QWidget *parent)
{
    if (photos.size() > MaxPhotos) {
        vlMessageBox::tell(parent, tr("Cann't upload more than 500 images"));
        return false;
    }
    if (album.count >= MaxPhotos) {
        vlMessageBox::tell(parent, tr("You can upload") + QString::number(MaxPhotos) + tr("photos."));
        return false;
    }
    if (photos.size() + album.count <= MaxPhotos)
        return true;
    // Example: an album holding 480 with 30 photos chosen comes to 510, so room is 20. On OK,
    // photos 20 to 29 go back to Idle and the list keeps the first 20.
    const int room = MaxPhotos - album.count;
    if (vlMessageBox::ask(parent,
                          tr("You can upload ") + QString::number(room)
                              + tr(" photos.Do you want upload front photo?"))
        != vlMessageBox::Answer::OK)
        return false;
    for (int i = room; i < photos.size(); ++i) {
        if (photos.at(i))
            photos.at(i)->setState(vlFileNode::Idle);
    }
    photos = photos.mid(0, room);
    return true;
}
