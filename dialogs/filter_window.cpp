/*
 * Lets the user write a filtered copy of the open song: a time range, a choice of event kinds and
 * tracks, and an output path. The window starts from a form of defaults and runs its own event
 * loop until it is hidden. OK reads the controls back into a form of the same type, which is
 * turned into a request in ticks, flags and track indices and handed to the writer. A refused
 * range, a declined replacement or a failed write leaves the window open with its entries. The row
 * number in each list is the only link between a control and the kind or track it stands for, so
 * the order of rows must stay fixed from filling to reading.
 */
#include "filter_window.h"

#include "appearance.h"
#include "document.h"
#include "event_kinds.h"
#include "file_facts.h"
#include "filtered_copy.h"
#include "meta_texts.h"
#include "modal_questions.h"
#include "text_resources.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Int_Input.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Return_Button.H>

#include <algorithm>
#include <cerrno>

namespace {

// Indexed by the row in the kinds list, so the order here must match the run of texts that starts
// at kUiFirstKind. The catch-all entry has to stay last, because kOtherEventsKind is computed as
// the last index.
constexpr uint64_t kKindFlags[kFilterKindCount] = {
    MIDI_FLAG_COPYRIGHT, MIDI_FLAG_TRACK_NAME, MIDI_FLAG_SEQUENCE_NUMBER, MIDI_FLAG_INSTRUMENT_NAME,
    MIDI_FILTER_NOTE_SPAN, MIDI_FLAG_PROGRAM_CHANGE, MIDI_FLAG_TEMPO, MIDI_FLAG_TEXT, MIDI_FLAG_LYRIC,
    MIDI_FLAG_MARKER, MIDI_FLAG_CUE_POINT, MIDI_FLAG_PITCH_BEND, MIDI_FLAG_CONTROL_CHANGE,
    kOtherEventFlags,
};
// The one kind that DefaultFilterForm leaves unselected.
constexpr int kOtherEventsKind = kFilterKindCount - 1;

constexpr uint64_t kMicrosPerMinute = 60000000, kMicrosPerSecond = 1000000, kMicrosPerMilli = 1000;
// Digits a time field takes; the largest times stay far from overflowing 64 bits.
constexpr int kTimeFieldDigits = 9;
// As minutes this is about 6.0e16 microseconds, against the 1.8e19 that 64 bits hold, so the sum
// of the three fields fits too.
constexpr uint64_t kTimeFieldMax = 999999999;

// Client layout, in pixels at a UI scale of 100 %; controls inside a group are placed relative to
// it. ScaledPlace lays a place out.
constexpr int kWidth = 400, kHeight = 352;
constexpr int kFontSize = 12, kTimeFontSize = 11;
// Holds either unscaled layout numbers or, once through ScaledPlace, real pixels. The helpers
// below take unscaled places and scale them themselves, so passing a scaled one would scale it
// twice.
struct Place {
    int x, y, w, h;
};
constexpr Place kOutputGroup{4, 4, 392, 48}, kOutputName{8, 20, 308, 20}, kBrowse{320, 16, 64, 24};
constexpr Place kRangeGroup{4, 56, 392, 60}, kFromLabel{8, 16, 32, 16}, kToLabel{136, 16, 32, 16};
constexpr int kFromLeft = 8, kToLeft = 136, kTimeTop = 32, kTimeHeight = 20;
constexpr Place kLeaveOut{264, 36, 120, 16};
// kList serves both lists, which works because the two groups have the same size.
constexpr Place kKindsGroup{4, 120, 192, 200}, kTracksGroup{204, 120, 192, 200}, kList{8, 16, 176, 176};
constexpr Place kKeepResolution{4, 328, 240, 16}, kOk{256, 324, 68, 24}, kCancel{328, 324, 68, 24};

Place ScaledPlace(const Place& place) { return {Scaled(place.x), Scaled(place.y), Scaled(place.w), Scaled(place.h)}; }

// Pads to at least two digits and cuts nothing: 5 gives "05", 125 stays "125".
std::string TwoDigits(uint64_t value) { return (value < 10 ? "0" : "") + std::to_string(value); }

// 7 gives "007" and 42 gives "042". The std::string in the middle is needed, since + cannot join
// two plain character pointers.
std::string ThreeDigits(uint64_t value) {
    return (value < 100 ? "0" : "") + std::string(value < 10 ? "0" : "") + std::to_string(value);
}

// Empty text counts as 0, and so does text with any character that is not a digit, such as the
// minus sign or the "0x" that an Fl_Int_Input lets through. Clamping after each digit keeps the
// next multiplication by ten small, however long the text is.
uint64_t FieldValue(const std::string& text) {
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(c - '0'), kTimeFieldMax);
    }
    return value;
}

