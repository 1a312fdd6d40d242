/*
 * Holds a fixed array of worker slots, each with its photo and cancel flag, plus the helper
 * threads for workers 1 and up. Cancel flags are atomics a worker polls without the owner's lock.
 */
#include "photos/vlWorkerCrew.h"

#include <QThread>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

int vlWorkerCrew::defaultSize()
{
    // Clamped to 1..4: 8 cores give 4, and a count of 0 still gives 1.
    return std::clamp(QThread::idealThreadCount(), 1, MaxWorkers);
}

vlWorkerCrew::vlWorkerCrew(int size)
    : m_size(std::clamp(size, 1, MaxWorkers))
{
}

vlWorkerCrew::~vlWorkerCrew()
{
    joinHelpers();
}

void vlWorkerCrew::setSize(int size)
{
    // Ignored while helpers run, since their worker numbers come from the old size.
    if (m_helpers.isEmpty())
        m_size = std::clamp(size, 1, MaxWorkers);
}

bool vlWorkerCrew::isBusyWith(const vlFileNode *node) const
{
    return node && std::any_of(m_slots.begin(), m_slots.begin() + m_size, [node](const Slot &s) {
               return s.node == node;
           });
}

vlFileNode *vlWorkerCrew::anyCurrent() const
{
    for (int i = 0; i < m_size; ++i) {
        if (m_slots[i].node)
            return m_slots[i].node;
    }
    return nullptr;
}

void vlWorkerCrew::claim(int worker, vlFileNode *node)
{
    m_slots[worker].node = node;
    // Cleared on claim so a cancel meant for the previous photo does not stop this one.
    m_slots[worker].cancel.store(false);
}

void vlWorkerCrew::release(int worker)
{
    m_slots[worker].node = nullptr;
}

void vlWorkerCrew::cancel(const vlFileNode *node)
{
    for (int i = 0; i < m_size; ++i) {
        if (m_slots[i].node == node)
            m_slots[i].cancel.store(true);
    }
}

void vlWorkerCrew::cancelAll()
{
    for (int i = 0; i < m_size; ++i)
        m_slots[i].cancel.store(true);
}

void vlWorkerCrew::startHelpers(const std::function<void(int)> &loop)
{
    if (!m_helpers.isEmpty())
        return;
    // Worker 0 is the calling queue thread, so a crew of 4 starts 3 helpers.
    for (int i = 1; i < m_size; ++i) {
        QThread *helper = QThread::create(loop, i);
        m_helpers.append(helper);
        helper->start();
    }
}

void vlWorkerCrew::joinHelpers()
{
    for (QThread *helper : std::as_const(m_helpers)) {
        helper->wait();
        delete helper;
    }
    m_helpers.clear();
}

void vlWorkerCrew::yieldToForeground()
{
    // On Linux a nice value set for a thread id concerns that thread alone.
    // Failing is harmless: the worker then keeps the process's share.
    constexpr int kNiceStep = 5;
    const int now = getpriority(PRIO_PROCESS, 0);
    // Adds 5 to the nice value, capped at 19: 0 becomes 5 and 17 becomes 19.
    setpriority(PRIO_PROCESS, id_t(gettid()), std::min(now + kNiceStep, 19));
}
