#pragma once

// The user's choices about uploads, in the "upload" section of system.ini.
// Read afresh at every call, written at once when changed.
class vlUploadSettings
{
public:
    // "shareLocation": photos go up with the place they were taken; off by default.
    static bool shareLocation();
    static bool setShareLocation(bool share);
};
