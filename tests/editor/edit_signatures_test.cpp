/*
 * Checks how time and key signature meta events are turned into text, edited on a track and read
 * back. Label tests pass raw payload bytes straight to the label functions, with no song involved.
 * Edit tests load a track through the view fixture, run one callable from a table, and compare the
 * returned flag, the track and the undo history. The tables hold the expectations, so a new case
 * is a new row. A row that expects the starting track unchanged is a refusal.
 */
#include "view_test_support.h"

#include "edit_bracket.h"
#include "signatures.h"

#include <functional>
#include <tuple>

namespace {

// Meta event types from the Standard MIDI File format: time signature and key signature.
constexpr uint8_t kTime = 0x58, kKey = 0x59;

// An empty label means the bytes must not be accepted as a signature.
struct LabelCase {
    Bytes bytes;
    std::string label;
};

// The second byte is a power of two, so {6, 3} reads as 6 over 2^3, "6/8". Exponent 6 (64) is the
// largest that gets a label and 7 gets none, nor does a numerator of 0. Two bytes are too few,
// while a fifth byte is ignored.
const LabelCase kTimeLabels[] = {
    {{4, 2, 24, 8}, "4/4"},   {{3, 2, 24, 8}, "3/4"},      {{6, 3, 24, 8}, "6/8"},
    {{1, 0, 96, 8}, "1/1"},   {{255, 6, 3, 8}, "255/64"},  {{7, 3, 24, 8, 99}, "7/8"},
    {{0, 2, 24, 8}, ""},      {{4, 7, 24, 8}, ""},         {{4, 2}, ""},
    {{}, ""},
};

// The first byte is a signed count, sharps above zero and flats below: 0xFD is -3, three flats, so
// Eb major. The range ends at 7 either way, so 8 and 0xF8 (-8) have no label. The second byte must
// be 0 for major or 1 for minor.
const LabelCase kKeyLabels[] = {
    {{0, 0}, "C major"},     {{1, 0}, "G major"},     {{0xFD, 0}, "Eb major"}, {{0xF9, 0}, "Cb major"},
    {{7, 0}, "C# major"},    {{0, 1}, "A minor"},     {{1, 1}, "E minor"},     {{3, 1}, "F# minor"},
    {{0xFB, 1}, "Bb minor"}, {{0xF9, 1}, "Ab minor"}, {{7, 1}, "A# minor"},    {{8, 0}, ""},
    {{0xF8, 0}, ""},         {{0, 2}, ""},            {{0}, ""},
};

class TimeLabels : public ::testing::TestWithParam<LabelCase> {};
TEST_P(TimeLabels, ReadAsPeopleWriteThem) {
    EXPECT_EQ(TimeSignatureLabel(GetParam().bytes.data(), GetParam().bytes.size()), GetParam().label);
}
INSTANTIATE_TEST_SUITE_P(Cases, TimeLabels, ::testing::ValuesIn(kTimeLabels));

class KeyLabels : public ::testing::TestWithParam<LabelCase> {};
TEST_P(KeyLabels, ReadAsPeopleWriteThem) {
    EXPECT_EQ(KeySignatureLabel(GetParam().bytes.data(), GetParam().bytes.size()), GetParam().label);
}
INSTANTIATE_TEST_SUITE_P(Cases, KeyLabels, ::testing::ValuesIn(kKeyLabels));

// The lengths passed are long enough to be valid, so only a check of the pointer itself can give
// the empty label.
TEST(SignatureLabels, NoBytesAtAllHaveNoLabel) {
    EXPECT_EQ(TimeSignatureLabel(nullptr, 4), "");
    EXPECT_EQ(KeySignatureLabel(nullptr, 2), "");
}

// Each edit on a track with a note, a 4/4 at 0 with its own metronome bytes and a G major at
// 192; the result, one undo step, and the track as it was after undo.
struct EditCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    std::function<bool()> edit;
    std::vector<Ev> after;  // equal to the track before when the edit is refused
};

// The third byte is 36, not the 24 a newly placed signature gets, so a row shows whether an edit
// kept the old bytes or wrote new ones. It must stay defined above kEdits, whose refusal rows copy
// it during initialization.
const std::vector<Ev> kTrack = {Meta(0, kTime, {4, 2, 36, 8}), NoteOn(0, 60, 90), Meta(192, kKey, {1, 0}),
                                NoteOff(384, 60)};

