#pragma once

#include <QDir>
#include <QString>

// Finishes an executable swap left by the update dialog: when "velmora.newVersion"
// is in the folder, the old "velmora.tmp" and "velmora" are deleted and the new
// file takes the name "velmora".
class vlSelfUpdate
{
public:
    struct Outcome
    {
        bool pending = false; // "velmora.newVersion" was there
        bool deleteFailed = false; // the old executable could not be deleted
        bool renamed = false; // the new executable is now "velmora"
    };

    static QString executableName() { return QStringLiteral("velmora"); }
    static QString newVersionName() { return QStringLiteral("velmora.newVersion"); }
    static QString previousName() { return QStringLiteral("velmora.tmp"); }

    static Outcome finishPendingSwap(const QDir &dir);
};
