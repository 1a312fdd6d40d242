#pragma once

class QElapsedTimer;
class vlFileList;
class vlMainWnd;

// An upload run through the real window, as the upload benchmarks time it.
class vlBenchUpload
{
public:
    // Until the list's thumbnails are all in (they are not part of a run).
    static void waitForThumbnails(vlFileList *list);
    // Presses Upload with the list as it is and closes the completion dialog;
    // the time from the press to the dialog in seconds. `clock` starts at the
    // press, so the caller can time the run's events against it.
    static double timedRun(vlMainWnd &window, QElapsedTimer &clock);
};