// Two edits in one bracket, one step.
bool Both(const std::function<bool()>& first, const std::function<bool()>& second) {
    BeginEdit();
    // If the first edit fails the second is not run, but the bracket is still closed below.
    const bool done = first() && second();
    EndEdit();
    return done;
}

// Denominators are passed as written and stored as exponents: 6, 8 becomes {6, 3}. Flats are
// stored as a signed byte, so -3 becomes 0xFD.
const EditCase kEdits[] = {
    {"AddTime", [] { return PlaceTimeSignature(0, 96, 3, 4); },
     {Meta(0, kTime, {4, 2, 36, 8}), NoteOn(0, 60, 90), Meta(96, kTime, {3, 2, 24, 8}), Meta(192, kKey, {1, 0}),
      NoteOff(384, 60)}},
    {"ChangeTimeKeepsItsMetronomeBytes", [] { return PlaceTimeSignature(0, 0, 6, 8); },
     {Meta(0, kTime, {6, 3, 36, 8}), NoteOn(0, 60, 90), Meta(192, kKey, {1, 0}), NoteOff(384, 60)}},
    {"TimeExtremes", [] {
         // The largest and smallest values together: 64 is stored as 6 and 1 as 0. The signature
         // at 0 keeps its 36, the new one at 96 gets 24.
         return Both([] { return PlaceTimeSignature(0, 0, 255, 64); }, [] { return PlaceTimeSignature(0, 96, 1, 1); });
     },
     {Meta(0, kTime, {255, 6, 36, 8}), NoteOn(0, 60, 90), Meta(96, kTime, {1, 0, 24, 8}), Meta(192, kKey, {1, 0}),
      NoteOff(384, 60)}},
    {"AddKey", [] { return PlaceKeySignature(0, 96, KeySignature{-3, false}); },
     {Meta(0, kTime, {4, 2, 36, 8}), NoteOn(0, 60, 90), Meta(96, kKey, {0xFD, 0}), Meta(192, kKey, {1, 0}),
      NoteOff(384, 60)}},
    {"ChangeKey", [] { return PlaceKeySignature(0, 192, KeySignature{3, true}); },
     {Meta(0, kTime, {4, 2, 36, 8}), NoteOn(0, 60, 90), Meta(192, kKey, {3, 1}), NoteOff(384, 60)}},
    {"MoveTime", [] { return MoveSignature(0, MIDI_FLAG_TIME_SIGNATURE, 0, 96); },
     {NoteOn(0, 60, 90), Meta(96, kTime, {4, 2, 36, 8}), Meta(192, kKey, {1, 0}), NoteOff(384, 60)}},
    {"MoveKeyOntoTheTimeSignaturesTick", [] { return MoveSignature(0, MIDI_FLAG_KEY_SIGNATURE, 192, 0); },
     {Meta(0, kTime, {4, 2, 36, 8}), Meta(0, kKey, {1, 0}), NoteOn(0, 60, 90), NoteOff(384, 60)}},
    {"MoveTakesThePlaceOfOneThere",
     [] {
         // The 3/4 placed at 96 must be gone afterwards, leaving the moved 4/4 with its 36.
         return Both([] { return PlaceTimeSignature(0, 96, 3, 4); },
                     [] { return MoveSignature(0, MIDI_FLAG_TIME_SIGNATURE, 0, 96); });
     },
     {NoteOn(0, 60, 90), Meta(96, kTime, {4, 2, 36, 8}), Meta(192, kKey, {1, 0}), NoteOff(384, 60)}},
    {"RemoveTime", [] { return RemoveSignature(0, MIDI_FLAG_TIME_SIGNATURE, 0); },
     {NoteOn(0, 60, 90), Meta(192, kKey, {1, 0}), NoteOff(384, 60)}},
    {"RemoveKey", [] { return RemoveSignature(0, MIDI_FLAG_KEY_SIGNATURE, 192); },
     {Meta(0, kTime, {4, 2, 36, 8}), NoteOn(0, 60, 90), NoteOff(384, 60)}},
    {"RefuseNumerator0", [] { return PlaceTimeSignature(0, 0, 0, 4); }, kTrack},
    {"RefuseNumerator256", [] { return PlaceTimeSignature(0, 0, 256, 4); }, kTrack},
    {"RefuseDenominator3", [] { return PlaceTimeSignature(0, 0, 3, 3); }, kTrack},
    {"RefuseDenominator128", [] { return PlaceTimeSignature(0, 0, 3, 128); }, kTrack},
    {"RefuseANegativeTick", [] { return PlaceTimeSignature(0, -1, 3, 4); }, kTrack},
    {"RefuseEightSharps", [] { return PlaceKeySignature(0, 0, KeySignature{8, false}); }, kTrack},
    {"RefuseEightFlats", [] { return PlaceKeySignature(0, 0, KeySignature{-8, true}); }, kTrack},
    {"MoveNothing", [] { return MoveSignature(0, MIDI_FLAG_KEY_SIGNATURE, 0, 96); }, kTrack},
    {"MoveOntoItself", [] { return MoveSignature(0, MIDI_FLAG_TIME_SIGNATURE, 0, 0); }, kTrack},
    {"MoveAnotherKind", [] { return MoveSignature(0, MIDI_FLAG_TEMPO, 0, 96); }, kTrack},
    {"RemoveNothing", [] { return RemoveSignature(0, MIDI_FLAG_TIME_SIGNATURE, 96); }, kTrack},
};

