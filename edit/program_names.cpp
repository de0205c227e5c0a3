#include "program_names.h"

#include "text_resources.h"

int BankIndexOf(int bankMsb, int bankLsb) {
    if (bankMsb == kDrumKitBankMsb) return kDrumKitBank;
    if (bankMsb == kVariationBankMsb) return bankLsb;
    return bankMsb;
}

BankSelects BankSelectsOf(int bankIndex) {
    if (bankIndex == kDrumKitBank) return {kDrumKitBankMsb, 0};
    return {kVariationBankMsb, bankIndex};
}

std::string BankProgramName(int bankIndex, int program) {
    if (bankIndex < 0 || bankIndex >= kNamedBanks || program < 0 || program >= kBankPrograms) return std::string();
    return InstrumentName(bankIndex * kBankPrograms + program);
}

std::string ProgramName(int bankMsb, int bankLsb, int program) {
    // Without an MSB the first bank names the program; under MSB 121 only the ten variations
    // have names (an LSB of 10 is not the drum kits).
    if (bankMsb == -1) return BankProgramName(0, program);
    if (bankMsb == kVariationBankMsb && (bankLsb < 0 || bankLsb >= kVariationBanks)) return std::string();
    if (bankMsb != kDrumKitBankMsb && bankMsb != kVariationBankMsb && bankMsb >= kVariationBanks) return std::string();
    return BankProgramName(BankIndexOf(bankMsb, bankLsb), program);
}
