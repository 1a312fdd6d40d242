#include "update/vlUpdate.h"

#include "app/vlErrorLog.h"
#include "app/vlProtectedPassword.h"
#include "app/vlServerSettings.h"
#include "app/vlServiceAddress.h"
#include "app/vlTrustStore.h"
#include "ui_vlUpdate.h"
#include "update/vlUpdateFetcher.h"
#include "widgets/vlMessageBox.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <limits>

namespace {

// The bar counts KiB: a byte count above 2 GiB does not fit its int range.
int kib(qint64 bytes)
{
    return int(std::min<qint64>(bytes / 1024 + (bytes % 1024 != 0), std::numeric_limits<int>::max()));
}

} // namespace

vlUpdate::vlUpdate(const QString &kind, const QString &targetFolder, QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::vlUpdateClass>())
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    m_ui->setupUi(this);
    setWindowTitle(tr("Updating"));
    m_ui->lblStatus->setText(tr("Check download..."));
    m_ui->title->setTitle(tr("Updating"));
    m_ui->title->setBackground(QColor(25, 164, 223));
    // Only the close button, and it cancels like the Cancel button.
    m_ui->title->setButtons(vlTitleBar::Close);
    connect(m_ui->title, &vlTitleBar::Closed, this, &vlUpdate::on_btnCancel_clicked);
    m_ui->progressBar->setRange(0, 0);
    m_ui->progressBar->setValue(0);
    m_ui->btnCancel->setImages(QStringLiteral(":/Resources/cancel.png"),
                               QStringLiteral(":/Resources/cancel_hover.png"));
    connect(m_ui->btnCancel, &vlPushButton::Clicked, this, &vlUpdate::on_btnCancel_clicked);

    vlUpdateFetcher::Settings s;
    const vlServiceAddress server = vlServerSettings::updateAddress();
    s.host = server.host();
    s.port = server.port();
    s.secure = server.isSecure();
    s.addressError = server.error();
    if (s.secure)
        s.caBundle = vlTrustStore::pemBundle();
    s.user = vlServerSettings::updateUser();
    // Kept like the member's saved password: the protected form, or a plain
    // value used as it is.
    s.password = vlProtectedPassword::reveal(vlServerSettings::updatePassword());
    s.kind = kind;
    s.targetFolder = targetFolder;
    s.maxBytes = vlServerSettings::updateMaxBytes();
    m_fetcher = new vlUpdateFetcher(s, this);
    connect(m_fetcher, &vlUpdateFetcher::sig_listed, this, &vlUpdate::slot_listed);
    connect(m_fetcher, &vlUpdateFetcher::sig_progress, this, &vlUpdate::slot_progress);
    connect(m_fetcher, &vlUpdateFetcher::sig_finished, this, &vlUpdate::slot_finished);
    connect(m_fetcher, &vlUpdateFetcher::sig_log, this, &vlUpdate::slot_log);
    connect(m_fetcher, &vlUpdateFetcher::sig_tlsRefused, this, &vlUpdate::slot_tlsRefused);
    connect(m_fetcher, &vlUpdateFetcher::sig_unsettled, this, &vlUpdate::slot_unsettled);
    m_fetcher->start();
}

vlUpdate::~vlUpdate()
{
    stopFetcher();
}

int vlUpdate::stopFetcher()
{
    if (!m_fetcher)
        return m_outcome;
    m_fetcher->disconnect(this);
    m_fetcher->cancel();
    m_fetcher->wait();
    const int outcome = m_fetcher->outcome();
    delete m_fetcher; // removes the parts
    m_fetcher = nullptr;
    return outcome;
}

void vlUpdate::done(int result)
{
    // A swap under way runs to its end before any answer; once the new files
    // are in place that is what the dialog answers, whatever closed it.
    if (stopFetcher() == vlUpdateFetcher::Completed && result != Accepted) {
        m_outcome = vlUpdateFetcher::Completed;
        m_ui->lblStatus->setText(tr("Download Complete"));
        result = Accepted;
    }
    QDialog::done(result);
}

void vlUpdate::on_btnCancel_clicked()
{
    reject();
}

void vlUpdate::slot_listed(qint64 totalBytes, int files)
{
    m_total = totalBytes;
    m_ui->progressBar->setRange(0, kib(totalBytes));
    m_ui->progressBar->setValue(0);
    if (files == 0) {
        m_ui->lblStatus->setText(tr("No files to download.Click cancel to continue!"));
        return;
    }
    m_ui->lblStatus->setText(tr("Download files"));
}

void vlUpdate::slot_progress(qint64 doneBytes)
{
    m_done = doneBytes;
    m_ui->progressBar->setValue(std::min(kib(doneBytes), m_ui->progressBar->maximum()));
}

void vlUpdate::slot_finished(int outcome)
{
    m_outcome = outcome;
    switch (outcome) {
    case vlUpdateFetcher::Completed:
        m_ui->lblStatus->setText(tr("Download Complete"));
        accept();
        break;
    case vlUpdateFetcher::NothingToDownload:
        // The message stays until the user cancels.
        break;
    case vlUpdateFetcher::Failed:
        m_ui->lblStatus->setText(tr("Download failed!"));
        m_ui->progressBar->setRange(0, 1);
        m_ui->progressBar->setValue(0);
        break;
    default:
        break;
    }
}

void vlUpdate::slot_log(const QString &line)
{
    m_logged << line;
    vlErrorLog::instance().writeLine(line);
}

void vlUpdate::slot_tlsRefused(const QString &text)
{
    // The fetcher's signal comes queued, from the event loop: the notice may
    // run a loop of its own here. It comes before the fetch's end.
    vlMessageBox::tell(this, text);
}

void vlUpdate::slot_unsettled(const QString &inTheWay)
{
    // Queued from the fetcher, like the refusal notice: a loop of its own is fine here.
    vlMessageBox::tell(this,
                       tr("An earlier update could not be finished: %1 is in the way. The old stickers "
                          "come back once it is gone; until then no update can start.")
                           .arg(QDir::toNativeSeparators(QFileInfo(inTheWay).absoluteFilePath())));
}

void vlUpdate::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(1, 31, width() - 2, height() - 32), QColor(235, 240, 247));
}
