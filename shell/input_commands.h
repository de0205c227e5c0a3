// The main window's MIDI input: the input box, thru, recording with its count-in, the metronome
// and step input. Everything here runs on the GUI thread; arrivals reach it through the
// toolkit's wake-up from the input's thread.
#pragma once

// Fills the input box and opens its default source. Listing asks the sound systems for their
// ports, so, like the outputs, this follows the window's first paint.
void ListInputDevices();
// The source chosen in the input box.
void ChooseInputDevice();

// Record (R): starts a one-bar count-in at the play position and then records while the song
// plays, into the current track; with Shift held the take replaces what stood in its range.
// Pressed again (or Space, or Stop: EndRecording), it ends the take as one undo step.
void ToggleRecord();
bool Recording();
// Ends a take under way (or its count-in); `stopSong` stops the song, else it pauses there. A
// take whose track was removed meanwhile goes into a new track, which becomes the current one,
// and the user is told.
void EndRecording(bool stopSong);
// Before the song goes (New, Open, quitting): a take under way goes into it as one undo step,
// so that the question about unsaved changes covers it, and step input ends.
void EndTakeAndStepInput();

// Whether a cycle's pass that records replaces the passes before it (the setting "cycle").
void TogglePassReplaces();
void ToggleThru();
void ToggleMetronome();
// Step input (step_input.h): turned on at the play position in the current track. Keys come
// from the input and from the piano letters.
void ToggleStepInput();

// Whether the toggle of button `id` (record, thru, metronome, step input) is on.
bool InputToggleOn(int id);
// Points thru at the current output and track, and the metronome at the current song and its
// signatures; called whenever the buttons are brought up to date.
void FollowOutputAndTrack();
// Closes the input and stops the metronome (the window is going).
void CloseInput();
