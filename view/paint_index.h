// What the current track's paint needs of the events before its start, kept per state of the
// song until it changes. The tracks' notes, which the view draws behind the current track's
// and in the overview, are read and kept with the tracks' summaries (track_summaries.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the current track's paint, which starts near the view's left edge, needs to know of the
// events before its start to draw as a pass over the whole track would (track_content.cpp).
struct TrackPaintIndex {
    struct BankSelect {
        uint32_t index;  // of the bank select; the state holds from the next event on
        int msb, lsb;    // -1: none yet
    };
    struct Label {
        uint32_t index, tick;
        std::string text;
    };
    // A pass starting after `afterIndex` and at most at `throughIndex` would pair a key's notes
    // otherwise than a whole pass: a note opened before the start still sounds at a later
    // note-on of its key, and its note-off would end that note instead.
    struct PairingGap {
        uint32_t afterIndex, throughIndex;
    };
    std::vector<BankSelect> bankSelects;  // by index
    std::vector<Label> labels;            // by index
    std::vector<PairingGap> pairingGaps;  // by index, apart from each other
};

// The paint index of a track of the document's song, made on first use, held as the spans are.
const TrackPaintIndex& PaintIndexOfTrack(uint32_t track);
