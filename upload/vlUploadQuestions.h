#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

class QWidget;
class vlFileList;
class vlFileNode;
class vlUploadJournal;
class vlUploadLog;

// The questions about photos that went up before. Before a run: each photo
// whose path the upload log holds, one at a time, with "Yes all" and "No all".
// During the run: each prepared photo whose content went up before under any
// name (the journal's history by content hash), asked one at a time while the
// others go on. Photos the user leaves out leave the list.
class vlUploadQuestions : public QObject
{
    Q_OBJECT
public:
    vlUploadQuestions(vlFileList *list, const vlUploadLog *log, QWidget *dialogParent,
                      QObject *parent = nullptr);
    void setJournal(vlUploadJournal *journal) { m_journal = journal; }

    // Before a run: asks about the photos kept aside (the site may have them)
    // and about the list's photos found in the upload log, and removes those
    // left out.
    void askByPath();
    // A prepared photo: true when it may go on at once; otherwise it waits for
    // the answer (sig_answered) or is left out.
    bool mayGoOn(vlFileNode *node);
    // The run is over: nothing more is asked.
    void stop() { m_running = false; }

signals:
    // The user lets these photos go up; they wait in New until then.
    void sig_goOn(const QList<QPointer<vlFileNode>> &nodes);
    // Photos left out were removed from the list.
    void sig_leftOut();

private:
    void askNext();
    void askAboutKeptAside();
    void leaveOut(const QList<QPointer<vlFileNode>> &nodes);

    vlFileList *m_list;
    const vlUploadLog *m_log;
    QPointer<QWidget> m_dialogParent;
    vlUploadJournal *m_journal = nullptr;
    QList<QPointer<vlFileNode>> m_waiting;
    QSet<const vlFileNode *> m_askedByPath;
    bool m_againAll = false;
    bool m_leaveOutAll = false;
    bool m_asking = false;
    bool m_running = false;
};
