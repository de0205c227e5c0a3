// The decoder's plain-text listing of a song, one line per event:
//
//   'ÿ' replaces byte 0x00.
//
//   Track 0:
//   0:<tab>3<tab>Bass  42 61 73 73
//   0:<tab>c0<tab>05
//   0:<tab>2f<tab>
//
// Each event line holds its tick and ":", its status in lowercase hex (a meta event's type),
// then for meta and system-exclusive events other than a tempo their bytes as characters padded
// to the track's text width plus two, and last its data bytes in hex, each followed by a blank.
// The text width is the greatest length field (0-255) of the track's block events, at least 2;
// a longer block lists all its bytes. A byte shown as a character is read as Latin-1 and written
// as UTF-8; a zero byte shows as ÿ, and line feeds, carriage returns, vertical tabs and form
// feeds as blanks, so that every event keeps to one line. Two empty lines end each track.
#pragma once

#include "tonewerk_engine.h"

#include <cstdint>
#include <string>

// A listing being built a piece at a time.
struct ListingProgress {
    MidiSong* song = nullptr;
    uint32_t trackCount = 0;
    uint64_t eventTotal = 0, eventsListed = 0;
    uint32_t track = 0;         // the track being listed
    bool trackStarted = false;  // its first line is written
    uint32_t trackEvents = 0;
    uint32_t nextEvent = 0;
    uint32_t textWidth = 0;
    bool headerWritten = false;
    bool done = false;
};

ListingProgress StartListing(MidiSong* song);
// Appends the lines of about `eventBudget` more events to `text` (at least one event's, and
// every line of a track without events). False once the listing is complete.
bool ContinueListing(ListingProgress& progress, std::string& text, uint32_t eventBudget);
// How much of the listing is built, 0-100.
int ListingPercent(const ListingProgress& progress);

// The whole listing at once.
std::string SongListing(MidiSong* song);
