// The session ends while the editor asks "Save them?" about a turn: the real
// program ends within seconds on SIGTERM, and the next start offers the edit
// back; kept, the photo goes up turned.
#include "editor/vlEditDraft.h"
#include "upload/vlDeferredList.h"
#include "vlProgramRunner.h"
#include "vlUploadFixture.h"

#include <QImageReader>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

class tst_editorLogout : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { m_run.stopAll(); }
    void questionOpenAtLogoutKeepsTheEdit();

private:
    vlProgramRunner m_run;
};

void tst_editorLogout::questionOpenAtLogoutKeepsTheEdit()
{
    vlUploadFixture f;
    QVERIFY(f.startSite());
    const QString beach = f.photo(u"beach.jpg"_s, 64, 48, 1);
    QVERIFY(vlDeferredList::save(QStringList {beach}));

    QProcess *p = m_run.start(f.dir().path(), {u"VELMORA_PROBE_EDIT=1"_s});
    QTRY_VERIFY2_WITH_TIMEOUT(vlProgramRunner::output(p).contains(u"question open"_s),
                              qPrintable(vlProgramRunner::output(p)), 30000);
    QVERIFY2(vlProgramRunner::output(p).contains(u"Save them?"_s), qPrintable(vlProgramRunner::output(p)));
    // What a logout sends; the session waits a few seconds before it kills.
    ::kill(pid_t(p->processId()), SIGTERM);
    QVERIFY2(p->waitForFinished(5000), "still running 5 s after SIGTERM");
    QCOMPARE(p->exitStatus(), QProcess::NormalExit);
    QCOMPARE(p->exitCode(), 0);
    const std::optional<vlEditDraft::Draft> draft = vlEditDraft::read();
    QVERIFY2(draft,
             qPrintable(QString::fromUtf8(f.dir().readFile(vlEditDraft::defaultPath()))
                        + vlProgramRunner::output(p)));
    QCOMPARE(draft->original, beach);
    QCOMPARE(QImageReader(draft->copy).size(), QSize(48, 64));

    // The next start offers it back; kept, it goes up turned.
    p = m_run.start(f.dir().path());
    QTRY_VERIFY2_WITH_TIMEOUT(vlProgramRunner::output(p).contains(u"run ended"_s),
                              qPrintable(vlProgramRunner::output(p)), 60000);
    QVERIFY2(vlProgramRunner::output(p).contains(u"Your last edit of beach.jpg was not saved. Keep it?"_s),
             qPrintable(vlProgramRunner::output(p)));
    QVERIFY(vlProgramRunner::terminate(p));
    const QList<QJsonObject> onSite = f.sitePhotos();
    QCOMPARE(onSite.size(), 1);
    QCOMPARE(onSite.at(0).value(u"name"_s).toString(), u"beach"_s);
    QCOMPARE(QSize(onSite.at(0).value(u"width"_s).toInt(), onSite.at(0).value(u"height"_s).toInt()),
             QSize(48, 64));
    QVERIFY(!QFileInfo::exists(vlEditDraft::defaultPath()));
}

QTEST_MAIN(tst_editorLogout)
#include "tst_editorLogout.moc"