// The fields are simply added, with no limit of 59 on the seconds: 1 minute and 90 seconds give
// 150,000,000 microseconds.
uint64_t TimeUs(const std::string& minutes, const std::string& seconds, const std::string& millis) {
    return FieldValue(minutes) * kMicrosPerMinute + FieldValue(seconds) * kMicrosPerSecond +
           FieldValue(millis) * kMicrosPerMilli;
}

// The window's controls.
struct FilterWindow {
    // Compared with the document's current song before it is used, since the pointer can outlive
    // the song.
    MidiSong* song = nullptr;  // the song the window was opened for
    Fl_Double_Window* window = nullptr;
    Fl_Input* output = nullptr;
    Fl_Input *fromMinutes = nullptr, *fromSeconds = nullptr, *fromMillis = nullptr;
    Fl_Input *toMinutes = nullptr, *toSeconds = nullptr, *toMillis = nullptr;
    Fl_Check_Button *leaveOut = nullptr, *keepResolution = nullptr;
    // The browsers number their lines from 1, the form's vectors from 0.
    Fl_Multi_Browser *kinds = nullptr, *tracks = nullptr;
};

FilterForm ReadForm(const FilterWindow& w) {
    FilterForm form;
    form.outputPath = w.output->value();
    form.fromMinutes = w.fromMinutes->value();
    form.fromSeconds = w.fromSeconds->value();
    form.fromMilliseconds = w.fromMillis->value();
    form.toMinutes = w.toMinutes->value();
    form.toSeconds = w.toSeconds->value();
    form.toMilliseconds = w.toMillis->value();
    form.leaveOut = w.leaveOut->value() != 0;
    form.keepResolution = w.keepResolution->value() != 0;
    for (int line = 1; line <= w.kinds->size(); ++line) form.kinds.push_back(w.kinds->selected(line) != 0);
    for (int line = 1; line <= w.tracks->size(); ++line) form.tracks.push_back(w.tracks->selected(line) != 0);
    return form;
}

// When the document has changed song, the first test already decides: the window closes and
// RunFilter is not called. Otherwise only a result of 1 closes it, so after a refusal the user can
// correct the entries.
void OnOk(Fl_Widget*, void* data) {
    auto* w = static_cast<FilterWindow*>(data);
    // Never the song of another document: it may be closed.
    if (g_document.song != w->song || RunFilter(w->song, ReadForm(*w)) == 1) w->window->hide();
}

// Hiding the window is what ends the loop in OpenFilterWindow; nothing is written.
void OnCancel(Fl_Widget*, void* data) { static_cast<FilterWindow*>(data)->window->hide(); }

// The path changes only when the file dialog reports a choice; otherwise the field keeps what it
// had.
void OnBrowse(Fl_Widget*, void* data) {
    auto* w = static_cast<FilterWindow*>(data);
    std::string path;
    if (ModalSaveFile(UiString(kUiOutputFileGroup), w->output->value(), UiStringParts(kUiFileFilter),
                      UiString(kUiDefaultExtension), &path))
        w->output->value(path.c_str());
}

// Constructing an Fl_Group makes it the current group, so every widget made afterwards becomes its
// child. The caller must call end() once its controls are made, or the next group would land
// inside this one.
Fl_Group* Group(const Place& place, int label) {
    const Place p = ScaledPlace(place);
    auto* group = new Fl_Group(p.x, p.y, p.w, p.h);
    group->box(FL_ENGRAVED_FRAME);
    group->copy_label(UiString(label).c_str());
    group->labelsize(Scaled(kFontSize));
    group->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
    return group;
}

// FLTK places children relative to the window, not to their group, hence the added group position.
// The group passed in gives only that position; the box's parent is whichever group is current.
void Label(const Fl_Group* group, const Place& place, const std::string& text) {
    const Place p = ScaledPlace(place);
    auto* box = new Fl_Box(group->x() + p.x, group->y() + p.y, p.w, p.h);
    box->copy_label(text.c_str());
    box->labelsize(Scaled(kFontSize));
    box->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
}

