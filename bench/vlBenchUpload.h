#pragma once

class QElapsedTimer;
class QUrl;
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
    // Albums "Bench0" .. "Bench<count - 1>" on the site at `siteBase` (an
    // album takes at most 500 photos, so each run gets its own).
    static void createAlbums(const QUrl &siteBase, int count);
};
