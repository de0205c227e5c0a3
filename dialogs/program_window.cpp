#include "program_window.h"

#include "change_notice.h"
#include "channel_search.h"
#include "appearance.h"
#include "dialog_button.h"
#include "menu_entries.h"
#include "midi_message.h"
#include "program_channels.h"
#include "program_names.h"
#include "text_resources.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Return_Button.H>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Client layout, in pixels at a UI scale of 100 %.
constexpr int kWidth = 248, kHeight = 116;
constexpr int kListLeft = 4, kListWidth = 240, kListHeight = 24;
constexpr int kChannelTop = 4, kBankTop = 32, kProgramTop = 60;
constexpr int kButtonTop = 88, kButtonWidth = 64, kButtonHeight = 24;
constexpr int kDeleteLeft = 4, kOkLeft = 112, kCancelLeft = 180;
constexpr int kFontSize = 12;
constexpr int kDrumChannel = 9;
constexpr int kFamilyPrograms = 8;  // General MIDI puts eight programs in each of its families

struct ProgramForm {
    Fl_Window* window = nullptr;
    Fl_Choice* channels = nullptr;
    Fl_Choice* banks = nullptr;
    Fl_Choice* programs = nullptr;
    MenuEntries channelEntries, bankEntries, programEntries;
    uint16_t track = 0;
    int64_t tick = 0;
    // The program each channel has in the song, at the tick or else anywhere.
    std::array<TrackChannelState, kMidiChannels> songPrograms;
    // Bank selects that name no bank of the list stay as they are unless a bank is chosen.
    bool keepBank = false;
    BankSelects keptBank{};
};

void SetEntries(Fl_Choice* list, MenuEntries& entries, const std::vector<std::string>& texts) {
    list->menu(FillMenuEntries(entries, texts));
}

// Selects entry `index`; an index that names no entry leaves the list without a selection.
void Select(Fl_Choice* list, const MenuEntries& entries, int index) {
    list->value(index >= 0 && static_cast<size_t>(index) < entries.labels.size() ? index : -1);
}

std::string ChannelLabel(int channel, const TrackChannelState& program) {
    char number[4];
    std::snprintf(number, sizeof number, "%02d", channel);
    std::string label = channel == kDrumChannel ? UiString(kUiDrums) : UiString(kUiChannelPrefix) + number;
    if (program.program < 0) return label;
    std::string name = ProgramName(program.bankMsb, program.bankLsb, program.program);
    return label + " (" + (name.empty() ? UiString(kUiUnnamedProgram) : name) + ")";
}

// The bank's names in the program list, keeping the selected position.
void FillProgramList(ProgramForm& form, int bank) {
    const int selected = form.programs->value();
    std::vector<std::string> names;
    for (int program = 0; program < kBankPrograms; ++program) names.push_back(ProgramEntryText(bank, program));
    SetEntries(form.programs, form.programEntries, names);
    Select(form.programs, form.programEntries, selected);
}

// Shows a program of `channel` with these bank selects (-1: none). Bank selects that name no
// bank of the list show the first bank's names and no program, and are kept; without bank
// selects the first bank is chosen, which OK then stores.
void ShowProgram(ProgramForm& form, int channel, const TrackChannelState& program) {
    Select(form.channels, form.channelEntries, channel);
    const int bank = BankIndexOf(program.bankMsb, program.bankLsb);
    form.keepBank = bank >= kNamedBanks;
    form.keptBank = BankSelects{program.bankMsb, program.bankLsb < 0 ? 0 : program.bankLsb};
    form.programs->value(-1);
    FillProgramList(form, form.keepBank || bank < 0 ? 0 : bank);
    Select(form.banks, form.bankEntries, form.keepBank ? -1 : std::max(bank, 0));
    Select(form.programs, form.programEntries, form.keepBank ? -1 : program.program);
}

void OnChannel(Fl_Widget*, void* data) {
    ProgramForm& form = *static_cast<ProgramForm*>(data);
    const int channel = form.channels->value();
    if (channel >= 0 && channel < kMidiChannels) ShowProgram(form, channel, form.songPrograms[channel]);
}

void OnBank(Fl_Widget*, void* data) {
    ProgramForm& form = *static_cast<ProgramForm*>(data);
    form.keepBank = false;
    FillProgramList(form, form.banks->value() < 0 ? 0 : form.banks->value());
}

