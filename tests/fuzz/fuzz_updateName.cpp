// Names as an update server lists them: the readable form, and the check that
// keeps a saved file inside its folder and clear of the update's own files
// (parts, set-aside old files, the journal). Then the same bytes as a journal
// read back by a later start: whatever it accepts names only such names.
#include "update/vlUpdateJournal.h"
#include "update/vlUpdateName.h"
#include "vlFuzzSupport.h"

#include <QDir>
#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw = vlFuzz::bytes(data, size).toByteArray();
    const QString name = vlUpdateName::decode(raw);
    if (vlUpdateName::refusal(raw, name).isEmpty()) {
        vlFuzz::check(!name.isEmpty() && name != QLatin1String(".") && name != QLatin1String(".."),
                      "an accepted name is a name");
        vlFuzz::check(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
                          && !name.contains(QChar(0)),
                      "an accepted name holds no separator and no zero");
        vlFuzz::check(!name.endsWith(vlUpdateName::partSuffix(), Qt::CaseInsensitive)
                          && !name.endsWith(vlUpdateName::asideSuffix(), Qt::CaseInsensitive)
                          && !name.startsWith(vlUpdateName::journalName(), Qt::CaseInsensitive),
                      "an accepted name is none of the update's own");
        vlFuzz::check(name.toUtf8().size() + vlUpdateName::partSuffix().size() <= 255,
                      "its part name fits the file system's limit");
        const QString path = QStringLiteral("folder/") + name;
        vlFuzz::check(QFileInfo(path).fileName() == name, "saved in a folder, the name is the file's name");
        vlFuzz::check(QDir::cleanPath(path) == path, "nothing in the name leads out of the folder");
        vlFuzz::check(QFile::decodeName(QFile::encodeName(path)) == path,
                      "the name survives the file system's encoding");
        vlUpdateJournal::Stage stage;
        QList<vlUpdateJournal::Entry> entries;
        const QList<vlUpdateJournal::Entry> written {{name, true, 12, QByteArray(64, 'a')}};
        vlFuzz::check(vlUpdateJournal::parse(vlUpdateJournal::format(vlUpdateJournal::Swapping, written),
                                             &stage, &entries)
                          && stage == vlUpdateJournal::Swapping && entries == written,
                      "a journal reads back the name it was written with");
    }

    vlUpdateJournal::Stage stage;
    QList<vlUpdateJournal::Entry> entries;
    if (vlUpdateJournal::parse(raw, &stage, &entries)) {
        for (const vlUpdateJournal::Entry &e : std::as_const(entries))
            vlFuzz::check(vlUpdateName::refusal(e.name.toUtf8(), e.name).isEmpty(),
                          "a journal names only names the listing check accepts");
        vlFuzz::check(vlUpdateJournal::format(stage, entries) == raw,
                      "an accepted journal is written back alike");
    }
    return 0;
}
