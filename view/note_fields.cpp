#include "note_fields.h"

#include "appearance.h"
#include "change_notice.h"
#include "document.h"
#include "meter_map.h"
#include "text_resources.h"
#include "view.h"
#include "view_internal.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

// Pixels at a UI scale of 100 %, laid out through Scaled().
constexpr int kRowHeight = 24;
constexpr int kBoxHeight = 20;
constexpr int kFontSize = 12;
constexpr int kGap = 6;  // between a label and its box, and after the box
constexpr int kBoxWidths[kNotePropertyCount] = {150, 90, 60, 60, 60};
constexpr int kMaxDigits = 9;  // keeps every typed number far inside 64 bits
constexpr int kQuartersPerWhole = 4;

class FieldBox : public Fl_Input {
public:
    FieldBox(int x, int y, int w, int h, NoteProperty property) : Fl_Input(x, y, w, h), property_(property) {}
    int handle(int event) override;
    NoteProperty Property() const { return property_; }

private:
    NoteProperty property_;
};

struct NoteFieldsRow {
    Fl_Group* row = nullptr;
    FieldBox* boxes[kNotePropertyCount] = {};
    std::string texts[kNotePropertyCount];  // what each box was last filled with
    bool shown = false;
    // What the boxes were last filled from, to skip reading the track again while the song plays.
    MidiSong* song = nullptr;
    uint16_t track = 0;
    uint64_t trackChangeId = 0;
    bool filled = false;
};
NoteFieldsRow g_noteFields;

MidiSong* Song() { return g_document.song; }

// A beat of the bar's meter in ticks, exactly: a whole note over 2^exponent.
TickFraction BeatOf(const MeterMap& map, const BarSpan& bar) {
    return {kQuartersPerWhole * map.division, int64_t{1} << bar.denominatorExponent};
}

std::string FormatValue(NoteProperty property, int64_t value) {
    if (property == kNoteStart) {
        const MeterPosition at = MeterPositionAt(CurrentMeterMap(), value);
        return std::to_string(at.bar + 1) + "." + std::to_string(at.beat + 1) + "." + std::to_string(at.tickInBeat);
    }
    return std::to_string(property == kNoteChannel ? value + 1 : value);
}

std::string FormatRange(NoteProperty property, const ValueRange& range) {
    const std::string lowest = FormatValue(property, range.lowest);
    return range.lowest == range.highest ? lowest : lowest + "-" + FormatValue(property, range.highest);
}

bool ReadNumber(const std::string& digits, int64_t* value) {
    if (digits.empty() || digits.size() > kMaxDigits) return false;
    for (const char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    *value = std::stoll(digits);
    return true;
}

// "bar.beat.tick" as people count (from 1.1.0); the beat and tick may be left out.
bool ReadPosition(const std::string& text, int64_t* tick) {
    int64_t parts[3] = {1, 1, 0};
    size_t from = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t dot = text.find('.', from);
        const std::string part = text.substr(from, dot == std::string::npos ? std::string::npos : dot - from);
        if (!ReadNumber(part, &parts[i])) return false;
        if (dot == std::string::npos) break;
        if (i == 2) return false;
        from = dot + 1;
    }
    if (parts[0] < 1 || parts[1] < 1) return false;
    const MeterMap& map = CurrentMeterMap();
    const int64_t barStart = BarStartTick(map, parts[0] - 1);
    const BarSpan bar = BarAt(map, barStart);
    *tick = barStart + LineOffset(parts[1] - 1, BeatOf(map, bar)) + parts[2];
    return true;
}

// What a box's text asks for: "+n" or "-n" a change by n, else a value as the box shows it.
bool ReadChange(NoteProperty property, std::string text, NoteChange* change) {
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    text.erase(std::remove_if(text.begin(), text.end(), space), text.end());
    if (text.empty()) return false;
    if (text[0] == '+' || text[0] == '-') {
        int64_t by = 0;
        if (!ReadNumber(text.substr(1), &by)) return false;
        *change = NoteChange{true, text[0] == '-' ? -by : by};
        return true;
    }
    int64_t value = 0;
    if (property == kNoteStart ? !ReadPosition(text, &value) : !ReadNumber(text, &value)) return false;
    *change = NoteChange{false, property == kNoteChannel ? value - 1 : value};
    return true;
}

