/*
 * Gives each test a fresh editor and plays the user at the modal input box. A box holds its caller
 * in an event loop until it closes, so the answer is queued beforehand as a timeout, which fires
 * inside that loop and works the box's widgets. The remaining helpers build song files and hex,
 * copy event data out of the song and check the toolbar's layout.
 */
#include "shell_support.h"

#include "input_box.h"
#include "menu_bar.h"
#include "midi_out.h"
#include "settings.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Allocated by AnswerNextInputBox and freed by Answer once the box is answered. typeText keeps a
// null text, which leaves the field alone, apart from an empty one, which clears it.
struct PendingAnswer {
    BoxAnswer answer;
    bool typeText;
    std::string text;
    std::string* seen;
};

template <typename T>
T* FindChild(Fl_Window* window) {
    for (int i = 0; i < window->children(); ++i)
        if (auto* widget = dynamic_cast<T*>(window->child(i))) return widget;
    return nullptr;
}

// Fl_Return_Button derives from Fl_Button, so the cast alone would also match the OK button; the
// first plain button is taken.
Fl_Button* FindCancel(Fl_Window* window) {
    for (int i = 0; i < window->children(); ++i) {
        auto* button = dynamic_cast<Fl_Button*>(window->child(i));
        if (button && !dynamic_cast<Fl_Return_Button*>(button)) return button;
    }
    return nullptr;
}

// FLTK widgets read the key from these globals, so they must be set before the event is handed to
// the window.
void SendKey(Fl_Window* window, int key) {
    Fl::e_keysym = key;
    Fl::e_text = const_cast<char*>(key == FL_Enter ? "\r" : "\033");
    Fl::e_length = 1;
    Fl::handle(FL_KEYBOARD, window);
}

void Answer(void* data) {
    auto* pending = static_cast<PendingAnswer*>(data);
    Fl_Window* box = Fl::modal();
    if (box == nullptr) {  // not open yet
        // Tries again in 10 ms with the same data, which therefore must not be freed on this path.
        Fl::repeat_timeout(0.01, Answer, data);
        return;
    }
    Fl_Input* field = FindChild<Fl_Input>(box);
    // Read before the new text is set, since setting the value changes the selection.
    if (pending->seen) {
        // The cursor may be at either end of the selection: position 5 with mark 0 and position 0
        // with mark 5 both give 0 to 5.
        int from = std::min(field->position(), field->mark()), to = std::max(field->position(), field->mark());
        *pending->seen = std::string(field->value()).substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
    }
    if (pending->typeText) field->value(pending->text.c_str());
    switch (pending->answer) {
    case BoxAnswer::OkButton: FindChild<Fl_Return_Button>(box)->do_callback(); break;
    case BoxAnswer::EnterKey: SendKey(box, FL_Enter); break;
    case BoxAnswer::EscapeKey: SendKey(box, FL_Escape); break;
    case BoxAnswer::CloseWindow: box->do_callback(); break;
    case BoxAnswer::CancelButton: FindCancel(box)->do_callback(); break;
    }
    delete pending;
}

// The toolkit's thread support, switched on once before any test as the program does at its
// start: the input's and the audio export's threads wake the window through it.
class ToolkitThreads : public ::testing::Environment {
public:
    void SetUp() override { Fl::lock(); }
};
::testing::Environment* const g_toolkitThreads = ::testing::AddGlobalTestEnvironment(new ToolkitThreads);

}  // namespace

void AnswerNextInputBox(BoxAnswer answer, const char* text, std::string* seen) {
    auto* pending = new PendingAnswer{answer, text != nullptr, text ? text : "", seen};
    Fl::add_timeout(0, Answer, pending);
}

// The globals are reset before the window is created, and the new song comes last, when both are
// in place.
void EditorTest::SetUp() {
    LoadTextResources(TONEWERK_DATA);
    g_document = EditorDocument{};
    g_view = ViewState{};
    g_document.outputDevice = kMidiOutNone;
    ClearSettings();  // no folder or recent files of an earlier test
    ModalScript({});
    CreateMainWindow();
    ASSERT_EQ(NewSong(), 1);
}

void EditorTest::TearDown() {
    DestroyMainWindow();
    ModalScriptEnd();
}

uint32_t EditorTest::TrackCount() const {
    return static_cast<uint32_t>(MidiGet(g_document.song, MIDI_SONG_TRACK_COUNT));
}

std::string EditorTest::WriteSong(const std::string& name, const Bytes& bytes) const {
    std::string path = scratch_.File(name);
    WriteFile(path, bytes);
    return path;
}

// The song hands the data over as an address in a 64-bit integer. The block is the caller's to
// release, so it is copied and then freed; a failed query or a zero address gives empty bytes.
Bytes EditorTest::EventData(uint32_t track, uint32_t index) const {
    uint64_t length = MidiEventGet(g_document.song, track, index, MIDI_EVENT_LENGTH);
    uint64_t address = MidiEventGet(g_document.song, track, index, MIDI_EVENT_DATA);
    if (length == MIDI_FAILURE || address == MIDI_FAILURE || address == 0) return {};
    auto* block = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(address));
    Bytes bytes(block, block + length);
    MidiFreeBuffer(block);
    return bytes;
}

// MetaHex(0x03, "Name") gives 00 FF 03 04 "Name", the text staying in quotes for Hex to read. The
// length is a single byte, so the text must stay below 128 bytes.
std::string MetaHex(uint8_t type, const std::string& text) {
    char head[16];
    std::snprintf(head, sizeof head, "00 FF %02X %02X ", type, static_cast<unsigned>(text.size()));
    return std::string(head) + "\"" + text + "\"";
}

void ExpectToolbarFits(int width) {
    std::vector<const Fl_Widget*> controls;
    for (int id = 0; id < kControlCount; ++id)
        if (IsButton(id) || IsComboBox(id)) controls.push_back(Control(id));
    for (size_t i = 0; i < controls.size(); ++i) {
        ASSERT_NE(controls[i], nullptr) << i;
        const Fl_Widget& a = *controls[i];
        EXPECT_LE(a.x() + a.w(), width) << i;
        EXPECT_LE(a.y() + a.h(), ToolbarHeight()) << i;
        EXPECT_GE(a.y(), MainMenuBar()->y() + MainMenuBar()->h()) << i;
        for (size_t j = 0; j < i; ++j) {
            const Fl_Widget& b = *controls[j];
            // Touching edges count as apart: a control at x 0, 20 wide, does not cover one
            // starting at x 20.
            const bool apart = a.x() + a.w() <= b.x() || b.x() + b.w() <= a.x() || a.y() + a.h() <= b.y() ||
                               b.y() + b.h() <= a.y();
            EXPECT_TRUE(apart) << i << " and " << j;
        }
    }
}
