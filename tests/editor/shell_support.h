// Shared set-up of the shell's tests: the editor's texts, a main window with a new song, scripted
// modal questions, answers for the input box, and small songs written as files.
#pragma once

#include "command_table.h"
#include "controls.h"
#include "document.h"
#include "file_commands.h"
#include "idle_loop.h"
#include "main_window.h"
#include "modal_questions.h"
#include "test_support.h"
#include "text_resources.h"
#include "toolbar_state.h"
#include "view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A main window with a fresh one-track song, no output device, and every question scripted.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    MidiSong* Song() const { return g_document.song; }
    uint32_t TrackCount() const;
    // Writes an SMF to the scratch folder and returns its path.
    std::string WriteSong(const std::string& name, const Bytes& bytes) const;
    // The data bytes of event `index` of `track`.
    Bytes EventData(uint32_t track, uint32_t index) const;

    ScratchDir scratch_;
};

// How the next input box is answered.
enum class BoxAnswer { OkButton, EnterKey, EscapeKey, CloseWindow, CancelButton };
// Answers the next input box that opens: types `text` (unless it is null) and answers.
// `seen` receives the text that was selected when the box opened (all of it, as a rule).
void AnswerNextInputBox(BoxAnswer answer, const char* text, std::string* seen = nullptr);

// Every control of the toolbar shows whole within `width` pixels and the toolbar's band, below
// the menu bar, and none covers another.
void ExpectToolbarFits(int width);

// A meta event as track-body hex: delta 0, FF, type, length, bytes.
std::string MetaHex(uint8_t type, const std::string& text);
