// A photo's upload job: who owns the transfer and when it goes, what the
// photo's own upload calls reach, and the two rules that keep a photo from
// going up twice (a file stored at its path is not sent again; a
// registration without an answer is not sent again before it is decided).
#include "photos/vlFileNode.h"
#include "photos/vlFileNodeUI.h"
#include "support/vlTestJpeg.h"
#include "support/vlTestWorkDir.h"
#include "upload/vlBaseUpload.h"
#include "upload/vlUploadJob.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

// A transport whose notifications the test sends itself; it counts what it
// was asked to send.
class FakeTransport : public vlBaseUpload
{
    Q_OBJECT
public:
    FakeTransport()
        : vlBaseUpload(u"bucket"_s, u"op"_s, u"pw"_s, u"/p.jpg"_s)
    {
    }
    void cancel() override { m_cancelled = true; }
    bool load(const QString &path, const QString &) override
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray data = file.readAll();
        m_size = data.size();
        m_contentMd5 = QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
        return true;
    }
    void send() override { ++sends; }
    int sends = 0;
};

class tst_vlUploadJob : public QObject
{
    Q_OBJECT
private slots:
    void failedTransferReleasesTransportLater();
    void successfulTransferKeepsTransport();
    void resetUploadCancelsAndReleases();
    void destroyingPhotoReleasesTransportFirst();
    void storedFileIsNotSentAgain();
    void unansweredRegistrationWaitsForItsDecision();

private:
    // A job on a photo of a real file, with a target whose transfers are fakes.
    struct Fixture
    {
        Fixture()
        {
            const QString path = dir.filePath(u"p.jpg"_s);
            vlTestJpeg::write(path, vlTestJpeg::jpeg(64, 48));
            node.setFile(QFileInfo(path));
            auto t = std::make_shared<vlUploadTarget>();
            t->account = StorageAccount {u"b"_s, u"op"_s, u"pw"_s};
            t->makeTransfer = [this](const StorageAccount &, const QString &) {
                transport = new FakeTransport;
                return transport.data();
            };
            job = new vlUploadJob(&node, t);
        }
        vlTestWorkDir dir;
        vlFileNode node;
        vlUploadJob *job;
        QPointer<FakeTransport> transport;
    };
};

void tst_vlUploadJob::failedTransferReleasesTransportLater()
{
    vlFileNode node;
    auto *job = new vlUploadJob(&node, std::make_shared<vlUploadTarget>());
    QCOMPARE(node.job(), job);
    auto *transport = new FakeTransport;
    QPointer<FakeTransport> guard(transport);
    job->setTransport(transport);
    job->setState(vlFileNode::Transferring);
    emit transport->sig_done(false);
    QCOMPARE(node.state(), vlFileNode::Failed);
    QVERIFY(job->transport() == nullptr);
    // Still alive: it was reporting when it was let go.
    QVERIFY(!guard.isNull());
    QTRY_VERIFY(guard.isNull());
}

void tst_vlUploadJob::successfulTransferKeepsTransport()
{
    vlFileNode node;
    auto *job = new vlUploadJob(&node, std::make_shared<vlUploadTarget>());
    auto *transport = new FakeTransport;
    job->setTransport(transport);
    job->setState(vlFileNode::Transferring);
    emit transport->sig_done(true);
    QCOMPARE(node.state(), vlFileNode::Transferred);
    QCOMPARE(job->transport(), transport);
}