// Both `x` and `width` are unscaled. Fl_Int_Input restricts what can be typed, but FieldValue
// still has to cope with signs and hexadecimal.
Fl_Input* TimeField(const Fl_Group* group, int x, int width, const std::string& text) {
    auto* field =
        new Fl_Int_Input(group->x() + Scaled(x), group->y() + Scaled(kTimeTop), Scaled(width), Scaled(kTimeHeight));
    // The fields are narrow: a thin frame and a smaller font leave their digits room.
    field->box(FL_THIN_DOWN_BOX);
    field->textsize(Scaled(kTimeFontSize));
    field->maximum_size(kTimeFieldDigits);
    field->value(text.c_str());
    return field;
}

// Minutes : seconds : milliseconds from `left` in the range group.
void TimeFields(const Fl_Group* group, int left, const std::string& minutes, const std::string& seconds,
                const std::string& millis, Fl_Input** fields) {
    // For `left` = 8 the minutes span 8 to 28, the colon 32 to 36, the seconds 40 to 60, the
    // second colon 64 to 68 and the milliseconds 72 to 100. `fields` must have room for three
    // pointers.
    constexpr int kTwoDigits = 20, kThreeDigits = 28, kColon = 4, kStep = 32;
    fields[0] = TimeField(group, left, kTwoDigits, minutes);
    Label(group, Place{left + 24, kTimeTop + 4, kColon, 16}, ":");
    fields[1] = TimeField(group, left + kStep, kTwoDigits, seconds);
    Label(group, Place{left + 56, kTimeTop + 4, kColon, 16}, ":");
    fields[2] = TimeField(group, left + 2 * kStep, kThreeDigits, millis);
}

// `selected` runs parallel to `items`; a row beyond its end stays unselected.
Fl_Multi_Browser* List(const Fl_Group* group, const std::vector<std::string>& items, const std::vector<bool>& selected) {
    const Place p = ScaledPlace(kList);
    auto* list = new Fl_Multi_Browser(group->x() + p.x, group->y() + p.y, p.w, p.h);
    list->textsize(Scaled(kFontSize));
    list->format_char(0);  // names are shown as they are, '@' included
    for (size_t i = 0; i < items.size(); ++i) {
        list->add(items[i].c_str());
        // Item i has just become line i + 1.
        if (i < selected.size() && selected[i]) list->select(static_cast<int>(i) + 1);
    }
    return list;
}

// `x` and `y` are the origin in real pixels that the place is measured from: a group's corner, or
// 0, 0 for a box directly in the window.
Fl_Check_Button* CheckBox(int x, int y, const Place& place, int label, bool checked) {
    const Place p = ScaledPlace(place);
    auto* box = new Fl_Check_Button(x + p.x, y + p.y, p.w, p.h);
    box->copy_label(UiString(label).c_str());
    box->labelsize(Scaled(kFontSize));
    box->value(checked ? 1 : 0);
    return box;
}

// The number shown counts from 1, while the track index used for the lookup, and later in the
// request, counts from 0.
std::vector<std::string> TrackItems(uint32_t trackCount) {
    std::vector<std::string> items;
    for (uint32_t track = 0; track < trackCount; ++track)
        items.push_back(TwoDigits(track + 1) + " - " + ReadMetaText(static_cast<uint16_t>(track), MIDI_FLAG_TRACK_NAME));
    return items;
}

}  // namespace

// A kind out of range gives no flags, so it adds nothing to a request's mask.
uint64_t FilterKindFlags(int kind) { return kind >= 0 && kind < kFilterKindCount ? kKindFlags[kind] : 0; }

// Puts the suffix before the extension, so that the copy keeps its type and does not take the
// song's own name. A song without a path gets the untitled name in `folderForNewSong`.
std::string DefaultFilterOutputPath(const std::string& songPath, const std::string& folderForNewSong) {
    if (songPath.empty())
        return folderForNewSong + "/" + UiString(kUiUntitled) + UiString(kUiFilteredSuffix) + "." +
               UiString(kUiDefaultExtension);
    // Only a dot in the file's own name starts its extension.
    const size_t slash = songPath.rfind('/');
    // In "/a/b.mid" the suffix goes between "b" and ".mid". In "/a.b/song" the last dot lies
    // before the last slash, so the name has no extension and the suffix goes at the end.
    const size_t dot = songPath.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return songPath + UiString(kUiFilteredSuffix);
    return songPath.substr(0, dot) + UiString(kUiFilteredSuffix) + songPath.substr(dot);
}

