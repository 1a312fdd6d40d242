#pragma once

#include <QtGlobal>

// A step of the editor's history that must hold pixels to be undone or redone
// (an overlay a deletion took out of the scene). The history counts them
// toward its memory budget and lets the oldest go past it.
class vlHeldPixels
{
public:
    virtual ~vlHeldPixels() = default;
    // Bytes of pixels this step holds now that nothing else holds.
    virtual qint64 heldBytes() const = 0;
    // The step leaves the history for good: it lets go of what it holds and
    // is never undone or redone again.
    virtual void release() = 0;
};
