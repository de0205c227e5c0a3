// A mutex whose holder inherits the priority of the highest waiter. The player's timer thread
// runs at real-time priority and shares a song's lock with ordinary threads: with a plain mutex,
// a holder preempted by some busy thread would keep the player waiting for milliseconds.
#pragma once

#include <pthread.h>

class PriorityMutex {
public:
    PriorityMutex();
    ~PriorityMutex();
    PriorityMutex(const PriorityMutex&) = delete;
    PriorityMutex& operator=(const PriorityMutex&) = delete;
    void lock();
    void unlock();

private:
    pthread_mutex_t mutex_;
};
