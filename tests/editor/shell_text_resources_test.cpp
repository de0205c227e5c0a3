/*
 * Checks the path of the editor's texts from raw file bytes to the entries of the combo boxes. The
 * loader cases write their bytes to a scratch file and read them back into four slots. The
 * resource tests load a whole folder into texts that all tests of the process share, so the two
 * that load a missing folder finish with TONEWERK_DATA loaded again for whatever runs next. The
 * combo test then reads the controls themselves.
 */
#include "shell_support.h"

#include "division_combo.h"
#include "grid_names.h"
#include "main_window.h"
#include "midi_out.h"

#include <FL/Fl_Choice.H>
#include <FL/Fl_Menu_Item.H>

namespace {

struct LoaderCase {
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::string bytes;
    int slotSize;
    std::vector<std::string> slots;  // the first slots expected; the rest are empty
};

class TextLoaderTest : public ::testing::TestWithParam<LoaderCase> {};

TEST_P(TextLoaderTest, FillsSlotsByTheLoaderRules) {
    const LoaderCase& c = GetParam();
    ScratchDir scratch;
    WriteFile(scratch.File("texts.txt"), Bytes(c.bytes.begin(), c.bytes.end()));
    std::vector<std::string> slots = LoadTextFile(scratch.File("texts.txt"), 4, c.slotSize);
    ASSERT_EQ(slots.size(), 4u);
    for (size_t i = 0; i < slots.size(); ++i)
        EXPECT_EQ(slots[i], i < c.slots.size() ? c.slots[i] : "") << "slot " << i;
}

using namespace std::string_literals;

// The literal after \xA8 is split because the hex escape would otherwise swallow the c and d. The
// s suffix keeps bytes after a \0, where a plain literal would end. A slot size of 5 leaves room
// for four characters, so "abcdefgh" gives "abcd" and its rest does not spill into the next slot.
INSTANTIATE_TEST_SUITE_P(
    Rules, TextLoaderTest,
    ::testing::Values(
        LoaderCase{"CaretAndTilde", "x^y~z\r\n", 512, {"x\ny\rz"}},
        LoaderCase{"ZeroMarkerSplitsTheSlot", "ab\xA8" "cd\r\n", 512, {"ab\0cd"s}},
        LoaderCase{"EmptyLineAndDroppedLastLine", "one\r\n\r\nthree", 512, {"one", ""}},
        LoaderCase{"BareLineFeedKeepsTheLastCharacter", "ab\ncd\n", 512, {"ab", "cd"}},
        LoaderCase{"LongLineIsCutToTheSlot", "abcdefgh\r\nnext\r\n", 5, {"abcd", "next"}},
        LoaderCase{"ZeroByteEndsTheLine", "ab\0cd\r\nef\r\n"s, 512, {"ab", "ef"}},
        LoaderCase{"LinesBeyondTheSlotsAreIgnored", "1\r\n2\r\n3\r\n4\r\n5\r\n", 512, {"1", "2", "3", "4"}}),
    [](const ::testing::TestParamInfo<LoaderCase>& info) { return std::string(info.param.name); });

TEST(TextLoader, MissingFileGivesEmptySlots) {
    std::vector<std::string> slots = LoadTextFile("/nonexistent/strings.txt", 88, 512);
    ASSERT_EQ(slots.size(), 88u);
    for (const std::string& slot : slots) EXPECT_TRUE(slot.empty());
}

TEST(TextResources, ShowTextBeforeTheZeroMarkerAndKeepTheFilterParts) {
    LoadTextResources(TONEWERK_DATA);
    const std::string& filter = UiString(33);
    EXPECT_EQ(filter.find('\0'), std::string::npos);
    std::vector<std::string> parts = UiStringParts(33);
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0], filter);
    EXPECT_EQ(parts[1], "*.mid;*.midi");
    EXPECT_EQ(parts[3], "*.*");
    // The file dialog wants a tab between description and pattern and a line per filter, so
    // "*.mid;*.midi" turns into "*.{mid,midi}" and "*.*" into "*".
    EXPECT_EQ(ModalFilterText(parts), filter + "\t*.{mid,midi}\n" + parts[2] + "\t*");
}

TEST(TextResources, MissingFolderLeavesEveryTextEmpty) {
    LoadTextResources("/nonexistent");
    EXPECT_TRUE(UiString(38).empty());
    EXPECT_TRUE(TipText(0).empty());
    EXPECT_TRUE(InstrumentName(0).empty());
    LoadTextResources(TONEWERK_DATA);
    EXPECT_FALSE(UiString(38).empty());
    EXPECT_FALSE(InstrumentName(1407).empty());
    // An index off either end gives an empty text, not a read outside the table.
    EXPECT_TRUE(UiString(-1).empty());
    EXPECT_TRUE(UiString(kUiStringCount).empty());
}

TEST(TextResources, GridNamesFallBackToEnglish) {
    LoadTextResources("/nonexistent");
    EXPECT_EQ(GridName(kGrid4Triplet), "1/4 triplet");
    EXPECT_EQ(GridName(kGridCount), "Off");
    LoadTextResources(TONEWERK_DATA);
}

class ComboContentsTest : public EditorTest {};

std::string EntryText(int id, int entry) {
    const Fl_Menu_Item* items = static_cast<Fl_Choice*>(Control(id))->menu();
    // An entry without a label has a null pointer, from which no std::string may be built.
    return items[entry].label() ? items[entry].label() : "";
}

TEST_F(ComboContentsTest, ZoomLaneGridAndDeviceEntries) {
    auto* zoom = static_cast<Fl_Choice*>(Control(kComboZoom));
    // FLTK's size() counts the entry that ends the menu, hence the - 1 here and below. Entry i
    // reads (i + 1) * 5 percent: entry 19 is 100%.
    ASSERT_EQ(zoom->size() - 1, 200);
    EXPECT_EQ(EntryText(kComboZoom, 0), "5%");
    EXPECT_EQ(EntryText(kComboZoom, 199), "1000%");
    EXPECT_EQ(zoom->value(), 19);  // 100%
    auto* lane = static_cast<Fl_Choice*>(Control(kComboLane));
    EXPECT_EQ(lane->size() - 1, kControllerNameCount);
    EXPECT_EQ(lane->value(), 0);  // velocity
    auto* grid = static_cast<Fl_Choice*>(Control(kComboGrid));
    ASSERT_EQ(grid->size() - 1, kGridCount);
    EXPECT_EQ(EntryText(kComboGrid, kGridOff), "Off");
    EXPECT_EQ(EntryText(kComboGrid, kGrid16Triplet), "1/16 triplet");
    EXPECT_EQ(EntryText(kComboGrid, kGrid64Dotted), "1/64 dotted");
    EXPECT_EQ(grid->value(), kGrid16);
    EXPECT_EQ(DivisionText(Control(kComboDivision)), "16" + UiString(43));
    // The devices are listed after the window has shown; until then only the default stands.
    auto* devices = static_cast<Fl_Choice*>(Control(kComboDevice));
    EXPECT_EQ(devices->size() - 1, 1);
    g_document.outputDevice = -1;  // the default device, entry 0
    ListOutputDevices();
    // One more than the outputs found, for the default device's entry.
    EXPECT_EQ(devices->size() - 1, midi_out_count() + 1);
    EXPECT_EQ(devices->value(), 0);
}

}  // namespace
