/*
 * Works out new note velocities and either writes them to the track as one edit or shows them as a
 * preview. Both paths find their targets with TargetsOf and compute through ChangedVelocity, so
 * the preview follows the same arithmetic as the edit. The preview lives in one shared g_preview,
 * which ShowVelocityPreview fills, ShownVelocity reads and EndVelocityPreview clears.
 */
#include "velocity_tools.h"

#include "document.h"
#include "edit_bracket.h"
#include "engine_copies.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMinVelocity = 1, kMaxVelocity = 127;
constexpr double kWhole = 100;  // percent

struct VelocityPreview {
    bool on = false;
    uint16_t track = 0;
    VelocityChange change;
    VelocityTargets targets;
};
VelocityPreview g_preview;

int Velocity(double value) {
    // Rounded first, then clamped: 63.5 becomes 64, while 0.4 rounds to 0 and is raised to 1.
    return static_cast<int>(std::clamp<long>(std::lround(value), kMinVelocity, kMaxVelocity));
}

VelocityTargets TargetsOf(const NoteSpanCopy& notes) {
    VelocityTargets targets;
    targets.selectedOnly = notes.AnySelected();
    for (uint32_t s = 0; s < notes.spans.count; ++s) {
        const MidiEvent& on = notes.On(s);
        if (targets.selectedOnly && !on.mark) continue;
        // The first target sets both ends; otherwise the initial 0 would win every minimum and a
        // ramp would start at tick 0.
        targets.firstTick = targets.any ? std::min<int64_t>(targets.firstTick, on.tick) : on.tick;
        targets.lastTick = targets.any ? std::max<int64_t>(targets.lastTick, on.tick) : on.tick;
        targets.any = true;
    }
    return targets;
}

}  // namespace

VelocityTargets FindVelocityTargets(uint16_t track) { return TargetsOf(NoteSpanCopy(g_document.song, track)); }

int ChangedVelocity(const VelocityChange& change, const VelocityTargets& targets, int velocity, int64_t tick) {
    switch (change.operation) {
    case VelocityOperation::kSet: return Velocity(change.value);
    case VelocityOperation::kAdd: return Velocity(velocity + change.value);
    case VelocityOperation::kScale: return Velocity(velocity * (change.percent / kWhole));
    case VelocityOperation::kRamp: {
        const int64_t span = targets.lastTick - targets.firstTick;
        // For a ramp from 40 to 100 over ticks 0 to 1920, a note at tick 480 has share 0.25 and
        // gets 40 + 60 * 0.25 = 55.
        const double share = span > 0 ? static_cast<double>(tick - targets.firstTick) / static_cast<double>(span) : 0;
        return Velocity(change.value + (change.toValue - change.value) * std::clamp(share, 0.0, 1.0));
    }
    case VelocityOperation::kCompress:
        // Around 80, a velocity of 100 becomes 90 at 50 percent and 120 at 200 percent.
        return Velocity(change.value + (velocity - change.value) * (change.percent / kWhole));
    }
    return Velocity(velocity);
}

bool ChangeVelocities(uint16_t track, const VelocityChange& change) {
    NoteSpanCopy notes(g_document.song, track);
    const VelocityTargets targets = TargetsOf(notes);
    bool changed = false;
    for (uint32_t s = 0; s < notes.spans.count; ++s) {
        MidiEvent& on = notes.On(s);
        if (targets.selectedOnly && !on.mark) continue;
        const int velocity = ChangedVelocity(change, targets, on.data.bytes[1], on.tick);
        // Notes that keep their velocity do not count as changed, so a change without effect never
        // reaches EditReplaceEvents.
        if (velocity == on.data.bytes[1]) continue;
        on.data.bytes[1] = static_cast<uint8_t>(velocity);
        changed = true;
    }
    return changed && EditReplaceEvents(track, notes.copy.count, notes.copy.events);
}

void ShowVelocityPreview(uint16_t track, const VelocityChange& change) {
    // This must come before the assignments below, as it compares with the previous preview. Later
    // calls for the same track replace just the change and do not copy the track's notes again.
    if (!g_preview.on || g_preview.track != track) g_preview.targets = FindVelocityTargets(track);
    g_preview.on = true;
    g_preview.track = track;
    g_preview.change = change;
}

void EndVelocityPreview() { g_preview = VelocityPreview{}; }

int ShownVelocity(uint16_t track, const MidiEvent& noteOn) {
    const int velocity = noteOn.data.bytes[1];
    // The mark is read from the note passed in, but whether marks matter was settled when the
    // targets were found.
    if (!g_preview.on || g_preview.track != track || (g_preview.targets.selectedOnly && !noteOn.mark)) return velocity;
    return ChangedVelocity(g_preview.change, g_preview.targets, velocity, noteOn.tick);
}