void tst_vlUploadJob::resetUploadCancelsAndReleases()
{
    vlFileNode node;
    auto *face = new vlFileNodeUI(&node);
    node.setWidget(face);
    auto *job = new vlUploadJob(&node, std::make_shared<vlUploadTarget>());
    auto *transport = new FakeTransport;
    QPointer<FakeTransport> guard(transport);
    job->setTransport(transport);
    job->setState(vlFileNode::Transferring);
    emit transport->sig_dataTransfer(10, 100);
    QCOMPARE(face->progressDone(), 10);
    QCOMPARE(job->bytesInFlight(), 10);

    // The photo's own call reaches its job.
    node.resetUpload();
    QVERIFY(transport->isCancelled());
    QVERIFY(job->transport() == nullptr);
    QCOMPARE(node.state(), vlFileNode::Idle);
    QCOMPARE(face->progressDone(), 0);
    QCOMPARE(face->progressTotal(), 0);
    // Cut off at once: a late report no longer reaches the job.
    emit transport->sig_done(true);
    QCOMPARE(node.state(), vlFileNode::Idle);
    QTRY_VERIFY(guard.isNull());
}

void tst_vlUploadJob::destroyingPhotoReleasesTransportFirst()
{
    auto *node = new vlFileNode;
    QPointer<vlFileNodeUI> face = new vlFileNodeUI(node);
    node->setWidget(face);
    QPointer<vlUploadJob> job = new vlUploadJob(node, std::make_shared<vlUploadTarget>());
    auto *transport = new FakeTransport;
    QPointer<FakeTransport> guard(transport);
    job->setTransport(transport);
    job->setState(vlFileNode::Transferring);
    delete node;
    QVERIFY(job.isNull());
    QVERIFY(guard.isNull());
    QVERIFY(face.isNull());
}

// A run cancelled after the storage service took the file: the next run
// registers it without a second transfer, unless the file changed.
void tst_vlUploadJob::storedFileIsNotSentAgain()
{
    Fixture f;
    f.job->setStoragePath(u"/2026/12/17/a.jpg"_s, u"1001"_s);
    f.job->setState(vlFileNode::PathReady);
    f.job->startTransfer();
    QCOMPARE(f.job->state(), vlFileNode::Transferring);
    QCOMPARE(f.transport->sends, 1);
    emit f.transport->sig_done(true);
    QCOMPARE(f.job->state(), vlFileNode::Transferred);

    f.job->setState(vlFileNode::New);
    f.job->setState(vlFileNode::PathReady);
    f.job->startTransfer();
    QCOMPARE(f.job->state(), vlFileNode::Transferred);
    QVERIFY(!f.transport || f.transport->sends == 1);

    // Another picture under the same path is sent.
    vlTestJpeg::write(f.node.absoluteFilePath(), vlTestJpeg::jpeg(80, 60));
    f.job->setState(vlFileNode::PathReady);
    f.job->startTransfer();
    QCOMPARE(f.job->state(), vlFileNode::Transferring);
    QVERIFY(f.transport);
    QCOMPARE(f.transport->sends, 1);
}

void tst_vlUploadJob::unansweredRegistrationWaitsForItsDecision()
{
    Fixture f;
    f.job->setStored(u"/2026/12/17/a.jpg"_s, u"1001"_s, {u"md5"_s, u"p"_s, 64, 48, 2048}, true);
    f.job->setState(vlFileNode::Transferred);
    QSignalSpy finished(f.job, &vlUploadJob::finished);
    // No request: the album's count decides first.
    f.job->commit();
    QCOMPARE(f.job->state(), vlFileNode::CommitFailed);
    QVERIFY(f.job->isRegistrationUnknown());
    QCOMPARE(f.job->failureCause(), vlFailureCause::NoAnswer);

    f.job->settleRegistration(false);
    QCOMPARE(f.job->state(), vlFileNode::Transferred);
    QVERIFY(!f.job->isRegistrationUnknown());

    f.job->setStored(u"/2026/12/17/a.jpg"_s, u"1001"_s, {u"md5"_s, u"p"_s, 64, 48, 2048}, true);
    f.job->commit();
    f.job->settleRegistration(true);
    QCOMPARE(f.job->state(), vlFileNode::Uploaded);
    QCOMPARE(f.job->photoId(), -1);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(1).value<vlUploadJob::Result>().state, vlFileNode::Uploaded);
}

QTEST_MAIN(tst_vlUploadJob)
#include "tst_vlUploadJob.moc"
