// How bank selects name a bank of the instrument texts: eleven banks of 128 names, the ten
// melodic variations (bank select MSB 121, the variation in the LSB) and the drum kits (MSB 120).
#pragma once

#include <string>

constexpr int kDrumKitBankMsb = 120;
constexpr int kVariationBankMsb = 121;
constexpr int kVariationBanks = 10;
constexpr int kDrumKitBank = 10;  // the bank index of the drum kits
constexpr int kNamedBanks = 11;
constexpr int kBankPrograms = 128;

// The bank index of bank selects as a song holds them: MSB 120 gives the drum kits, MSB 121
// the variation in the LSB, any other MSB is taken as the variation itself; -1 without an MSB.
// The index may lie outside the named banks (0-10).
int BankIndexOf(int bankMsb, int bankLsb);
// The bank selects that store a bank index of the named banks.
struct BankSelects {
    int msb, lsb;
};
BankSelects BankSelectsOf(int bankIndex);
// The name of a program with these bank selects (-1: none); empty where the texts have none.
std::string ProgramName(int bankMsb, int bankLsb, int program);
// Name `program` of a named bank.
std::string BankProgramName(int bankIndex, int program);
// The General MIDI name of a percussion key on channel 10 ("Acoustic Snare" for 38); empty for
// keys the standard leaves unnamed (below 35 and above 81).
std::string PercussionKeyName(int key);
