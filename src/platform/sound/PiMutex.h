#pragma once
// A mutex with priority inheritance: while a real-time audio thread waits for it, the thread
// that holds it (the UI thread, in one short update) runs at the waiter's priority, so a busy
// machine cannot park the holder, and with it the audio thread, behind other work.
// Lockable: use it with std::lock_guard.
#include <pthread.h>

namespace sound {

class PiMutex {
  public:
    PiMutex() {
        pthread_mutexattr_t attr;
        pthread_mutexattr_init(&attr);
        // Falls back to a plain mutex where the system has no priority inheritance.
        pthread_mutexattr_setprotocol(&attr, PTHREAD_PRIO_INHERIT);
        pthread_mutex_init(&m_, &attr);
        pthread_mutexattr_destroy(&attr);
    }
    ~PiMutex() { pthread_mutex_destroy(&m_); }
    PiMutex(const PiMutex&) = delete;
    PiMutex& operator=(const PiMutex&) = delete;

    void lock() { pthread_mutex_lock(&m_); }
    bool try_lock() { return pthread_mutex_trylock(&m_) == 0; }
    void unlock() { pthread_mutex_unlock(&m_); }

  private:
    pthread_mutex_t m_;
};

}  // namespace sound
