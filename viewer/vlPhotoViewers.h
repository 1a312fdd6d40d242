#pragma once

#include "photos/vlFileNodeUI.h"

class vlFileList;
class vlFileNode;

// Answers a photo list's requests to look at a photo: the photo information
// dialog, or the full-screen view (whose full-size picture is released when
// it closes). Each opens modally over the photo's item widget.
class vlPhotoViewers
{
public:
    // From now on the list's requests open the viewers.
    static void serve(vlFileList *list);
    static void show(vlFileNode *node, vlFileNodeUI::View view);
};
