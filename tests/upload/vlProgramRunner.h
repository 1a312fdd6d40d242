#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class vlDevSite;

// The real program (the upload probe: the program's own start-up and window,
// pressing Upload once it is ready and answering every dialog) started in a
// working folder, then ended the way a user or the system ends it. Also the
// stand-in's counts that tell whether a photo went up twice.
class vlProgramRunner : public QObject
{
    Q_OBJECT
public:
    vlProgramRunner();
    ~vlProgramRunner() override;

    // `environment`: NAME=VALUE entries added to the program's environment.
    QProcess *start(const QString &workDir, const QStringList &environment = {});
    // SIGKILL: no chance to clean up.
    static void kill(QProcess *p);
    // SIGTERM (what a session's end sends; the window closes the orderly
    // way): true when the program ended on its own with exit code 0.
    static bool terminate(QProcess *p);
    static QString output(QProcess *p) { return QString::fromUtf8(p->property("out").toByteArray()); }
    // Ends every program still running.
    void stopAll();

    // Uploads the storage service accepted (POST answered 200), by path.
    static QHash<QString, int> stores(vlDevSite &site);
    static int storedCount(vlDevSite &site);
    // The album's count as of its last recount, as the album list gives it.
    static int albumCount(vlDevSite &site, qint64 albumId);

private:
    std::unique_ptr<QTemporaryDir> m_runtime;
    QTemporaryDir m_home;
    QList<QPointer<QProcess>> m_programs;
};
