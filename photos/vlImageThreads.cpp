/*
 * Owns the loader and saving threads, started when the holder is made and stopped and joined when
 * it goes.
 */
#include "photos/vlImageThreads.h"

vlImageThreads::vlImageThreads()
{
    // Started with the priority of the creating thread.
    m_loader.start();
    m_saver.start();
}

vlImageThreads::~vlImageThreads()
{
    stopAndWait();
}

void vlImageThreads::forgetNode(vlFileNode *node)
{
    m_loader.forgetNode(node);
    m_saver.forgetNode(node);
}

void vlImageThreads::stopAndWait()
{
    m_loader.stop();
    m_saver.stop();
    // Both workers are told to stop before either is joined, so they wind down together.
    m_loader.join();
    m_saver.join();
}