// Proposes the range up to the song's end, every track, and all kinds but the last.
FilterForm DefaultFilterForm(MidiSong* song, const std::string& songPath, const std::string& folderForNewSong) {
    FilterForm form;
    form.outputPath = DefaultFilterOutputPath(songPath, folderForNewSong);
    uint64_t lengthUs = MidiGet(song, MIDI_SONG_LENGTH);
    // Without a known length the to fields show zeros instead of the failure value split into
    // minutes.
    if (lengthUs == MIDI_FAILURE) lengthUs = 0;
    // A length of 125,678,900 microseconds becomes 02, 05 and 678. The last 900 microseconds are
    // dropped here, which RunFilter allows for.
    form.toMinutes = TwoDigits(lengthUs / kMicrosPerMinute);
    form.toSeconds = TwoDigits(lengthUs / kMicrosPerSecond % 60);
    form.toMilliseconds = ThreeDigits(lengthUs % kMicrosPerSecond / kMicrosPerMilli);
    for (int kind = 0; kind < kFilterKindCount; ++kind) form.kinds.push_back(kind != kOtherEventsKind);
    const uint64_t trackCount = MidiGet(song, MIDI_SONG_TRACK_COUNT);
    // A failed count gives an empty track list.
    form.tracks.assign(trackCount == MIDI_FAILURE ? 0 : trackCount, true);
    return form;
}

// Returns 1 once the copy is written and 0 in every other case, after a message or a declined
// question. The range is checked before the question about replacing, so the user is not asked
// about a file for a request that would be refused anyway.
int RunFilter(MidiSong* song, const FilterForm& form) {
    const uint64_t fromUs = TimeUs(form.fromMinutes, form.fromSeconds, form.fromMilliseconds);
    const uint64_t toUs = TimeUs(form.toMinutes, form.toSeconds, form.toMilliseconds);
    const uint64_t endTick = MidiGet(song, MIDI_SONG_END_TICK);
    const uint64_t lengthUs = MidiGet(song, MIDI_SONG_LENGTH);
    const uint64_t startTicks = MidiQuery(song, 0, MIDI_UNIT_TICKS, MIDI_UNIT_MICROSECONDS, fromUs);
    // Converting the shown time could stop short of the last events. For a length of 125,678,900
    // microseconds, any end from 125,678,000 to 125,678,900 is therefore replaced by the end tick
    // below.
    uint64_t endTicks = MidiQuery(song, 0, MIDI_UNIT_TICKS, MIDI_UNIT_MICROSECONDS, toUs);
    // The song's length as the to fields show it, cut to the millisecond, means its very end.
    if (lengthUs != MIDI_FAILURE && toUs <= lengthUs && toUs >= lengthUs - lengthUs % kMicrosPerMilli)
        endTicks = endTick;
    // Failures are ruled out first, then an empty or reversed range. Only after that is the
    // subtraction certain not to wrap below zero.
    if (startTicks == MIDI_FAILURE || endTicks == MIDI_FAILURE || endTick == MIDI_FAILURE || startTicks >= endTicks ||
        endTicks - startTicks > endTick) {
        ModalMessage(UiString(kUiBadTimeRange), UiString(kUiFilterCaption), ModalButtons::Ok, ModalIcon::Warning);
        return 0;
    }
    // Any answer but Yes returns to the window, where another name can be given.
    if (file_exists(form.outputPath) &&
        ModalMessage(UiString(kUiReplaceQuestion), UiString(kUiFilterCaption), ModalButtons::YesNo,
                     ModalIcon::Warning) != kAnswerYes)
        return 0;

    FilterRequest request;
    request.startTicks = startTicks;
    request.endTicks = endTicks;
    request.leaveOut = form.leaveOut;
    request.keepResolution = form.keepResolution;
    // Several selected rows merge into one mask.
    for (size_t kind = 0; kind < form.kinds.size(); ++kind)
        if (form.kinds[kind]) request.kindFlags |= FilterKindFlags(static_cast<int>(kind));
    // The writer gets indices of the selected tracks, in ascending order.
    for (size_t track = 0; track < form.tracks.size(); ++track)
        if (form.tracks[track]) request.tracks.push_back(static_cast<uint32_t>(track));
    if (!WriteFilteredSong(song, request, form.outputPath)) {
        ModalMessage(FileFailureText(kUiSaveFailed, form.outputPath, errno), UiString(kUiError),
                     ModalButtons::Ok, ModalIcon::Error);
        // The window stays open, so another path can be tried.
        return 0;
    }
    return 1;
}

