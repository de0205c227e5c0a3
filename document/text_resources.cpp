/*
 * Reads the editor's texts into tables with a set number of slots and answers lookups by line
 * number from them. LoadTextResources replaces the tables and the data folder together; until it
 * has run, lookups give an empty string. The UI strings are held twice, whole for UiStringParts
 * and cut at the first zero byte for UiString. Lookups return references into the tables, which do
 * not outlast the next load.
 */
#include "text_resources.h"

#include "file_facts.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Compared as unsigned char, because in a signed char this byte reads as -88 and would never equal
// 168.
constexpr unsigned char kZeroMarker = 0xA8;

struct TextTables {
    std::vector<std::string> ui, tips, controllers, instruments, icons;
};

TextTables& Tables() {
    static TextTables tables;
    return tables;
}

std::string ExecutableFolder() {
    const std::string program = executable_path();
    const size_t slash = program.rfind('/');
    return slash == std::string::npos ? "." : program.substr(0, slash);
}

std::string FindDataFolder() {
    std::string folder = ExecutableFolder();
    if (file_is_regular(folder + "/strings.txt")) return folder;
    // An installed program lives in PREFIX/bin and its data in PREFIX/share/tonewerk.
    size_t slash = folder.rfind('/');
    // A folder without a slash, such as the "." of a program path that has none, gets ".." as its
    // prefix.
    std::string prefix = slash == std::string::npos ? ".." : folder.substr(0, slash);
    return prefix + "/share/tonewerk";
}

// The empty string is static because callers get a reference to it, which must outlive the call.
const std::string& Slot(const std::vector<std::string>& table, int n) {
    static const std::string empty;
    if (n < 0 || static_cast<size_t>(n) >= table.size()) return empty;
    return table[static_cast<size_t>(n)];
}

std::string VisiblePart(const std::string& slot) { return slot.substr(0, slot.find('\0')); }

std::vector<std::string> VisibleTable(const std::vector<std::string>& slots) {
    std::vector<std::string> table;
    table.reserve(slots.size());
    for (const std::string& slot : slots) table.push_back(VisiblePart(slot));
    return table;
}

std::vector<std::string>& FullUiStrings() {
    static std::vector<std::string> slots;
    return slots;
}

std::string& CurrentDataFolder() {
    static std::string folder = FindDataFolder();
    return folder;
}

}  // namespace

const std::string& DataFolder() { return CurrentDataFolder(); }

std::string DataFile(const std::string& relative) { return DataFolder() + "/" + relative; }

std::vector<std::string> LoadTextFile(const std::string& path, int slotCount, int slotSize) {
    std::vector<std::string> slots(static_cast<size_t>(slotCount));
    std::ifstream file(path, std::ios::binary);
    if (!file) return slots;
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

    size_t start = 0;
    for (size_t slot = 0; slot < slots.size(); ++slot) {
        size_t feed = bytes.find('\n', start);
        if (feed == std::string::npos) break;  // text after the last line feed is not a line
        size_t end = feed;
        // Without the test for end > start, an empty first line would read the byte before the
        // start of the text.
        if (end > start && bytes[end - 1] == '\r') --end;
        std::string line = bytes.substr(start, end - start);
        // Cuts at zero bytes of the file itself, so this has to come before the loop below, whose
        // zero bytes separate parts and must stay.
        line = line.substr(0, line.find('\0'));
        if (line.size() > static_cast<size_t>(slotSize - 1)) line.resize(static_cast<size_t>(slotSize - 1));
        for (char& c : line) {
            if (c == '^') c = '\n';
            else if (c == '~') c = '\r';
            else if (static_cast<unsigned char>(c) == kZeroMarker) c = '\0';
        }
        slots[slot] = line;
        start = feed + 1;
    }
    return slots;
}

void LoadTextResources(const std::string& folder) {
    // With the default argument `folder` is this very string; assigning it to itself changes
    // nothing.
    CurrentDataFolder() = folder;
    auto file = [&folder](const char* name) { return folder + "/" + name; };
    TextTables& tables = Tables();
    FullUiStrings() = LoadTextFile(file("strings.txt"), kUiStringCount, kUiSlotSize);
    tables.ui = VisibleTable(FullUiStrings());
    tables.icons = VisibleTable(LoadTextFile(file("buttons.txt"), kButtonIconCount, kShortSlotSize));
    tables.tips = VisibleTable(LoadTextFile(file("tips.txt"), kTipCount, kShortSlotSize));
    tables.controllers =
        VisibleTable(LoadTextFile(file("controllers.txt"), kControllerNameCount, kShortSlotSize));
    tables.instruments =
        VisibleTable(LoadTextFile(file("instruments.txt"), kInstrumentNameCount, kShortSlotSize));
}

const std::string& UiString(int n) { return Slot(Tables().ui, n); }
const std::string& TipText(int n) { return Slot(Tables().tips, n); }
const std::string& ControllerName(int n) { return Slot(Tables().controllers, n); }
const std::string& InstrumentName(int n) { return Slot(Tables().instruments, n); }
const std::string& ButtonIconFile(int n) { return Slot(Tables().icons, n); }

// Works on the whole slot, as UiString ends at the first zero byte. "a", zero, "b", zero gives "a"
// and "b": a zero at the end adds no empty part, while two zeros in a row inside the text do.
std::vector<std::string> UiStringParts(int n) {
    std::vector<std::string> parts;
    const std::string& slot = Slot(FullUiStrings(), n);
    size_t start = 0;
    while (start < slot.size()) {
        size_t zero = slot.find('\0', start);
        if (zero == std::string::npos) zero = slot.size();
        parts.push_back(slot.substr(start, zero - start));
        start = zero + 1;
    }
    return parts;
}

std::string FileFailureText(int headline, const std::string& path, int reason) {
    std::string text = UiString(headline);
    text += (text.empty() ? "" : "\n\n") + path;
    if (reason != 0) text += std::string("\n") + std::strerror(reason);
    return text;
}
