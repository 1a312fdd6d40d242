// The upload history file. The records read must be exactly the lines of the
// file that hold five "||"-separated pieces (a line ends at a line feed, with
// a carriage return right before it belonging to the line break), the newest
// 5000 of them; saving and reading again must give the same records.
#include "upload/vlUploadLog.h"
#include "vlFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input = vlFuzz::bytes(data, size);
    const QString path = vlFuzz::writeFile(QStringLiteral("log.dat"), input);

    QList<QStringList> expected;
    QSet<QString> expectedPaths;
    for (qsizetype pos = 0; pos < input.size();) {
        const qsizetype end = input.indexOf('\n', pos);
        QByteArrayView line = input.sliced(pos, (end < 0 ? input.size() : end) - pos);
        if (end >= 0 && line.endsWith('\r'))
            line.chop(1);
        pos = end < 0 ? input.size() : end + 1;
        const QStringList pieces = QString::fromUtf8(line).split(QLatin1String("||"));
        if (pieces.size() != 5)
            continue;
        expected.append(pieces);
        if (pieces.at(0) == QLatin1String("1"))
            expectedPaths.insert(pieces.at(2));
    }
    if (expected.size() > vlUploadLog::maxRecords)
        expected.remove(0, expected.size() - vlUploadLog::maxRecords);

    vlUploadLog log(path);
    vlFuzz::check(log.load(), "an existing file loads");
    vlFuzz::check(log.records().size() == expected.size(), "one record per valid line, at most 5000");
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const vlUploadLogRecord &r = log.records().at(i);
        const QStringList &e = expected.at(i);
        vlFuzz::check(r.ok == (e.at(0) == QLatin1String("1")) && r.user == e.at(1) && r.path == e.at(2)
                          && r.album == e.at(3) && r.date == e.at(4),
                      "a record holds its line's pieces unchanged");
    }
    vlFuzz::check(log.uploadedPaths() == expectedPaths, "uploaded paths are those of the successful lines");

    const QList<vlUploadLogRecord> records = log.records();
    vlFuzz::check(log.save(), "the log saves");
    vlUploadLog again(path);
    vlFuzz::check(again.load(), "a saved log loads");
    vlFuzz::check(again.records().size() == records.size(), "saving keeps every record");
    for (qsizetype i = 0; i < records.size(); ++i) {
        const vlUploadLogRecord &a = records.at(i);
        const vlUploadLogRecord &b = again.records().at(i);
        vlFuzz::check(a.ok == b.ok && a.user == b.user && a.path == b.path && a.album == b.album
                          && a.date == b.date,
                      "a saved record reads back unchanged");
    }
    return 0;
}
