/*
 * Decides, by asking the user, which photos that went up before are sent again. askByPath() runs
 * its dialogs at once before the run and notes each photo it asked about, so mayGoOn() passes
 * those later. mayGoOn() puts other photos with a known upload into a waiting list, which
 * askNext() works through one dialog at a time in later event-loop turns. A "Yes all" or "No all"
 * answer sets a flag that settles later photos without a dialog, and stop() ends the asking.
 */
#include "upload/vlUploadQuestions.h"

#include "photos/vlFileList.h"
#include "photos/vlFileNode.h"
#include "upload/vlUploadAgainBox.h"
#include "upload/vlUploadJob.h"
#include "upload/vlUploadJournal.h"
#include "upload/vlUploadLog.h"
#include "widgets/vlMessageBox.h"

vlUploadQuestions::vlUploadQuestions(vlFileList *list, const vlUploadLog *log, QWidget *dialogParent,
                                     QObject *parent)
    : QObject(parent)
    , m_list(list)
    , m_log(log)
    , m_dialogParent(dialogParent)
{
}

void vlUploadQuestions::askByPath()
{
    m_askedByPath.clear();
    m_waiting.clear();
    m_againAll = false;
    m_leaveOutAll = false;
    m_running = true;
    // Asked first: photos removed there are gone before the path loop reads the list.
    askAboutKeptAside();
    const QSet<QString> &uploaded = m_log->uploadedPaths();
    QList<QPointer<vlFileNode>> leaveOut;
    bool noAll = false;
    for (const QPointer<vlFileNode> &node : m_list->allNodes()) {
        if (!node || !uploaded.contains(node->absoluteFilePath()))
            continue;
        // After "No all", the remaining logged photos are collected without a dialog.
        if (noAll) {
            leaveOut.append(node);
            continue;
        }
        vlUploadAgainBox dialog(node, m_dialogParent);
        dialog.exec();
        const int answer = dialog.answer();
        // Asked once per run: its content is not asked about again.
        m_askedByPath.insert(node);
        if (answer == vlUploadAgainBox::Yes)
            continue;
        if (answer == vlUploadAgainBox::YesAll) {
            m_againAll = true;
            // The rest are neither asked nor noted, but m_againAll lets mayGoOn() pass them.
            break;
        }
        // Every answer but Yes and "Yes all" leaves the photo out.
        leaveOut.append(node);
        if (answer == vlUploadAgainBox::NoAll)
            noAll = true;
    }
    if (!leaveOut.isEmpty())
        m_list->removeNodes(leaveOut);
}

void vlUploadQuestions::askAboutKeptAside()
{
    QList<vlUploadJob *> aside;
    QList<QPointer<vlFileNode>> nodes;
    for (const QPointer<vlFileNode> &node : m_list->allNodes()) {
        if (auto *job = node ? qobject_cast<vlUploadJob *>(node->job()) : nullptr;
            job && job->isKeptAside()) {
            aside.append(job);
            nodes.append(node);
        }
    }
    if (aside.isEmpty())
        return;
    const QString text = tr("%n photo(s) may already be in the album: the site did not answer their "
                            "registration and the album's count could not tell. Check the album on the site "
                            "first. Send them again anyway?",
                            nullptr, int(aside.size()));
    // One question covers every kept-aside photo: any answer but OK removes them together.
    if (vlMessageBox::ask(m_dialogParent, text) != vlMessageBox::Answer::OK) {
        m_list->removeNodes(nodes);
        return;
    }
    for (vlUploadJob *job : std::as_const(aside))
        job->sendAgain();
}

bool vlUploadQuestions::mayGoOn(vlFileNode *node)
{
    if (m_againAll || m_askedByPath.contains(node) || !m_journal
        || !m_journal->uploadedBefore(node->contentHash()))
        return true;
    if (m_leaveOutAll) {
        leaveOut({node});
        return false;
    }
    m_waiting.append(node);
    // Queued so no dialog opens inside the caller; several queued calls do no harm, as each takes
    // one photo and returns at once while a dialog is up.
    QMetaObject::invokeMethod(this, &vlUploadQuestions::askNext, Qt::QueuedConnection);
    return false;
}

void vlUploadQuestions::askNext()
{
    // A queued call that runs inside the dialog's own event loop returns here; the call at the end
    // takes up the waiting photos afterwards.
    if (m_asking || !m_running)
        return;
    QPointer<vlFileNode> node;
    while (!node && !m_waiting.isEmpty())
        node = m_waiting.takeFirst();
    if (!node)
        return;
    // With no journal, or no upload found now, the photo goes on as after Yes, without a dialog.
    const std::optional<vlUploadJournal::Previous> previous
        = m_journal ? m_journal->uploadedBefore(node->contentHash()) : std::nullopt;
    int answer = vlUploadAgainBox::Yes;
    if (previous) {
        m_asking = true;
        vlUploadAgainBox dialog(node, m_dialogParent);
        dialog.setUploadedBefore(previous->albumName, previous->day);
        dialog.exec();
        answer = dialog.answer();
        m_asking = false;
    }
    // The window may have closed meanwhile, or the photo gone.
    if (!m_running || !node || node->state() != vlFileNode::New)
        return;
    QList<QPointer<vlFileNode>> these {node};
    // "Yes all" and "No all" carry every waiting photo along, and the flag settles those mayGoOn()
    // meets later.
    if (answer == vlUploadAgainBox::YesAll || answer == vlUploadAgainBox::NoAll) {
        these += std::exchange(m_waiting, {});
        (answer == vlUploadAgainBox::YesAll ? m_againAll : m_leaveOutAll) = true;
    }
    if (answer == vlUploadAgainBox::Yes || answer == vlUploadAgainBox::YesAll)
        emit sig_goOn(these);
    else
        leaveOut(these);
    if (!m_waiting.isEmpty())
        QMetaObject::invokeMethod(this, &vlUploadQuestions::askNext, Qt::QueuedConnection);
}

void vlUploadQuestions::leaveOut(const QList<QPointer<vlFileNode>> &nodes)
{
    // Not inside a photo's own notification: removing it destroys it.
    QMetaObject::invokeMethod(
        this,
        [this, nodes] {
            m_list->removeNodes(nodes);
            emit sig_leftOut();
        },
        Qt::QueuedConnection);
}
