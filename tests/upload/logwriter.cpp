// Writes an upload log of N records over data/log.dat, for the test that kills a
// save half-way.
#include "upload/vlUploadLog.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
    vlUploadLog log;
    for (int i = 0; i < count; ++i)
        log.append(true, QStringLiteral("member@example.org"),
                   QStringLiteral("/home/member/Pictures/holiday/IMG_%1.JPG").arg(i),
                   QStringLiteral("Holiday"));
    // Tell the test the save begins, so it can kill it half-way.
    fputs("saving\n", stdout);
    fflush(stdout);
    return log.save() ? 0 : 1;
}
