#include "app/vlWorkDir.h"

#include "app/vlXdgDirs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#ifndef VELMORA_BIN_TO_DATA
#define VELMORA_BIN_TO_DATA "../share"
#endif

namespace {

const QString kWorkDirSwitch = QStringLiteral("--workdir");

// Copies the sample stickers into a new Elements folder; what cannot be
// copied is left out (the library shows what there is).
void makePrivate(const QString &folder)
{
    constexpr auto dirMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    constexpr auto groupOther = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QFile::setPermissions(folder, dirMode);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        if (entry.isSymLink())
            continue; // its target is not ours to change
        const QFileDevice::Permissions now = entry.permissions();
        if (now & groupOther)
            QFile::setPermissions(entry.filePath(), entry.isDir() ? dirMode : now & ~groupOther);
    }
}

void copySamples(const QString &from, const QString &to)
{
    QDir target;
    target.mkpath(to);
    const QDir source(from);
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString copy = to + QLatin1Char('/') + source.relativeFilePath(file);
        target.mkpath(QFileInfo(copy).absolutePath());
        QFile::copy(file, copy);
    }
}

} // namespace

QString vlWorkDir::installedDataDir(const QString &executableDir)
{
    if (executableDir.isEmpty())
        return QString();
    const QString dir = QDir::cleanPath(executableDir + QLatin1Char('/') + QStringLiteral(VELMORA_BIN_TO_DATA)
                                        + QStringLiteral("/velmora"));
    return QFileInfo(dir + QLatin1Char('/') + installedTranslation()).isFile() ? dir : QString();
}

vlWorkDir::Choice vlWorkDir::choose(const QStringList &arguments, const QString &executableDir)
{
    Choice choice;
    choice.translation = QStringLiteral("tr/velmora_zh.qm");
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        QString given;
        if (arg == kWorkDirSwitch) {
            if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty()) {
                choice.error = QStringLiteral("--workdir needs a folder");
                return choice;
            }
            given = arguments.at(++i);
        } else if (arg.startsWith(kWorkDirSwitch + QLatin1Char('='))) {
            given = arg.mid(kWorkDirSwitch.size() + 1);
            if (given.isEmpty()) {
                choice.error = QStringLiteral("--workdir needs a folder");
                return choice;
            }
        } else {
            continue;
        }
        // The last one given counts, as with most programs' switches.
        choice.kind = Kind::Given;
        choice.path = QDir::cleanPath(QDir::current().absoluteFilePath(given));
    }
    if (choice.kind == Kind::Given)
        return choice;

    const QString installed = installedDataDir(executableDir);
    if (installed.isEmpty()) {
        choice.path = QDir::currentPath();
        return choice;
    }
    const QString dataHome = vlXdgDirs::dataHome();
    if (dataHome.isEmpty()) {
        choice.error = QStringLiteral("no data folder for the user (is HOME set?)");
        return choice;
    }
    choice.kind = Kind::Desktop;
    choice.path = QDir::cleanPath(dataHome + QStringLiteral("/velmora"));
    choice.translation = installed + QLatin1Char('/') + installedTranslation();
    choice.sampleElements = installed + QStringLiteral("/Elements");
    return choice;
}

bool vlWorkDir::enter(const Choice &choice, QString *problem)
{
    auto fail = [problem](const QString &why) {
        if (problem)
            *problem = why;
        return false;
    };
    if (!choice.error.isEmpty())
        return fail(choice.error);
    if (choice.path.isEmpty())
        return fail(QStringLiteral("no folder"));
    if (!QDir().mkpath(choice.path))
        return fail(QStringLiteral("cannot make the folder ") + choice.path);
    if (!QDir::setCurrent(choice.path))
        return fail(QStringLiteral("cannot work in the folder ") + choice.path);
    // The journal, the logs and the edited copies hold the user's album names
    // and photos: the desktop's folder is the user's alone, also what an
    // earlier version left readable. A folder given with --workdir is the
    // user's choice and keeps its modes.
    if (choice.kind == Kind::Desktop) {
        ::umask(077);
        makePrivate(choice.path);
    }
    // The first start of an installed program brings the sample stickers; a
    // folder the user has emptied stays empty.
    if (choice.kind == Kind::Desktop && !choice.sampleElements.isEmpty()
        && !QFileInfo::exists(QStringLiteral("Elements")))
        copySamples(choice.sampleElements, QDir::current().absoluteFilePath(QStringLiteral("Elements")));
    return true;
}
