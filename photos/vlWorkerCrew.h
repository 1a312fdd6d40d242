#pragma once

#include <QList>

#include <array>
#include <atomic>
#include <functional>

class QThread;
class vlFileNode;

// The workers of one queue: the queue's own thread (worker 0) and up to three
// helpers started when work first comes, as many in all as the machine has
// cores, at most four. Each worker holds at most one photo at a time; the
// queue's owner reads and changes the slots only under its own lock.
class vlWorkerCrew
{
public:
    static constexpr int MaxWorkers = 4;
    // As many as there are cores, at most MaxWorkers.
    static int defaultSize();

    explicit vlWorkerCrew(int size = defaultSize());
    ~vlWorkerCrew();
    vlWorkerCrew(const vlWorkerCrew &) = delete;
    vlWorkerCrew &operator=(const vlWorkerCrew &) = delete;

    int size() const { return m_size; }
    // Before any work: how many workers (1 to MaxWorkers).
    void setSize(int size);

    // Under the owner's lock.
    bool isBusyWith(const vlFileNode *node) const;
    vlFileNode *current(int worker) const { return m_slots[worker].node; }
    vlFileNode *anyCurrent() const;
    void claim(int worker, vlFileNode *node);
    void release(int worker);
    std::atomic_bool *cancelFlag(int worker) { return &m_slots[worker].cancel; }
    void cancel(const vlFileNode *node);
    void cancelAll();
    // Starts the helpers (workers 1 and up), each running `loop(worker)`, once.
    void startHelpers(const std::function<void(int)> &loop);
    // Waits for the helpers to end (their loops must have been told to).
    void joinHelpers();

    // Lowers the calling worker's share of the processor (a higher nice value
    // for this thread alone), so that while photos are prepared the window,
    // the transfers and the registrations are served first and keep pace.
    static void yieldToForeground();

private:
    struct Slot
    {
        vlFileNode *node = nullptr;
        std::atomic_bool cancel {false};
    };
    int m_size;
    std::array<Slot, MaxWorkers> m_slots;
    QList<QThread *> m_helpers;
};
