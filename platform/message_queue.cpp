/*
 * Receivers and pending messages sit in one process-wide queue object under one mutex. Posting
 * appends only for a receiver that is registered, and destroying a receiver takes its pending
 * messages along in the same locked step. Dispatch takes messages from the front one at a time and
 * calls the receiver on the dispatching thread with the mutex released.
 */
#include "message_queue.h"

#include <deque>
#include <mutex>
#include <unordered_map>

namespace {

struct Receiver {
    MessageReceiver receiver;
    void* user;
};

struct Message {
    uint64_t window;
    uint32_t message;
    uint64_t first, second;
};

struct Queue {
    std::mutex lock;
    std::unordered_map<uint64_t, Receiver> windows;
    std::deque<Message> pending;
    uint64_t nextWindow = 1;
};

Queue& TheQueue() {
    static Queue queue;
    return queue;
}

}  // namespace

uint64_t message_window_create(MessageReceiver receiver, void* user) {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    uint64_t window = q.nextWindow++;
    q.windows[window] = Receiver{receiver, user};
    return window;
}

void message_window_destroy(uint64_t window) {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    q.windows.erase(window);
    for (auto it = q.pending.begin(); it != q.pending.end();)
        it = it->window == window ? q.pending.erase(it) : it + 1;
}

bool message_window_exists(uint64_t window) {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    return q.windows.count(window) != 0;
}

bool message_post(uint64_t window, uint32_t message, uint64_t first, uint64_t second) {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    // Checked under the same lock as the push, so a destroy cannot fall between them and leave a
    // message queued for a receiver that is gone.
    if (q.windows.count(window) == 0) return false;
    q.pending.push_back(Message{window, message, first, second});
    return true;
}

int message_dispatch() {
    Queue& q = TheQueue();
    int delivered = 0;
    for (;;) {
        Message m;
        Receiver r;
        {
            std::lock_guard<std::mutex> guard(q.lock);
            // The queue is looked at afresh each round, so what a receiver posts during its call
            // is delivered by this same dispatch.
            if (q.pending.empty()) return delivered;
            m = q.pending.front();
            q.pending.pop_front();
            auto found = q.windows.find(m.window);
            if (found == q.windows.end()) continue;
            // Copied, because the map entry may be erased once the lock is released.
            r = found->second;
        }
        // Delivered outside the lock: a receiver may post, remove or close songs.
        if (r.receiver != nullptr) r.receiver(r.user, m.message, m.first, m.second);
        ++delivered;
    }
}

void message_remove(uint32_t message) {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    for (auto it = q.pending.begin(); it != q.pending.end();)
        it = it->message == message ? q.pending.erase(it) : it + 1;
}
