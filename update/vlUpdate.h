#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

namespace Ui {
class vlUpdateClass;
}
class vlUpdateFetcher;

// The small dialog that fetches every file of the update server's folder
// "update/<kind>" into a local folder, shows the progress and puts the new
// files in place of the old ones. Accepted: everything arrived whole and is in
// place. Rejected: cancelled, or closed after a failure or an empty folder;
// the old files are then as they were and no part is left behind.
class vlUpdate : public QDialog
{
    Q_OBJECT
public:
    // Starts at once, with the server settings of system.ini. An empty target
    // folder means the working directory.
    vlUpdate(const QString &kind, const QString &targetFolder, QWidget *parent = nullptr);
    ~vlUpdate() override;

    // The sum of the listed sizes and the bytes fetched so far.
    qint64 totalBytes() const { return m_total; }
    qint64 doneBytes() const { return m_done; }
    // How the fetch ended (a vlUpdateFetcher::Outcome), -1 while it runs.
    int outcome() const { return m_outcome; }
    // What this run wrote to the error log.
    QStringList loggedLines() const { return m_logged; }

    // Every way of closing stops the transfer first and waits for it to clear
    // up; a cancel while the files are put in place waits for that to finish
    // and then answers Accepted.
    void done(int result) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Wired to the picture button's Clicked(), never to the keyboard's clicked().
    void on_btnCancel_clicked();

    void slot_listed(qint64 totalBytes, int files);
    void slot_progress(qint64 doneBytes);
    void slot_finished(int outcome);
    void slot_log(const QString &line);
    void slot_tlsRefused(const QString &text);
    void slot_unsettled(const QString &inTheWay);
    // Stops the fetch (a swap under way finishes first); returns how it ended.
    int stopFetcher();

    std::unique_ptr<Ui::vlUpdateClass> m_ui;
    vlUpdateFetcher *m_fetcher = nullptr;
    qint64 m_total = 0;
    qint64 m_done = 0;
    int m_outcome = -1;
    QStringList m_logged;
};
