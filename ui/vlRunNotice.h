#pragma once

class QWidget;

// Tells the desktop how an upload run ended when the user is not looking at
// the window (it is minimized or another window is active): a notification
// with the number of photos that went up and that failed. The window shows
// its own outcome dialog all the same.
class vlRunNotice
{
public:
    // True when a notification was sent.
    static bool runEnded(const QWidget *window, int succeeded, int failed);
};
