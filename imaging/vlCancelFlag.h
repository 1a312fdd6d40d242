#pragma once

#include <atomic>

// A worker's request to stop, polled between pieces of a long decode or
// encode; no flag means the work cannot be cancelled.
inline bool isCancelled(const std::atomic_bool *cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
}
