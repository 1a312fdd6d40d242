#pragma once

#include <QString>
#include <QStringList>

// The folder the program keeps its files in (system.ini, data/, TempImages/,
// Elements/, error.txt) and works in as its current directory:
//
// - `--workdir DIR` on the command line: that folder, made when missing;
// - an installed program (its executable has the installed data folder
//   <prefix>/share/velmora beside its bin folder): the desktop's data folder
//   for it, $XDG_DATA_HOME/velmora (~/.local/share/velmora), made on the first
//   start with the sample stickers, the translation read from the installed
//   data folder;
// - anything else (a build tree, a test): the current directory, as the
//   program was started.
//
// "Installed" is told by the executable's place, not by a setting: the path
// from the bin folder to the data folder is compiled in (GNUInstallDirs), so
// any prefix works (a package's /usr, `cmake --install --prefix`), and a build
// tree, whose executable has no such folder beside it, never counts.
class vlWorkDir
{
public:
    enum class Kind { Current, Given, Desktop };

    struct Choice
    {
        Kind kind = Kind::Current;
        QString path; // absolute
        QString translation; // the Chinese translation to load
        QString sampleElements; // the installed sample stickers (Desktop only)
        QString error; // a command line that cannot be followed
    };

    // `arguments` without the program's name; `executableDir` is the folder of
    // the running executable.
    static Choice choose(const QStringList &arguments, const QString &executableDir);

    // <prefix>/share/velmora when the executable in `executableDir` is an
    // installed one, else empty.
    static QString installedDataDir(const QString &executableDir);

    // Makes the folder (with Elements/ from the samples when it has none yet)
    // and makes it the current directory. False, with the reason, when it
    // cannot be made or entered.
    static bool enter(const Choice &choice, QString *problem = nullptr);

    // The translation's place inside an installed data folder.
    static QString installedTranslation() { return QStringLiteral("translations/velmora_zh.qm"); }
};
