/*
 * Turns bank select and program numbers into display names. Melodic and drum kit names go through
 * one bank index, which BankProgramName checks and flattens into a position in the instrument
 * texts; percussion names come from the table here. Numbers without a name give an empty string.
 */
#include "program_names.h"

#include "text_resources.h"

namespace {

constexpr int kFirstPercussionKey = 35;
// General MIDI level 1 percussion, keys 35 to 81.
constexpr const char* kPercussionNames[] = {
    "Acoustic Bass Drum", "Bass Drum 1", "Side Stick", "Acoustic Snare", "Hand Clap", "Electric Snare",
    "Low Floor Tom", "Closed Hi-Hat", "High Floor Tom", "Pedal Hi-Hat", "Low Tom", "Open Hi-Hat",
    "Low-Mid Tom", "Hi-Mid Tom", "Crash Cymbal 1", "High Tom", "Ride Cymbal 1", "Chinese Cymbal",
    "Ride Bell", "Tambourine", "Splash Cymbal", "Cowbell", "Crash Cymbal 2", "Vibraslap",
    "Ride Cymbal 2", "Hi Bongo", "Low Bongo", "Mute Hi Conga", "Open Hi Conga", "Low Conga",
    "High Timbale", "Low Timbale", "High Agogo", "Low Agogo", "Cabasa", "Maracas",
    "Short Whistle", "Long Whistle", "Short Guiro", "Long Guiro", "Claves", "Hi Wood Block",
    "Low Wood Block", "Mute Cuica", "Open Cuica", "Mute Triangle", "Open Triangle",
};
constexpr int kPercussionKeys = sizeof kPercussionNames / sizeof kPercussionNames[0];
// A name added or dropped would shift the keys after it, so the count is checked at compile time.
static_assert(kPercussionKeys == 81 - kFirstPercussionKey + 1, "keys 35 to 81");

}  // namespace

int BankIndexOf(int bankMsb, int bankLsb) {
    if (bankMsb == kDrumKitBankMsb) return kDrumKitBank;
    if (bankMsb == kVariationBankMsb) return bankLsb;
    return bankMsb;
}

// Undoes BankIndexOf for indices 0-10: 3 gives MSB 121, LSB 3. The index is not checked here.
BankSelects BankSelectsOf(int bankIndex) {
    if (bankIndex == kDrumKitBank) return {kDrumKitBankMsb, 0};
    return {kVariationBankMsb, bankIndex};
}

std::string BankProgramName(int bankIndex, int program) {
    if (bankIndex < 0 || bankIndex >= kNamedBanks || program < 0 || program >= kBankPrograms) return std::string();
    // The banks lie end to end: bank 2, program 5 is name 261.
    return InstrumentName(bankIndex * kBankPrograms + program);
}

std::string ProgramName(int bankMsb, int bankLsb, int program) {
    // Without an MSB the first bank names the program; under MSB 121 only the ten variations
    // have names (an LSB of 10 is not the drum kits).
    if (bankMsb == -1) return BankProgramName(0, program);
    if (bankMsb == kVariationBankMsb && (bankLsb < 0 || bankLsb >= kVariationBanks)) return std::string();
    // Without this, MSB 10 would pass through BankIndexOf unchanged and be named as a drum kit.
    if (bankMsb != kDrumKitBankMsb && bankMsb != kVariationBankMsb && bankMsb >= kVariationBanks) return std::string();
    return BankProgramName(BankIndexOf(bankMsb, bankLsb), program);
}

// Key 81 gives index 46, the last name.
std::string PercussionKeyName(int key) {
    const int index = key - kFirstPercussionKey;
    return index >= 0 && index < kPercussionKeys ? kPercussionNames[index] : std::string();
}
