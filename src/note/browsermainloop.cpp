/*
 * Holds one process-wide owner that creates the worker threads in increasing id order and destroys
 * them in reverse.
 */
#include "browsermainloop.h"

#include "notethreadimpl.h"

#include <QDebug>

using silk::NoteThread;

BrowserMainLoop *BrowserMainLoop::GetInstance()
{
    // Leaked on purpose, so no static destructor ever touches the threads.
    static BrowserMainLoop *instance = new BrowserMainLoop; // never destroyed, see header
    return instance;
}

BrowserMainLoop::BrowserMainLoop() = default;
BrowserMainLoop::~BrowserMainLoop() = default;

void BrowserMainLoop::CreateThreads()
{
    ShutdownThreads();
    for (int id = NoteThread::DB; id < NoteThread::ID_COUNT; ++id) {
        threads_[id] = std::make_unique<silk::NoteThreadImpl>(static_cast<NoteThread::ID>(id));
        if (!threads_[id]->Start())
            qFatal("Failed to start the browser thread: id == %d", id);
    }
}

void BrowserMainLoop::ShutdownThreads()
{
    // The loop stops above UI, so the UI slot and any below it are never reset here.
    for (int id = NoteThread::ID_COUNT - 1; id > NoteThread::UI; --id)
        threads_[id].reset();
}
