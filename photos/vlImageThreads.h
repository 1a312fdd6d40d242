#pragma once

#include "photos/_loadThread.h"
#include "photos/_saveImageThread.h"

class vlFileNode;

// The two worker threads of one photo list: the loader (thumbnails and
// full-size pictures) and the saving thread (upload preparation). Both start
// when the holder is made; the holder stops and joins them when it goes.
class vlImageThreads
{
public:
    vlImageThreads();
    ~vlImageThreads();
    vlImageThreads(const vlImageThreads &) = delete;
    vlImageThreads &operator=(const vlImageThreads &) = delete;

    _loadThread *loader() { return &m_loader; }
    _saveImageThread *saver() { return &m_saver; }

    // Before a photo is destroyed: no worker holds or will pick it up afterwards.
    void forgetNode(vlFileNode *node);

    // Tells both workers to end (cancelling their current work) and waits for them.
    void stopAndWait();

private:
    _loadThread m_loader;
    _saveImageThread m_saver;
};
