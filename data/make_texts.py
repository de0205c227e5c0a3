#!/usr/bin/env python3
"""Writes tonewerk's five text resource files from the tables below.

    python3 data/make_texts.py           writes strings.txt, tips.txt, controllers.txt,
                                         instruments.txt and buttons.txt beside this script
    python3 data/make_texts.py --check   only checks the files that are there

The editor reads every line of these files into a fixed slot (see the table SLOTS):
line n becomes text n, counted from 0. The loader's rules shape how the files are written:

- Every line ends with CR LF. The loader drops the last byte before each line feed, and
  text after the last line feed is not read, so the last line ends with CR LF too.
- "^" becomes a line feed and "~" a carriage return, so "^" breaks a message into lines;
  neither character may appear anywhere else (not in names, not in tips).
- The byte 0xA8 becomes a zero byte. The file-dialog filter (strings.txt line 33) uses it
  to separate its description/pattern pairs, and ends with one so that the list ends
  with two zero bytes.
- A line must fit its slot with its closing zero byte: at most 511 bytes in strings.txt,
  at most 255 in the other files.

Everything else is plain ASCII, so the files read the same in any 8-bit code page.
Edit the tables here and run the script again rather than editing the .txt files.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
NUL = "\xa8"  # written as the single byte 0xA8; the loader turns it into a zero byte

# file name -> (line count, slot size in bytes)
SLOTS = {
    "strings.txt": (500, 512),
    "buttons.txt": (73, 256),
    "tips.txt": (73, 256),
    "controllers.txt": (130, 256),
    "instruments.txt": (1408, 256),
}

# ---------------------------------------------------------------------------
# strings.txt: captions, labels and messages ("UI string n" is line n).
# Texts that the program joins to numbers or other texts keep their blanks
# at the ends (for example line 9 "Channel " before a channel number).
STRINGS = {
    0: "tonewerk interface texts (this first line is not shown anywhere)",
    # Input box of the event strip: caption, prompt (text, lyric, marker, cue point).
    1: "Text Event",
    2: "Text to place at this point of the track:",
    3: "Lyric",
    4: "Lyric (a word or syllable) to sing at this point of the track:",
    5: "Marker",
    6: "Name of the marker at this point of the song (for example Verse or Chorus):",
    7: "Cue Point",
    8: "Cue point text for this point of the song (for example a sound or stage cue):",
    # Channel label, followed by the channel number (program window, track list).
    9: "Channel ",
    # Drum channel 9 in the channel list, and the drum-kit bank in the bank list.
    10: "Drums",
    # Program window: stand-in for a program without a name; window titles.
    11: "unnamed program",
    12: "Insert Program",
    # Buttons shared by the tempo, program and filter windows.
    13: "Delete",
    14: "OK",
    15: "Cancel",
    # Bank label, followed by a bank number (bank list, unnamed program label).
    16: "Bank ",
    17: "Change Program",
    # Tempo window: titles (new, existing event) and the labels of its two rows.
    18: "Insert Tempo",
    19: "Change Tempo",
    20: "Beats per minute:",
    21: "Microseconds per beat:",
    # New tracks are named "Track " followed by their number.
    22: "Track ",
    23: "Remove the current track and all of its events?^Undo (Ctrl+Z) brings it back.",
    24: "Remove Track",
    25: "A song needs at least one track, so its last track cannot be removed.",
    26: "Remove Track",
    27: "New Song",
    28: "A new song could not be created. The system may be running out of memory.",
    29: "Error",
    # Copyright notice and track name of a new song.
    30: "Copyright (C) Unknown",
    31: "Track 1",
    32: "The song has been changed.^Do you want to save the changes?",
    # File-dialog filter: description, pattern, description, pattern (zero-separated).
    33: "MIDI files (*.mid, *.midi)" + NUL + "*.mid;*.midi" + NUL
        + "All files (*.*)" + NUL + "*.*" + NUL,
    34: "mid",
    35: "Open Song",
    # Its path and why follow on their own lines.
    36: "The file could not be opened.",
    # No longer shown (a note on fine resolutions once came here); kept so the lines after it
    # keep their numbers.
    37: "",
    # Program name: main window title, about box, caption of the editor's notes.
    38: "tonewerk",
    # Label of a program change without a name:
    # line 39, line 16, the bank number, line 40, the program number.
    39: "Unknown instrument: ",
    40: ", program ",
    # Unit after a tempo label (beats per minute).
    41: " BPM",
    # Label of any other event: line 42, its status in hex, "): ", its data bytes.
    42: "Event (0x",
    # Unit after a resolution (resolution box) and after the tick counts in the title.
    43: " ticks",
    # Marks a changed, unsaved song in the title, after the file name.
    44: " (modified)",
    45: "Quit tonewerk",
    # Input boxes of the toolbar's text buttons: title, prompt.
    46: "Copyright Notice",
    47: "Copyright notice of the song (stored in the first track):",
    48: "Track Name",
    49: "Name of the current track:",
    50: "Track Number",
    51: "New position of the current track, counted from 0. "
        "The track changes places with the track now at that position:",
    52: "There is no track with that number. "
        "Enter a number from 0 to the number of tracks less one.",
    53: "Instrument Name",
    54: "Instrument name of the current track (a text for the performer; "
        "it does not change the sound):",
    55: "tonewerk 0.1^^"
        "An editor and player for Standard MIDI Files.^^"
        "Edit notes on a piano roll, draw controller values, set programs, tempos, "
        "texts and markers, and play the song through any MIDI output.^^"
        "The help button opens a short guide, the user guide button the full manual.",
    56: "About tonewerk",
    # Stand-in for the file name of a song that was never saved.
    57: "Untitled",
    # Filter window.
    58: "Filter Song to New File",
    59: "Output file",
    60: "Browse...",
    61: "Time range (minutes : seconds : milliseconds)",
    62: "From",
    63: "To",
    64: "Leave out range",
    65: "Tracks",
    66: "Event kinds",
    # Splash window: title line and the line below it.
    67: "tonewerk - MIDI editor and player",
    68: "Starting, please wait...",
    # Filter window: the fourteen entries of the event kind list.
    69: "Copyright notice",
    70: "Track names",
    71: "Sequence numbers",
    72: "Instrument names",
    73: "Notes",
    74: "Program changes",
    75: "Tempo changes",
    76: "Texts",
    77: "Lyrics",
    78: "Markers",
    79: "Cue points",
    80: "Pitch bend",
    81: "Control changes",
    82: "Other events",
    # Added to the song's file name to name the filter's output file.
    83: "-filtered",
    84: "The output file already exists.^Do you want to replace it?",
    85: "Filter Song",
    86: "Keep the song's time resolution",
    87: "The time range is not valid: the start must lie before the end, "
        "and the range must lie within the song.",
    # A save that failed; the file's path and the system's reason follow on their own lines.
    88: "The song could not be saved. It is still open and unchanged.",
    # Decoder window: title (the progress follows while the listing is built), its buttons.
    89: "MIDI Decoder",
    90: "Find...",
    91: "Find Next",
    92: "Save As...",
    # Decoder window: finding text in the listing.
    93: "Find",
    94: "Text to find in the listing (F3 finds the next one):",
    95: "The text was not found in the listing.",
    # Decoder window: saving the listing as a text file (title, filter, extension, failure;
    # the file's path and the system's reason follow the failure on their own lines).
    96: "Save Listing",
    97: "Text files (*.txt)" + NUL + "*.txt" + NUL + "All files (*.*)" + NUL + "*.*" + NUL,
    98: "txt",
    99: "The listing could not be saved.",
    # A page of the user guide that is not where the program looks for it.
    100: "This page of the user guide is missing; tonewerk may not be installed completely:",
    101: "The file is damaged and could be read only in part.",
    102: "Tracks read: ",
    103: " of ",
    104: "The end of the file cuts its last part short. ",
    105: "Saving the song writes only what was read.",
    # Grid box: its entries in the order of the grid values (off, straight, triplets, dotted).
    106: "Off",
    107: "1/1",
    108: "1/2",
    109: "1/4",
    110: "1/8",
    111: "1/16",
    112: "1/32",
    113: "1/64",
    114: "1/1 triplet",
    115: "1/2 triplet",
    116: "1/4 triplet",
    117: "1/8 triplet",
    118: "1/16 triplet",
    119: "1/32 triplet",
    120: "1/64 triplet",
    121: "1/1 dotted",
    122: "1/2 dotted",
    123: "1/4 dotted",
    124: "1/8 dotted",
    125: "1/16 dotted",
    126: "1/32 dotted",
    127: "1/64 dotted",
    # Quantize window: title, the labels of its rows, its two choices for the notes' ends.
    128: "Quantize",
    129: "Grid:",
    130: "Strength (%):",
    131: "Swing (%):",
    132: "Move the starts only (lengths kept)",
    133: "Move the starts and the ends",
    # Signature window: titles (a new signature of either kind; a time signature, a key
    # signature, each new or changed), the two kinds, the labels of the rows, the two modes.
    134: "Insert Signature",
    135: "Insert Time Signature",
    136: "Change Time Signature",
    137: "Insert Key Signature",
    138: "Change Key Signature",
    139: "Time signature",
    140: "Key signature",
    141: "Beats per bar:",
    142: "Beat (1, 2, 4 ... 64):",
    143: "Key:",
    144: "Major",
    145: "Minor",
    # Why a file could not be opened, on the line after its path; a byte number follows line 149.
    146: "The file is empty.",
    147: "It is not a Standard MIDI File.",
    148: "Its header is cut short: a Standard MIDI File begins with a header of 14 bytes.",
    149: "Damaged at byte ",
    150: "There is not enough memory to read it.",
    # A save that failed; the file's path and the system's reason follow on their own lines.
    151: "The song could not be saved. Your changes are still in the editor.",
    # The offer at start-up of a copy of unsaved work: caption, the text before the song's path,
    # the label of the time of the copy, the question.
    152: "Restore Unsaved Song",
    153: "tonewerk did not close properly, and it kept a copy of a song with unsaved changes:",
    154: "Copied at ",
    155: "Do you want to restore it? No deletes the copy; Cancel keeps it for the next start.",
    # The menu bar's menus ("&" underlines the letter that opens one with Alt).
    156: "&File",
    157: "&Edit",
    158: "&View",
    159: "&Track",
    160: "&Play",
    161: "T&ools",
    162: "&Help",
    163: "Open &Recent",
    # The menu entry of control n is line 164 + n; the boxes and scroll bars have none.
    164: "New",
    165: "Open...",
    166: "Save",
    167: "Save As...",
    168: "Play",
    169: "Back to the Start",
    170: "Pause",
    171: "Go to the End",
    172: "Stop",
    173: "Mute Track",
    174: "Solo Track",
    175: "Loop",
    176: "Add Track",
    177: "Remove Track",
    178: "Copyright...",
    179: "Track Name...",
    180: "Track Number...",
    181: "Instrument Name...",
    182: "Help",
    183: "About tonewerk",
    184: "User Guide",
    185: "Cut",
    186: "Copy",
    187: "Paste",
    188: "Delete",
    189: "Select All",
    190: "Transpose Up",
    191: "Transpose Down",
    192: "Octave Up",
    193: "Octave Down",
    194: "Select and Move",
    195: "Draw Breves",
    196: "Draw Whole Notes",
    197: "Draw Half Notes",
    198: "Draw Quarter Notes",
    199: "Draw Eighth Notes",
    200: "Draw Sixteenth Notes",
    201: "Draw 32nd Notes",
    202: "Draw 64th Notes",
    203: "Strip: Program Changes",
    204: "Strip: Tempo Changes",
    205: "Strip: Text Events",
    206: "Strip: Lyrics",
    207: "Strip: Markers",
    208: "Strip: Cue Points",
    209: "Strip: Other Events",
    210: "Filter to a New File...",
    211: "Event List...",
    212: "",
    213: "",
    214: "",
    215: "",
    216: "",
    217: "",
    218: "",
    219: "",
    220: "Quantize Settings...",
    221: "Track List",
    222: "Other Tracks",
    223: "Song Overview",
    224: "",
    225: "Record",
    226: "Thru",
    227: "Metronome",
    228: "Step Input",
    229: "Undo",
    230: "Redo",
    231: "Export Audio...",
    232: "Zoom In",
    233: "Zoom Out",
    234: "Taller Keys",
    235: "Shorter Keys",
    236: "Quit",
    # An output that could not be started: the headline, then its name and the reason, and the
    # reason when the device says none.
    237: "The output could not be started; the previous output stays.",
    238: "The device refused to open.",
    # Audio export: caption, the file dialog's filter and extension, the progress label, the failure.
    239: "Export Audio",
    240: "WAV audio (*.wav)" + NUL + "*.wav" + NUL + NUL,
    241: "wav",
    242: "Writing the song through the built-in synthesizer...",
    243: "The audio could not be exported:",
    # The help window: its title and the button that goes back a page.
    244: "tonewerk Help",
    245: "Back",
    # The General MIDI families of eight programs each, after the names in the program list.
    246: "Piano",
    247: "Chromatic Percussion",
    248: "Organ",
    249: "Guitar",
    250: "Bass",
    251: "Strings",
    252: "Ensemble",
    253: "Brass",
    254: "Reed",
    255: "Pipe",
    256: "Synth Lead",
    257: "Synth Pad",
    258: "Synth Effects",
    259: "Ethnic",
    260: "Percussive",
    261: "Sound Effects",
    # MIDI input: the input box's first entry, and why there is none; a source that will not
    # open; a source gone while recording; messages lost in a flood; their caption.
    262: "No MIDI input",
    263: "No MIDI input: ",
    264: "This MIDI input could not be opened:",
    265: "The MIDI input went away. The recording ended and keeps what was played:",
    266: "MIDI input came faster than it could be taken. Messages lost: ",
    267: "Recording",
    # A take whose track was removed while it was recorded.
    268: "The track of the take was removed while it was recorded. The take went into a new track at the end of the song.",
    # Copies of unsaved work: the offer of a copy, a copy restored in part, a copy not written.
    269: "(The name of the song it copied could not be read.)",
    270: "Its record of the latest changes is damaged at byte ",
    271: ", so the song is restored as it stood before the damaged change.",
    272: "The restored song is not tied to the file it copied, which stays as it is: saving asks for a name.",
    273: "Copies of unsaved work cannot be written, so a crash would lose the changes made since the song was last saved. Save the song to keep them.",
    274: "The copy could not be taken over, and is kept for the next start:",
    # Why a file could not be opened: no regular file (beside 146-150).
    275: "It is not a file but a device, a pipe or a socket, which holds no song.",
    # Add Track on a song that holds all the tracks it can.
    276: "A song holds at most 65,535 tracks, as many as a MIDI file can count, so no track can be added.",
    # Audio export: the choice to export every track, and the button that starts it.
    277: "Every track, ignoring mute and solo",
    278: "Export",
    # Later commands of the menu alone: settings, JACK transport, MIDI clock.
    279: "&Settings...",
    280: "No JACK Transport",
    281: "Follow JACK Transport",
    282: "Lead JACK Transport",
    283: "Send MIDI &Clock",
    # Free for the settings window.
    284: "Settings",
    285: "Size of text and controls:",
    286: "Automatic (from the screen)",
    287: "Takes effect at the next start.",
    288: "Theme:",
    289: "Light",
    290: "Dark",
    291: "Middle C (key 60) is named:",
    # The studio: the default output while JACK runs, JACK's transport and MIDI clock.
    292: "Default output (silent under JACK: choose tonewerk:output or a JACK port)",
    293: "JACK Transport",
    294: "The JACK server has gone: tonewerk plays on its own clock.",
    295: "Another program leads JACK's transport: tonewerk follows it.",
    296: "The take ended: JACK's transport moved.",
    # Commands of the menu alone from id 78 on: the label of id n is line 300 + (n - 78).
    297: "", 298: "", 299: "",
    300: "Range Start at Play Position",
    301: "Range End at Play Position",
    302: "Clear Range",
    303: "Previous Marker",
    304: "Next Marker",
    305: "Add Marker at Play Position",
    306: "Markers...",
    307: "Insert Bars...",
    308: "Insert Range's Time",
    309: "Delete Range's Time",
    310: "Copy Range",
    311: "Cut Range",
    312: "Paste Range, Inserting Its Time",
    313: "Paste Range over What Stands There",
    314: "Duplicate Track",
    315: "Merge Chosen Tracks",
    316: "Split Track by Channel",
    317: "Split Track by Key",
    318: "Drum Track",
    319: "Draw Lines in the Lane",
    320: "Curved Lines",
    321: "Velocity...",
    322: "Note Fields",
    323: "Humanize...",
    324: "Legato",
    325: "Fixed Length...",
    326: "Transpose by...",
    327: "Select by Key Range...",
    328: "Select by Velocity Range...",
    329: "Select by Channel...",
    330: "Select the Same Key",
    331: "Event List",
    332: "Undo History",
    333: "Cycle Recording Replaces Each Pass",
    # The marker list: its title, and its line for a song without markers.
    334: "Markers", 335: "The song has no markers. Add Marker at Play Position adds one.",
    # Free.
    336: "", 337: "", 338: "", 339: "", 340: "", 341: "",
    342: "", 343: "", 344: "", 345: "", 346: "", 347: "", 348: "", 349: "",
    350: "", 351: "", 352: "", 353: "",
    # Section edits: the bars to insert, and why an edit of a range was not made.
    354: "Insert Bars",
    355: "Bars to insert at the start of the bar of the play position (1-9999):",
    356: "Type a whole number of bars from 1 to 9999.",
    357: "Choose a range of time first: set its start and its end at the play position.",
    358: "Nothing to paste yet: copy or cut a range first.",
    359: "A song holds at most 65,535 tracks, as many as a MIDI file can count, so the range cannot be pasted.",
    360: "The song would reach past the last tick a MIDI file can hold, so nothing was changed.",
    361: "The edit could not be made, so the song is as it was.",
    362: "", 363: "", 364: "", 365: "",
    366: "", 367: "", 368: "", 369: "", 370: "", 371: "", 372: "", 373: "",
    374: " (copy)",
    375: "Choose two or more tracks in the track list to merge them: Ctrl-click adds a track to the chosen ones, Shift-click a run of tracks.",
    376: "The track holds no channel messages, so there is nothing to split.",
    377: "The track holds no notes, so there is nothing to split.",
    378: "A song holds at most 65,535 tracks, as many as a MIDI file can count, so the track cannot be split into more.",
    379: "Length of a drum hit",
    380: "", 381: "",
    382: "", 383: "", 384: "", 385: "", 386: "", 387: "", 388: "", 389: "",
    390: "", 391: "", 392: "", 393: "",
    # The velocity window: its title, its changes, and which notes change.
    394: "Velocity", 395: "Set to", 396: "Add", 397: "Subtract", 398: "Scale by (%)", 399: "Ramp from",
    400: "to", 401: "Compress or expand around", 402: "by (%)", 403: "The selected notes change.",
    404: "No note is selected: every note of the track changes.",
    405: "", 406: "", 407: "", 408: "", 409: "", 410: "", 411: "", 412: "", 413: "",
    # MIDI functions: their windows, and the row of the note fields.
    414: "Humanize",
    415: "Start (+/- ticks):",
    416: "Velocity (+/-):",
    417: "Fixed Length",
    418: "Length:",
    419: "Ticks:",
    420: "Typed ticks",
    421: "Transpose",
    422: "Semitones:",
    423: "Up",
    424: "Down",
    425: "A note would leave keys 0-127, so nothing was transposed.",
    426: "Select by Key Range",
    427: "Lowest key:",
    428: "Highest key:",
    429: "Select by Velocity Range",
    430: "Lowest velocity:",
    431: "Highest velocity:",
    432: "Select by Channel",
    433: "Lowest channel:",
    434: "Highest channel:",
    435: "Start",
    436: "Length",
    437: "Key",
    438: "Velocity",
    439: "Channel",
    440: "The selected notes: type a value and Enter to set them all, or +n or -n to change each by n (ticks for start and length)",
    441: "Direction:",
    442: "", 443: "",
    # The event list: its title, columns, kinds of event, controls and refusals, and the names
    # of its undo steps; the undo history's title and first entry.
    444: "Event List",
    445: NUL.join(["Position", "Time", "Kind", "Channel", "Value 1", "Value 2", "Length", "Data"]) + NUL,
    # Channel messages by status 8n to En.
    446: NUL.join(["Note off", "Note", "Key pressure", "Controller", "Program", "Channel pressure",
                   "Pitch bend"]) + NUL,
    # Meta events: types 00-07, 20, 2F, 51, 54, 58, 59, 7F, and any other.
    447: NUL.join(["Sequence number", "Text", "Copyright", "Track name", "Instrument", "Lyric", "Marker",
                   "Cue point", "Channel prefix", "End of track", "Tempo", "SMPTE offset", "Time signature",
                   "Key signature", "Sequencer's own", "Meta event"]) + NUL,
    # F0, F7 and the other system statuses.
    448: NUL.join(["System exclusive", "Sysex packet", "System message"]) + NUL,
    449: "Follow the play position",
    450: "Add",
    451: "Remove",
    452: "Type the position as bar.beat.tick: the bar and the beat counted from 1, the tick within "
         "the beat from 0.",
    453: "Type the time as minutes:seconds:milliseconds, for example 01:05:042.",
    # A number out of range: line 454, the lowest, line 455, the highest.
    454: "Enter a number from ",
    455: " to ",
    456: "Type system exclusive data in hexadecimal as it is sent: F0, the data bytes (00 to 7F), F7.",
    457: "Type the bytes in hexadecimal: two digits (0-9, A-F) for each byte; blanks between bytes "
         "are allowed.",
    458: "An event typed here holds at most 255 bytes.",
    459: "Change Event",
    460: "Add Event",
    461: "Remove Events",
    462: "Edit",
    463: "Undo History",
    464: "(Start)",
    465: "Type a sysex packet in hexadecimal: F7, then its bytes.",
    466: "New event:",
    467: "", 468: "", 469: "",
    470: "", 471: "", 472: "", 473: "",
    # Undo steps of the mouse's edits in the piano roll, the strip and the lane.
    474: "Move Notes",
    475: "Note Length",
    476: "Draw Note",
    477: "Drum Hit",
    478: "Strip Event",
    479: "Lane Value",
    480: "Lane Line",
    481: "Erase in the Lane",
    482: "Erase Strip Event",
    483: "", 484: "", 485: "",
    486: "", 487: "", 488: "", 489: "", 490: "", 491: "", 492: "", 493: "",
    494: "", 495: "", 496: "", 497: "", 498: "", 499: "",
}

# strings.txt lines whose parts are separated by zero bytes: file-dialog filters, and the event
# list's columns and kinds.
FILTER_LINES = {33, 97, 240, 445, 446, 447, 448}

# ---------------------------------------------------------------------------
# buttons.txt: icon of control n (the toolbar buttons 0-47, 56-59 and 61-64), relative to the
# data folder; the lines of the boxes and scroll bars (48-55, 60) are empty.
BUTTONS = [
    "new", "open", "save", "saveas",                        # 0-3
    "play", "rewind", "pause", "toend", "stop",             # 4-8
    "mute", "solo", "loop",                                 # 9-11
    "addtrack", "removetrack",                              # 12-13
    "copyright", "trackname", "tracknumber", "instrumentname",  # 14-17
    "help", "about", "manual",                              # 18-20
    "cut", "copy", "paste", "delete", "selectall",          # 21-25
    "semitoneup", "semitonedown", "octaveup", "octavedown",  # 26-29
    "pointer", "note8", "note4", "note2", "note1",          # 30-34
    "note1-2", "note1-4", "note1-8", "note1-16",            # 35-38
    "program", "tempo", "text", "lyric", "marker", "cue", "other",  # 39-45
    "filter", "decoder",                                    # 46-47
] + [None] * 8 + [                                          # 48-55
    "quantize",                                             # 56
    "tracklist", "othertracks", "overview",                 # 57-59
    None, "record", "thru", "metronome", "stepinput",       # 60-64
] + [None] * 8                                              # 65-72, commands of the menu alone

# ---------------------------------------------------------------------------
# tips.txt: tool tip of control n (buttons 0-47 and 56-64 but 60, combo boxes 48-52, 55 and 60;
# the scroll bars 53-54 have none).
TIPS = [
    "New song (Ctrl+N)",
    "Open a MIDI file (Ctrl+O)",
    "Save the song (Ctrl+S)",
    "Save the song under a new name (Ctrl+Shift+S)",
    "Play (Space)",
    "Back to the start (Home)",
    "Pause (Space)",
    "Go to the end of the song (End)",
    "Stop and go back to the start",
    "Mute the current track",
    "Solo: play only the current track",
    "Loop: start again at the end of the song",
    "Add a track",
    "Remove the current track",
    "Copyright notice of the song",
    "Name of the current track",
    "Number of the current track (moves it to another position)",
    "Instrument name of the current track",
    "Help",
    "About tonewerk",
    "User guide (F1)",
    "Cut the selected notes (Ctrl+X)",
    "Copy the selected notes (Ctrl+C)",
    "Paste notes at the play position (Ctrl+V)",
    "Delete the selected notes (Delete)",
    "Select all notes of the track (Ctrl+A)",
    "Transpose up a semitone (Up); all notes when none is selected",
    "Transpose down a semitone (Down); all notes when none is selected",
    "Transpose up an octave (Page Up); all notes when none is selected",
    "Transpose down an octave (Page Down); all notes when none is selected",
    "Select, move and resize notes",
    "Draw notes of two whole notes (breve)",
    "Draw whole notes",
    "Draw half notes",
    "Draw quarter notes",
    "Draw eighth notes",
    "Draw sixteenth notes",
    "Draw 32nd notes",
    "Draw 64th notes",
    "Event strip: program changes",
    "Event strip: tempo changes",
    "Event strip: text events",
    "Event strip: lyrics",
    "Event strip: markers",
    "Event strip: cue points",
    "Event strip: other events (right-click to delete)",
    "Write tracks, event kinds or a time range to a new file",
    "Show the song as a list of events",
    "Current track",
    "MIDI output device",
    "Zoom",
    "Time resolution in ticks per quarter note (hold Shift to keep every tick as it is)",
    "Lane below the notes: velocity, pitch bend or a controller",
    "",
    "",
    "Grid that drawn, moved and resized notes and the strip's events snap to (hold Alt to place freely)",
    "Quantize settings (Q quantizes the selected notes, or all notes of the track when none is selected)",
    "Track list (F9)",
    "Show the other tracks' notes behind the current track",
    "Song overview (F8)",
    "MIDI input device",
    "Record from the MIDI input (R)",
    "Thru: play what arrives on the MIDI input through the output",
    "Metronome: click on every beat while playing and recording",
    "Step input: each key played adds a note of the chosen length and steps on",
] + [""] * 8  # 65-72, commands of the menu alone

# ---------------------------------------------------------------------------
# controllers.txt: entries of the lane box. Line 0 the velocity lane, line 1 the
# pitch-bend lane, line 2 + c controller c, written "c Name" as in MIDI 1.0.
CONTROLLER_NAMES = {
    0: "Bank Select (MSB)", 1: "Modulation Wheel", 2: "Breath Controller",
    4: "Foot Controller", 5: "Portamento Time", 6: "Data Entry (MSB)",
    7: "Volume", 8: "Balance", 10: "Pan", 11: "Expression",
    12: "Effect Control 1", 13: "Effect Control 2",
    16: "General Purpose 1", 17: "General Purpose 2",
    18: "General Purpose 3", 19: "General Purpose 4",
    64: "Sustain Pedal", 65: "Portamento On/Off", 66: "Sostenuto Pedal",
    67: "Soft Pedal", 68: "Legato Footswitch", 69: "Hold 2",
    70: "Sound Variation", 71: "Resonance (Timbre)", 72: "Release Time",
    73: "Attack Time", 74: "Brightness (Cutoff)", 75: "Decay Time",
    76: "Vibrato Rate", 77: "Vibrato Depth", 78: "Vibrato Delay",
    79: "Sound Controller 10",
    80: "General Purpose 5", 81: "General Purpose 6",
    82: "General Purpose 7", 83: "General Purpose 8",
    84: "Portamento Control", 88: "High Resolution Velocity Prefix",
    91: "Reverb Depth", 92: "Tremolo Depth", 93: "Chorus Depth",
    94: "Detune Depth", 95: "Phaser Depth",
    96: "Data Increment", 97: "Data Decrement",
    98: "NRPN (LSB)", 99: "NRPN (MSB)", 100: "RPN (LSB)", 101: "RPN (MSB)",
    120: "All Sound Off", 121: "Reset All Controllers", 122: "Local Control",
    123: "All Notes Off", 124: "Omni Mode Off", 125: "Omni Mode On",
    126: "Mono Mode On", 127: "Poly Mode On",
}


def controller_lines():
    lines = ["Velocity", "Pitch Bend"]
    for c in range(128):
        if c in CONTROLLER_NAMES:
            name = CONTROLLER_NAMES[c]
        elif 32 <= c <= 63:
            base = CONTROLLER_NAMES.get(c - 32, "Undefined")
            name = base.replace(" (MSB)", "") + " (LSB)"
        else:
            name = "Undefined"
        lines.append("%d %s" % (c, name))
    return lines


# ---------------------------------------------------------------------------
# instruments.txt: 11 groups of 128 program names. Group 0 is the General MIDI
# sound set; groups 1-9 are its variations 1-9 (bank select MSB 121 with that LSB,
# or bank select MSB 1-9); group 10 names the drum kits (bank select MSB 120) by
# program number. A program without a sound in a group has an empty line.
GM_PROGRAMS = [
    # Piano
    "Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano",
    "Honky-tonk Piano", "Electric Piano 1", "Electric Piano 2", "Harpsichord",
    "Clavinet",
    # Chromatic percussion
    "Celesta", "Glockenspiel", "Music Box", "Vibraphone", "Marimba", "Xylophone",
    "Tubular Bells", "Dulcimer",
    # Organ
    "Drawbar Organ", "Percussive Organ", "Rock Organ", "Church Organ", "Reed Organ",
    "Accordion", "Harmonica", "Tango Accordion",
    # Guitar
    "Acoustic Guitar (nylon)", "Acoustic Guitar (steel)", "Electric Guitar (jazz)",
    "Electric Guitar (clean)", "Electric Guitar (muted)", "Overdriven Guitar",
    "Distortion Guitar", "Guitar Harmonics",
    # Bass
    "Acoustic Bass", "Electric Bass (finger)", "Electric Bass (pick)",
    "Fretless Bass", "Slap Bass 1", "Slap Bass 2", "Synth Bass 1", "Synth Bass 2",
    # Strings
    "Violin", "Viola", "Cello", "Contrabass", "Tremolo Strings",
    "Pizzicato Strings", "Orchestral Harp", "Timpani",
    # Ensemble
    "String Ensemble 1", "String Ensemble 2", "Synth Strings 1", "Synth Strings 2",
    "Choir Aahs", "Voice Oohs", "Synth Voice", "Orchestra Hit",
    # Brass
    "Trumpet", "Trombone", "Tuba", "Muted Trumpet", "French Horn",
    "Brass Section", "Synth Brass 1", "Synth Brass 2",
    # Reed
    "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax", "Oboe",
    "English Horn", "Bassoon", "Clarinet",
    # Pipe
    "Piccolo", "Flute", "Recorder", "Pan Flute", "Blown Bottle", "Shakuhachi",
    "Whistle", "Ocarina",
    # Synth lead
    "Lead 1 (square)", "Lead 2 (sawtooth)", "Lead 3 (calliope)", "Lead 4 (chiff)",
    "Lead 5 (charang)", "Lead 6 (voice)", "Lead 7 (fifths)", "Lead 8 (bass + lead)",
    # Synth pad
    "Pad 1 (new age)", "Pad 2 (warm)", "Pad 3 (polysynth)", "Pad 4 (choir)",
    "Pad 5 (bowed)", "Pad 6 (metallic)", "Pad 7 (halo)", "Pad 8 (sweep)",
    # Synth effects
    "FX 1 (rain)", "FX 2 (soundtrack)", "FX 3 (crystal)", "FX 4 (atmosphere)",
    "FX 5 (brightness)", "FX 6 (goblins)", "FX 7 (echoes)", "FX 8 (sci-fi)",
    # Ethnic
    "Sitar", "Banjo", "Shamisen", "Koto", "Kalimba", "Bagpipe", "Fiddle", "Shanai",
    # Percussive
    "Tinkle Bell", "Agogo", "Steel Drums", "Woodblock", "Taiko Drum",
    "Melodic Tom", "Synth Drum", "Reverse Cymbal",
    # Sound effects
    "Guitar Fret Noise", "Breath Noise", "Seashore", "Bird Tweet",
    "Telephone Ring", "Helicopter", "Applause", "Gunshot",
]

# Variation sounds: program number -> names of variations 1, 2, ...
VARIATIONS = {
    0: ["Wide Acoustic Grand", "Dark Acoustic Grand"],
    1: ["Wide Bright Acoustic"],
    2: ["Wide Electric Grand"],
    3: ["Wide Honky-tonk"],
    4: ["Detuned Electric Piano 1", "Electric Piano 1 (velocity mix)",
        "60's Electric Piano"],
    5: ["Detuned Electric Piano 2", "Electric Piano 2 (velocity mix)",
        "EP Legend", "EP Phase"],
    6: ["Harpsichord (octave mix)", "Wide Harpsichord", "Harpsichord (key off)"],
    7: ["Pulse Clavinet"],
    11: ["Wet Vibraphone"],
    12: ["Wide Marimba"],
    14: ["Church Bell", "Carillon"],
    16: ["Detuned Drawbar Organ", "Italian 60's Organ", "Drawbar Organ 2"],
    17: ["Detuned Percussive Organ", "Percussive Organ 2"],
    19: ["Church Organ (octave mix)", "Detuned Church Organ"],
    20: ["Puff Organ"],
    21: ["Italian Accordion"],
    24: ["Ukulele", "Nylon Guitar (key off)", "Nylon Guitar 2"],
    25: ["12-String Guitar", "Mandolin", "Steel Guitar with Body Sound"],
    26: ["Pedal Steel Guitar"],
    27: ["Detuned Clean Guitar", "Mid Tone Guitar"],
    28: ["Funk Cutting Guitar", "Muted Velocity Guitar", "Jazz Man"],
    29: ["Guitar Pinch"],
    30: ["Distortion Guitar (feedback)", "Distorted Rhythm Guitar"],
    31: ["Guitar Feedback"],
    33: ["Finger Slap Bass"],
    38: ["Warm Synth Bass", "Resonant Synth Bass", "Clavi Bass", "Hammer"],
    39: ["Attack Synth Bass", "Rubber Synth Bass", "Attack Pulse"],
    40: ["Slow Violin"],
    46: ["Yang Qin"],
    48: ["Strings and Brass", "60's Strings"],
    50: ["Synth Strings 3"],
    52: ["Choir Aahs 2"],
    53: ["Humming"],
    54: ["Analog Voice"],
    55: ["Bass Hit Plus", "6th Hit", "Euro Hit"],
    56: ["Dark Trumpet"],
    57: ["Trombone 2", "Bright Trombone"],
    59: ["Muted Trumpet 2"],
    60: ["Warm French Horn"],
    61: ["Brass Section 2 (octave mix)"],
    62: ["Synth Brass 3", "Analog Synth Brass 1", "Jump Brass"],
    63: ["Synth Brass 4", "Analog Synth Brass 2"],
    80: ["Square Wave", "Sine Wave"],
    81: ["Saw Wave", "Doctor Solo", "Natural Lead", "Sequenced Saw"],
    84: ["Wire Lead"],
    87: ["Delayed Lead"],
    89: ["Sine Pad"],
    91: ["Itopia"],
    98: ["Synth Mallet"],
    102: ["Echo Bell", "Echo Pan"],
    104: ["Sitar 2"],
    107: ["Taisho Koto"],
    115: ["Castanets"],
    116: ["Concert Bass Drum"],
    117: ["Melodic Tom 2"],
    118: ["Rhythm Box Tom", "Electric Drum"],
    120: ["Guitar Cutting Noise", "Acoustic Bass String Slap"],
    121: ["Flute Key Click"],
    122: ["Rain", "Thunder", "Wind", "Stream", "Bubble"],
    123: ["Dog", "Horse Gallop", "Bird Tweet 2"],
    124: ["Telephone Ring 2", "Door Creaking", "Door", "Scratch", "Wind Chime"],
    125: ["Car Engine", "Car Stop", "Car Pass", "Car Crash", "Siren", "Train",
          "Jet Plane", "Starship", "Burst Noise"],
    126: ["Laughing", "Screaming", "Punch", "Heart Beat", "Footsteps"],
    127: ["Machine Gun", "Laser Gun", "Explosion"],
}

DRUM_KITS = {
    0: "Standard Kit", 8: "Room Kit", 16: "Power Kit", 24: "Electronic Kit",
    25: "Analog Kit", 32: "Jazz Kit", 40: "Brush Kit", 48: "Orchestra Kit",
    56: "Sound Effects Kit", 127: "CM-64/CM-32L Kit",
}


def instrument_lines():
    lines = list(GM_PROGRAMS)
    for variation in range(1, 10):
        for program in range(128):
            names = VARIATIONS.get(program, [])
            lines.append(names[variation - 1] if variation <= len(names) else "")
    for program in range(128):
        lines.append(DRUM_KITS.get(program, ""))
    return lines


# ---------------------------------------------------------------------------

def all_files():
    return {
        "strings.txt": [STRINGS[n] for n in range(len(STRINGS))],
        "buttons.txt": ["icons/%s.png" % name if name else "" for name in BUTTONS],
        "tips.txt": TIPS,
        "controllers.txt": controller_lines(),
        "instruments.txt": instrument_lines(),
    }


def encode(lines):
    return b"".join(line.encode("latin-1") + b"\r\n" for line in lines)


def problems(name, data):
    """Returns a list of texts describing what is wrong with one file's bytes."""
    count, slot = SLOTS[name]
    found = []
    if not data.endswith(b"\r\n"):
        found.append("does not end with CR LF")
    lines = data.split(b"\n")[:-1]
    if len(lines) != count:
        found.append("has %d lines, not %d" % (len(lines), count))
    for n, line in enumerate(lines):
        if not line.endswith(b"\r"):
            found.append("line %d does not end with CR LF" % n)
            continue
        text = line[:-1]
        if len(text) > slot - 1:
            found.append("line %d is %d bytes long, more than %d" % (n, len(text), slot - 1))
        if b"\r" in text or b"\0" in text:
            found.append("line %d holds a carriage return or zero byte" % n)
        if b"~" in text or (b"^" in text and name != "strings.txt"):
            found.append("line %d holds a character the loader would replace" % n)
        if b"\xa8" in text and not (name == "strings.txt" and n in FILTER_LINES):
            found.append("line %d holds the byte 0xA8" % n)
        if any(b > 0x7E and b != 0xA8 for b in text) or any(b < 0x20 for b in text):
            found.append("line %d holds a byte outside printable ASCII" % n)
    return found


def main():
    check_only = "--check" in sys.argv[1:]
    files = all_files()
    assert len(STRINGS) == 500 and sorted(STRINGS) == list(range(500))
    assert len(BUTTONS) == 73 and len(TIPS) == 73
    failed = False
    for name in SLOTS:
        path = os.path.join(HERE, name)
        if not check_only:
            with open(path, "wb") as f:
                f.write(encode(files[name]))
        with open(path, "rb") as f:
            data = f.read()
        for problem in problems(name, data):
            print("%s: %s" % (name, problem))
            failed = True
    if check_only:
        for name in files["buttons.txt"]:
            if name and not os.path.isfile(os.path.join(HERE, name)):
                print("buttons.txt: %s is missing" % name)
                failed = True
    if failed:
        sys.exit(1)
    print("%s: %d files are well formed" % ("checked" if check_only else "written", len(SLOTS)))


if __name__ == "__main__":
    main()
