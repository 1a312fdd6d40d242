#include "vlProgramRunner.h"

#include "vlDevSite.h"
#include "vlUploadFixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcessEnvironment>

#include <csignal>

using namespace Qt::StringLiterals;

vlProgramRunner::vlProgramRunner() = default;

vlProgramRunner::~vlProgramRunner()
{
    stopAll();
}

QProcess *vlProgramRunner::start(const QString &workDir, const QStringList &environment)
{
    auto *p = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Made on the first start and shared by every program until stopAll() removes it; the home
    // folder lasts as long as the runner.
    if (!m_runtime)
        m_runtime = std::make_unique<QTemporaryDir>();
    env.insert(u"XDG_RUNTIME_DIR"_s, m_runtime->path());
    env.insert(u"HOME"_s, m_home.path());
    env.insert(u"XDG_CONFIG_HOME"_s, m_home.filePath(u"config"_s));
    env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    // Each entry is split at its first '=', so a value may itself hold '='. A caller's entry
    // replaces the defaults set above.
    for (const QString &entry : environment)
        env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    // The fixture's wait applies only when the caller gave none.
    if (!env.contains(u"VELMORA_LATE_ANSWER_MS"_s))
        env.insert(u"VELMORA_LATE_ANSWER_MS"_s, QString::number(vlUploadFixture::LateAnswerMs));
    p->setProcessEnvironment(env);
    p->setWorkingDirectory(workDir);
    p->setProcessChannelMode(QProcess::SeparateChannels);
    p->setReadChannel(QProcess::StandardOutput);
    connect(p, &QProcess::readyReadStandardOutput, p,
            [p] { p->setProperty("out", p->property("out").toByteArray() + p->readAllStandardOutput()); });
    connect(p, &QProcess::readyReadStandardError, p,
            [p] { fputs(p->readAllStandardError().constData(), stderr); });
    p->start(qEnvironmentVariable("VELMORA_UPLOADPROBE"), {});
    m_programs.append(p);
    return p;
}

void vlProgramRunner::kill(QProcess *p)
{
    ::kill(pid_t(p->processId()), SIGKILL);
    p->waitForFinished(10000);
    p->deleteLater();
}

bool vlProgramRunner::terminate(QProcess *p)
{
    ::kill(pid_t(p->processId()), SIGTERM);
    // Returns false both when the program ended with a crash or a nonzero code and when it did not
    // end within 20 seconds. In the second case it is killed.
    const bool ended = p->waitForFinished(20000);
    const bool clean = ended && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
    if (!ended)
        kill(p);
    else
        p->deleteLater();
    return clean;
}

// A failed check leaves no program behind holding the single-instance lock.
void vlProgramRunner::stopAll()
{
    // Processes already deleted through deleteLater() read as null and are skipped.
    for (const QPointer<QProcess> &p : std::as_const(m_programs)) {
        if (p && p->state() != QProcess::NotRunning)
            kill(p);
    }
    m_programs.clear();
    m_runtime.reset();
}

QHash<QString, int> vlProgramRunner::stores(vlDevSite &site)
{
    // Counts by path, so a count above 1 means that photo was stored more than once.
    QHash<QString, int> stored;
    for (const QJsonValue &v : site.requestsTo(u"storage"_s)) {
        const QJsonObject r = v.toObject();
        // Stored, whether or not the answer reached the program.
        if (r.value(u"method"_s).toString() == u"POST"_s && r.value(u"handledStatus"_s).toInt() == 200)
            ++stored[r.value(u"path"_s).toString()];
    }
    return stored;
}

int vlProgramRunner::storedCount(vlDevSite &site)
{
    int n = 0;
    for (int count : stores(site))
        n += count;
    return n;
}

int vlProgramRunner::albumCount(vlDevSite &site, qint64 albumId)
{
    for (const QJsonValue &v : site.albums()) {
        if (v.toObject().value(u"id"_s).toInteger() == albumId)
            return v.toObject().value(u"count"_s).toInt();
    }
    return -1;
}
