// A small stand-in for window messages: receivers ("windows") identified by a number, a
// process-wide queue that any thread may post to, and delivery on the thread that calls
// message_dispatch. The player posts its progress message through it.
#pragma once

#include <cstdint>

using MessageReceiver = void (*)(void* user, uint32_t message, uint64_t first, uint64_t second);

// A new receiver; its number is never 0 and never reused.
uint64_t message_window_create(MessageReceiver receiver, void* user);
// Removes the receiver and every message still queued for it.
void message_window_destroy(uint64_t window);
bool message_window_exists(uint64_t window);

// False when the receiver does not exist.
bool message_post(uint64_t window, uint32_t message, uint64_t first, uint64_t second);
// Delivers every message queued so far, oldest first; returns how many were delivered.
int message_dispatch();
// Drops every queued message with this id, whatever its receiver.
void message_remove(uint32_t message);