// Does not return until the window is hidden. The controls made with new belong to their FLTK
// group and are deleted with the window.
void OpenFilterWindow(const std::string& folderForNewSong) {
    // The callbacks get a pointer to this local, so it has to live as long as the window. Being
    // declared first, it is destroyed after it.
    FilterWindow w;
    w.song = g_document.song;
    const FilterForm form = DefaultFilterForm(w.song, g_document.currentPath, folderForNewSong);

    const int width = Scaled(kWidth), height = Scaled(kHeight);
    Fl_Double_Window window((Fl::w() - width) / 2, (Fl::h() - height) / 2, width, height);
    window.copy_label(UiString(kUiFilterTitle).c_str());
    w.window = &window;

    Fl_Group* output = Group(kOutputGroup, kUiOutputFileGroup);
    const Place name = ScaledPlace(kOutputName), browsePlace = ScaledPlace(kBrowse);
    w.output = new Fl_Input(output->x() + name.x, output->y() + name.y, name.w, name.h);
    w.output->textsize(Scaled(kFontSize));
    w.output->value(form.outputPath.c_str());
    auto* browse =
        new Fl_Button(output->x() + browsePlace.x, output->y() + browsePlace.y, browsePlace.w, browsePlace.h);
    browse->copy_label(UiString(kUiBrowse).c_str());
    browse->labelsize(Scaled(kFontSize));
    browse->callback(OnBrowse, &w);
    output->end();

    Fl_Group* range = Group(kRangeGroup, kUiTimeRangeGroup);
    Label(range, kFromLabel, UiString(kUiFrom));
    Label(range, kToLabel, UiString(kUiTo));
    Fl_Input* from[3];
    Fl_Input* to[3];
    TimeFields(range, kFromLeft, form.fromMinutes, form.fromSeconds, form.fromMilliseconds, from);
    TimeFields(range, kToLeft, form.toMinutes, form.toSeconds, form.toMilliseconds, to);
    w.fromMinutes = from[0], w.fromSeconds = from[1], w.fromMillis = from[2];
    w.toMinutes = to[0], w.toSeconds = to[1], w.toMillis = to[2];
    // Made before range->end(), so that the check box belongs to the group.
    w.leaveOut = CheckBox(range->x(), range->y(), kLeaveOut, kUiLeaveOutRange, form.leaveOut);
    range->end();

    Fl_Group* kinds = Group(kKindsGroup, kUiKindsGroup);
    std::vector<std::string> kindItems;
    // The text ids must follow one another in the order of kKindFlags; a kind added to one needs
    // its place in the other.
    for (int kind = 0; kind < kFilterKindCount; ++kind) kindItems.push_back(UiString(kUiFirstKind + kind));
    w.kinds = List(kinds, kindItems, form.kinds);
    kinds->end();

    Fl_Group* tracks = Group(kTracksGroup, kUiTracksGroup);
    // The row count comes from the form, so that rows and selection flags agree.
    w.tracks = List(tracks, TrackItems(static_cast<uint32_t>(form.tracks.size())), form.tracks);
    tracks->end();

    // No group is open any more, so this and the buttons become children of the window itself.
    w.keepResolution = CheckBox(0, 0, kKeepResolution, kUiKeepResolution, form.keepResolution);
    const Place okPlace = ScaledPlace(kOk), cancelPlace = ScaledPlace(kCancel);
    auto* ok = new Fl_Return_Button(okPlace.x, okPlace.y, okPlace.w, okPlace.h);
    ok->copy_label(UiString(kUiOk).c_str());
    ok->labelsize(Scaled(kFontSize));
    ok->callback(OnOk, &w);
    auto* cancel = new Fl_Button(cancelPlace.x, cancelPlace.y, cancelPlace.w, cancelPlace.h);
    cancel->copy_label(UiString(kUiCancel).c_str());
    cancel->labelsize(Scaled(kFontSize));
    cancel->callback(OnCancel, &w);
    // Closing the window by its title bar, or by Escape, which FLTK sends to the window's
    // callback, acts as Cancel.
    window.callback(OnCancel, &w);
    window.end();
    // Has to come before show() to take effect.
    window.set_modal();

    window.show();
    while (window.shown()) {
        Fl::wait();
        // Events handled in Fl::wait may replace the document's song. The window then closes,
        // since its tracks and times describe a song that may be gone; the old pointer is only
        // compared.
        if (g_document.song != w.song) window.hide();
    }
}