class SignatureEdits : public ViewTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(SignatureEdits, AreOneStepEach) {
    Use(kTrack);
    // The expected return value comes from the row itself: true exactly when the track should
    // differ.
    EXPECT_EQ(GetParam().edit(), GetParam().after != kTrack);
    ExpectStep(kTrack, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Edits, SignatureEdits, ::testing::ValuesIn(kEdits),
                         [](const ::testing::TestParamInfo<EditCase>& info) { return info.param.name; });

// Numerator 0 and exponent 9 can't be read, yet the event is changed in place and its 12 and 4
// survive. The one-byte event has no such bytes to keep, so it gets 24 and 8.
TEST_F(SignatureEdits, ChangingAnUnreadableTimeSignatureKeepsItsOtherBytes) {
    const std::vector<Ev> before = {Meta(0, kTime, {0, 9, 12, 4}), Meta(96, kTime, {5})};
    Use(before);
    TimeSignature read;
    EXPECT_FALSE(ReadTimeSignatureAt(0, 0, &read));
    ASSERT_TRUE(PlaceTimeSignature(0, 0, 4, 4));
    ASSERT_TRUE(PlaceTimeSignature(0, 96, 2, 2));
    // Two edits, two steps.
    EXPECT_EQ(Body(), (std::vector<Ev>{Meta(0, kTime, {4, 2, 12, 4}), Meta(96, kTime, {2, 1, 24, 8})}));
    // Without a bracket around them, each call records its own step, unlike the pairs run through
    // Both.
    EXPECT_EQ(g_document.history.undo.size(), 2u);
}

TEST_F(SignatureEdits, ReadsTheSignaturesAtATick) {
    // 0xFE is -2 as a signed byte, two flats, and the 1 after it means minor.
    Use({Meta(0, kTime, {6, 3, 36, 8}), Meta(192, kKey, {0xFE, 1}), Meta(384, kKey, {9, 0})});
    TimeSignature time;
    ASSERT_TRUE(ReadTimeSignatureAt(0, 0, &time));
    EXPECT_EQ(std::make_tuple(time.numerator, time.denominatorExponent, int{time.clocksPerClick},
                              int{time.thirtySecondsPerQuarter}),
              std::make_tuple(6, 3, 36, 8));
    KeySignature key;
    ASSERT_TRUE(ReadKeySignatureAt(0, 192, &key));
    EXPECT_EQ(std::make_tuple(key.sharps, key.minor), std::make_tuple(-2, true));
    EXPECT_FALSE(ReadKeySignatureAt(0, 384, &key));  // nine sharps
    // Tick 0 holds only a time signature and tick 192 only a key signature, so a read must match
    // the kind as well as the tick.
    EXPECT_FALSE(ReadKeySignatureAt(0, 0, &key));
    EXPECT_FALSE(ReadTimeSignatureAt(0, 192, &time));
}

}  // namespace
