#pragma once

class vlFileList;

// The window is going: registrations already on their way get a few seconds
// to be answered, so that each ends known instead of being decided from the
// album's count at the next start. User input waits meanwhile.
class vlCloseWait
{
public:
    // Returns at once when no photo of the list is being registered, else as
    // soon as none is or `maxMs` have passed.
    static void untilRegistrationsAnswered(vlFileList *list, int maxMs);
};
