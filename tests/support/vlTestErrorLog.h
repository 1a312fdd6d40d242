#pragma once

#include <QByteArray>
#include <QString>

// The program's one error log (vlErrorLog::instance()) in tests: it is opened
// once per process relative to the working directory of that moment, which
// tests change per case. This opens it in a folder of its own that lasts as
// long as the process, so every case can read what was written.
class vlTestErrorLog
{
public:
    // Opens the log there, when nothing has opened it yet; false when
    // something already had (its file is then elsewhere).
    static bool open();
    // Everything written to it so far.
    static QByteArray contents();
};