void Fill(bool force) {
    NoteFieldsRow& in = g_noteFields;
    if (!in.row || !in.shown) return;
    const uint16_t track = g_view.currentTrack;
    const uint64_t changeId = MidiTrackGet(Song(), track, MIDI_TRACK_CHANGE_ID);
    const bool playing = MidiGet(Song(), MIDI_SONG_STATE) == MIDI_STATE_PLAYING;
    const bool same = in.filled && in.song == Song() && in.track == track && in.trackChangeId == changeId;
    if (playing && same && !force) return;
    in.song = Song();
    in.track = track;
    in.trackChangeId = changeId;
    in.filled = true;
    const SelectedNotesSummary summary = SummariseSelectedNotes(track);
    for (int p = 0; p < kNotePropertyCount; ++p) {
        FieldBox* box = in.boxes[p];
        // What is being typed stays.
        if (box == Fl::focus()) continue;
        const std::string text = summary.count ? FormatRange(static_cast<NoteProperty>(p), summary.values[p]) : "";
        in.texts[p] = text;
        if (text != box->value()) box->value(text.c_str());
        if (summary.count && !box->active()) box->activate();
        if (!summary.count && box->active()) box->deactivate();
    }
}

// Enter: the typed change for every selected note, then the keyboard back to the piano roll.
void OnEnter(Fl_Widget* widget, void*) {
    auto* box = static_cast<FieldBox*>(widget);
    NoteChange change;
    const std::string text = box->value();
    // What the notes show already, a range among them, asks for nothing; other text that reads
    // as no change is refused, and stays to be corrected.
    if (text != g_noteFields.texts[box->Property()]) {
        if (!ReadChange(box->Property(), text, &change)) {
            fl_beep();
            box->take_focus();
            return;
        }
        ChangeSelectedNotes(g_view.currentTrack, box->Property(), change);
    }
    FocusView();
    Fill(true);
    NotifyChange(kNoticeRedraw);
}

int FieldBox::handle(int event) {
    if (event == FL_KEYBOARD && Fl::event_key() == FL_Escape) {
        FocusView();
        Fill(true);
        return 1;
    }
    const int handled = Fl_Input::handle(event);
    // Text typed and left without Enter goes back to what the notes say.
    if (event == FL_UNFOCUS) Fill(true);
    return handled;
}

}  // namespace

void CreateNoteFields() {
    NoteFieldsRow& in = g_noteFields;
    in.row = new Fl_Group(0, 0, 1, 1);
    in.row->box(FL_FLAT_BOX);
    in.row->copy_tooltip(UiString(kUiNoteFieldsTip).c_str());
    for (int p = 0; p < kNotePropertyCount; ++p) {
        auto* box = new FieldBox(0, 0, 1, 1, static_cast<NoteProperty>(p));
        box->copy_label(UiString(kUiFirstNoteFieldLabel + p).c_str());
        box->labelsize(Scaled(kFontSize));
        box->textsize(Scaled(kFontSize));
        box->align(FL_ALIGN_LEFT);
        box->when(FL_WHEN_ENTER_KEY_ALWAYS);
        box->callback(OnEnter);
        box->copy_tooltip(UiString(kUiNoteFieldsTip).c_str());
        box->deactivate();
        in.boxes[p] = box;
    }
    in.row->end();
    in.row->hide();
}

void ForgetNoteFields() {
    g_noteFields.row = nullptr;
    std::fill(std::begin(g_noteFields.boxes), std::end(g_noteFields.boxes), nullptr);
    g_noteFields.filled = false;
}

void ShowNoteFields(bool shown) {
    g_noteFields.shown = shown;
    g_noteFields.filled = false;
    RelayoutView();
}

bool NoteFieldsShown() { return g_noteFields.shown; }

int NoteFieldsHeight() { return g_noteFields.shown ? Scaled(kRowHeight) : 0; }

void PlaceNoteFields(const ViewRect& area) {
    NoteFieldsRow& in = g_noteFields;
    if (!in.row) return;
    in.row->resize(area.left, area.top, std::max(area.right - area.left, 1), std::max(area.bottom - area.top, 1));
    // Each label, then its box.
    fl_font(FL_HELVETICA, Scaled(kFontSize));
    int x = area.left;
    const int top = area.top + (area.bottom - area.top - Scaled(kBoxHeight)) / 2;
    for (int p = 0; p < kNotePropertyCount; ++p) {
        x += Scaled(kGap) + static_cast<int>(fl_width(in.boxes[p]->label())) + Scaled(kGap);
        in.boxes[p]->resize(x, top, Scaled(kBoxWidths[p]), Scaled(kBoxHeight));
        x += Scaled(kBoxWidths[p]) + Scaled(kGap);
    }
    if (in.shown) in.row->show();
    else in.row->hide();
    in.row->redraw();
    Fill(true);
}

void RefreshNoteFields() { Fill(false); }

Fl_Input* NoteFieldBox(NoteProperty property) {
    return property >= 0 && property < kNotePropertyCount ? g_noteFields.boxes[property] : nullptr;
}