void OnOk(Fl_Widget*, void* data) {
    ProgramForm& form = *static_cast<ProgramForm*>(data);
    const int channel = form.channels->value(), bank = form.banks->value(), program = form.programs->value();
    // Without a channel or a program the choice waits, the keyboard in the list to choose from.
    if (channel < 0 || program < 0) {
        (channel < 0 ? form.channels : form.programs)->take_focus();
        return;
    }
    const BankSelects selects = form.keepBank && bank < 0 ? form.keptBank : BankSelectsOf(std::max(bank, 0));
    ProgramChoice choice;
    choice.channel = channel;
    choice.bankMsb = selects.msb;
    choice.bankLsb = selects.lsb;
    choice.program = program;
    PlaceProgram(form.track, form.tick, choice);
    NotifyChange(kNoticeTracks);
    form.window->hide();
}

void OnDelete(Fl_Widget*, void* data) {
    ProgramForm& form = *static_cast<ProgramForm*>(data);
    RemoveProgram(form.track, form.tick);
    NotifyChange(kNoticeTracks);
    form.window->hide();
}

// Cancel, Escape and the window's close button.
void OnCancel(Fl_Widget*, void* data) { static_cast<ProgramForm*>(data)->window->hide(); }

Fl_Choice* List(int top, Fl_Callback* callback, ProgramForm* form) {
    auto* list = new Fl_Choice(Scaled(kListLeft), top, Scaled(kListWidth), Scaled(kListHeight));
    list->textsize(Scaled(kFontSize));
    list->callback(callback, form);
    return list;
}

Fl_Button* Button(int left, int label, Fl_Callback* callback, ProgramForm* form, bool isDefault = false) {
    return DialogButton(left, Scaled(kButtonTop), Scaled(kButtonWidth), Scaled(kButtonHeight), label, callback, form,
                        isDefault);
}

}  // namespace

std::string ProgramEntryText(int bankIndex, int program) {
    std::string text = std::to_string(program) + " " + BankProgramName(bankIndex, program);
    if (bankIndex < kVariationBanks) text += " (" + UiString(kUiFirstProgramFamily + program / kFamilyPrograms) + ")";
    return text;
}

void OpenProgramWindow(Fl_Window* owner, uint16_t track, int64_t tick) {
    if (owner == nullptr || tick < 0) return;
    ProgramForm form;
    form.track = track;
    form.tick = tick;
    const bool exists = ProgramChangeAt(track, tick);

    Fl_Double_Window window(Fl::w() / 2 - Scaled(kWidth) / 2, Fl::h() / 2 - Scaled(kHeight) / 2, Scaled(kWidth),
                            Scaled(kHeight));
    window.copy_label(UiString(exists ? kUiChangeProgram : kUiInsertProgram).c_str());
    form.window = &window;
    form.channels = List(Scaled(kChannelTop), OnChannel, &form);
    form.banks = List(Scaled(kBankTop), OnBank, &form);
    form.programs = List(Scaled(kProgramTop), nullptr, &form);
    Fl_Button* remove = Button(Scaled(kDeleteLeft), kUiDelete, OnDelete, &form);
    if (!exists) remove->deactivate();
    Button(Scaled(kOkLeft), kUiOk, OnOk, &form, true);
    Button(Scaled(kCancelLeft), kUiCancel, OnCancel, &form);
    window.callback(OnCancel, &form);
    window.end();

    std::vector<std::string> channelTexts;
    for (int channel = 0; channel < kMidiChannels; ++channel) {
        TrackChannelState& program = form.songPrograms[channel];
        if (!FindChannelProgram(channel, tick, &program)) FindChannelProgram(channel, -1, &program);
        channelTexts.push_back(ChannelLabel(channel, program));
    }
    SetEntries(form.channels, form.channelEntries, channelTexts);
    std::vector<std::string> bankTexts;
    for (int bank = 0; bank < kVariationBanks; ++bank) bankTexts.push_back(UiString(kUiBankPrefix) + std::to_string(bank));
    bankTexts.push_back(UiString(kUiDrums));
    SetEntries(form.banks, form.bankEntries, bankTexts);
    const TrackChannelState found = FindTrackChannelState(track, tick);
    ShowProgram(form, found.channel, found);
    window.set_modal();

    window.show();
    form.channels->take_focus();
    while (window.shown()) Fl::wait();
}
