// Registries: the live song handles, and the true sizes of blocks longer than 255 bytes.
#include "song_model.h"

#include "memory.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace {

// Lock order: handle registry, then a song's lock. Holding the registry lock while taking
// the song lock means a song cannot be unregistered and freed between being found and
// being locked.
std::mutex& HandleLock() {
    static std::mutex lock;
    return lock;
}
std::unordered_set<const MidiSong*>& LiveSongs() {
    static std::unordered_set<const MidiSong*> songs;
    return songs;
}

std::mutex& BlockLock() {
    static std::mutex lock;
    return lock;
}
std::unordered_map<const void*, uint32_t>& LongBlocks() {
    static std::unordered_map<const void*, uint32_t> blocks;
    return blocks;
}

constexpr uint32_t kShortBlockMax = 255;

}  // namespace

void RegisterSong(MidiSong* song) {
    std::lock_guard<std::mutex> guard(HandleLock());
    LiveSongs().insert(song);
}

SongHandle::SongHandle(MidiSong* song) : song_(nullptr) {
    std::lock_guard<std::mutex> guard(HandleLock());
    if (song != nullptr && LiveSongs().count(song) != 0) {
        song->lock.lock();
        song_ = song;
    }
}

SongHandle::~SongHandle() {
    if (song_ != nullptr) song_->lock.unlock();
}

bool UnregisterSong(MidiSong* song) {
    {
        std::lock_guard<std::mutex> guard(HandleLock());
        if (song == nullptr || LiveSongs().erase(song) == 0) return false;
    }
    // A call that found the song before it left the registry still holds its lock.
    std::lock_guard<PriorityMutex> wait(song->lock);
    return true;
}

uint8_t* AllocBlock(uint32_t size) {
    auto* block = static_cast<uint8_t*>(std::calloc(size == 0 ? 1 : size, 1));
    if (block != nullptr && size > kShortBlockMax) {
        std::lock_guard<std::mutex> guard(BlockLock());
        LongBlocks()[block] = size;
    }
    return block;
}

void ForgetBlock(const void* block) {
    std::lock_guard<std::mutex> guard(BlockLock());
    LongBlocks().erase(block);
}

uint32_t BlockSize(const MidiEvent& event) {
    if (event.data.block == nullptr) return 0;
    if (event.length < kShortBlockMax) return event.length;
    std::lock_guard<std::mutex> guard(BlockLock());
    auto found = LongBlocks().find(event.data.block);
    return found == LongBlocks().end() ? event.length : found->second;
}

void SetBlock(MidiEvent& event, uint8_t* block, uint32_t size) {
    event.data.block = block;
    event.length = static_cast<uint8_t>(size > kShortBlockMax ? kShortBlockMax : size);
}

bool CopyBlock(MidiEvent& event, const MidiEvent& source) {
    uint32_t size = BlockSize(source);
    if (size == 0 || source.data.block == nullptr) {
        event.data.block = nullptr;
        event.length = 0;
        return true;
    }
    uint8_t* block = AllocBlock(size);
    if (block == nullptr) return false;
    std::memcpy(block, source.data.block, size);
    SetBlock(event, block, size);
    return true;
}

void FreeEventBlock(MidiEvent& event) {
    if (!IsBlockStatus(event.status) || event.data.block == nullptr) return;
    if (event.length == kShortBlockMax) ForgetBlock(event.data.block);
    std::free(event.data.block);
    event.data.block = nullptr;
}

void FreeEventArray(MidiEvent* events) {
    memory_array_free(events);
}

void FreeEventBlocks(MidiEvent* events, uint32_t count) {
    // Most events hold no block: the check comes first, so that a large array costs one plain scan.
    for (uint32_t i = 0; i < count; ++i)
        if (IsBlockStatus(events[i].status)) FreeEventBlock(events[i]);
}

void FreeEvents(MidiEvent* events, uint32_t count) {
    if (events == nullptr) return;
    FreeEventBlocks(events, count);
    FreeEventArray(events);
}
