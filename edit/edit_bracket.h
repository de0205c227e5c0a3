// The one way the editor changes its song. Every change runs inside BeginEdit/EndEdit, which
// hold the player suspended around it and record it as one undo step, and goes through the
// Edit* functions below, which note what each engine call is about to touch.
//
// Brackets nest: only the outermost pair suspends and resumes the player and records a step,
// so an operation that calls another makes one step. The outermost end resumes the player
// with its channel state chased, and, when the song changed, clears the saved flag and tells
// the shell (scroll ranges, redraw, title). A step that changed nothing is not recorded. When
// an engine call inside the bracket failed, the end puts the song back as it was at the
// outermost begin and records nothing.
//
// Each step has a name, which the undo history lists: the first name a begin of the bracket
// gave, else the name of the command being run (SetCommandStepName), else "Edit".
#pragma once

#include "tonewerk_engine.h"

#include <cstdint>

struct EventCopy;

void BeginEdit(const char* name = nullptr);
void EndEdit();
// The step name of the command now running, from its menu label (without the underline mark
// and a closing "..."); null when the command is done.
void SetCommandStepName(const char* label);
int EditDepth();

// Each of these opens a bracket of its own around the engine call, so it may also be called
// alone. The results are the engine's. The event edits keep the track's end-of-track event
// where it was, or where an end-of-track event among the given events puts it, unless an event
// now lies past it (the engine alone would move it to the last event).
int32_t EditInsertTrack(uint32_t position);
int32_t EditRemoveTrack(uint32_t track);
// Swaps two tracks (the engine's track position property).
uint64_t EditSwapTracks(uint32_t track, uint32_t other);
uint32_t EditInsertEvents(uint32_t track, uint32_t count, const MidiEvent* events);
// A range that holds no event removes nothing and is not a failure.
uint32_t EditRemoveEvents(uint32_t track, uint64_t from, uint64_t to, uint32_t unit);
// Puts `events` in place of all of the track's events; the track keeps its place and mute flag.
// A caller may hand over `now`, a copy of all of the track's events taken inside the bracket with
// nothing changed since: where the step holds no copy of the track yet, it keeps that one (`now`
// is left empty) instead of copying a large track a second time.
bool EditReplaceEvents(uint32_t track, uint32_t count, const MidiEvent* events, EventCopy* now = nullptr);
uint64_t EditSetDivision(uint32_t division);
// Copies the track for the undo step before the open bracket changes what only undo would
// otherwise miss, its marks (the selection). False when the copy failed; then change nothing.
bool EditKeepMarks(uint32_t track);
