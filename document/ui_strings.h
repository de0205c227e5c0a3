// Line numbers of the UI strings (strings.txt, counted from 0) that the editor shows.
#pragma once

enum UiStringId : int {
    kUiTextCaption = 1, kUiTextPrompt = 2, kUiLyricCaption = 3, kUiLyricPrompt = 4,
    kUiMarkerCaption = 5, kUiMarkerPrompt = 6, kUiCuePointCaption = 7, kUiCuePointPrompt = 8,
    kUiChannelPrefix = 9, kUiDrums = 10, kUiUnnamedProgram = 11, kUiInsertProgram = 12,
    kUiDelete = 13, kUiOk = 14, kUiCancel = 15, kUiBankPrefix = 16, kUiChangeProgram = 17,
    kUiInsertTempo = 18, kUiChangeTempo = 19, kUiBeatsPerMinute = 20, kUiMicrosPerBeat = 21,
    kUiTrackPrefix = 22, kUiRemoveQuestion = 23, kUiRemoveCaption = 24, kUiLastTrack = 25,
    kUiLastTrackCaption = 26, kUiNewCaption = 27, kUiCreateFailed = 28, kUiError = 29,
    kUiDefaultCopyright = 30, kUiDefaultTrackName = 31, kUiSaveQuestion = 32, kUiFileFilter = 33,
    kUiDefaultExtension = 34, kUiOpenCaption = 35, kUiOpenFailed = 36,  // 37 is no longer shown
    kUiProgramName = 38, kUiUnknownInstrument = 39, kUiProgramLabel = 40, kUiBpm = 41,
    kUiEventStatus = 42, kUiTicks = 43, kUiModified = 44, kUiQuitCaption = 45,
    kUiCopyrightTitle = 46, kUiCopyrightPrompt = 47, kUiTrackNameTitle = 48, kUiTrackNamePrompt = 49,
    kUiTrackNumberTitle = 50, kUiTrackNumberPrompt = 51, kUiNoSuchTrack = 52, kUiInstrumentTitle = 53,
    kUiInstrumentPrompt = 54, kUiAboutText = 55, kUiAboutCaption = 56, kUiUntitled = 57,
    kUiSplashTitle = 67, kUiSplashLine = 68,
    kUiSaveFailed = 88,  // one line more than the classic set: a save can fail
    // Filter window.
    kUiFilterTitle = 58, kUiOutputFileGroup = 59, kUiBrowse = 60, kUiTimeRangeGroup = 61, kUiFrom = 62,
    kUiTo = 63, kUiLeaveOutRange = 64, kUiTracksGroup = 65, kUiKindsGroup = 66,
    kUiFirstKind = 69, kUiLastKind = 82,  // the fourteen entries of the event kind list
    kUiFilteredSuffix = 83, kUiReplaceQuestion = 84, kUiFilterCaption = 85, kUiKeepResolution = 86,
    kUiBadTimeRange = 87,
    // Decoder window.
    kUiDecoderTitle = 89, kUiFindButton = 90, kUiFindNextButton = 91, kUiSaveAsButton = 92,
    kUiFindCaption = 93, kUiFindPrompt = 94, kUiTextNotFound = 95, kUiSaveListingCaption = 96,
    kUiTextFileFilter = 97, kUiTextExtension = 98, kUiListingSaveFailed = 99,
    kUiHelpPageMissing = 100,
    // A file read only in part.
    kUiDamagedFile = 101, kUiTracksRead = 102, kUiTracksOf = 103, kUiCutShort = 104, kUiSavesWhatWasRead = 105,
    // The grid box's entries, in the order of the grid values (grid.h).
    kUiFirstGridName = 106, kUiLastGridName = 127,
    // Quantize window.
    kUiQuantizeTitle = 128, kUiGridLabel = 129, kUiStrengthLabel = 130, kUiSwingLabel = 131,
    kUiStartsOnly = 132, kUiStartsAndEnds = 133,
    // Signature window.
    kUiInsertSignature = 134, kUiInsertTimeSignature = 135, kUiChangeTimeSignature = 136,
    kUiInsertKeySignature = 137, kUiChangeKeySignature = 138, kUiTimeSignatureKind = 139,
    kUiKeySignatureKind = 140, kUiBeatsPerBar = 141, kUiBeatNote = 142, kUiKeyLabel = 143, kUiMajor = 144,
    kUiMinor = 145,
    // Why a file could not be opened.
    kUiEmptyFile = 146, kUiNotMidiFile = 147, kUiHeaderCutShort = 148, kUiDamagedAt = 149, kUiNoMemoryToRead = 150,
    kUiSaveFailedKept = 151,  // a song that could not be saved
    // The offer of a copy of unsaved work at start-up.
    kUiRestoreCaption = 152, kUiRestoreIntro = 153, kUiCopiedAt = 154, kUiRestoreQuestion = 155,
    // The menu bar: its menus, the recent files' submenu, and the entry of control n at
    // kUiFirstCommandLabel + n.
    kUiMenuFile = 156, kUiMenuEdit = 157, kUiMenuView = 158, kUiMenuTrack = 159, kUiMenuPlay = 160,
    kUiMenuTools = 161, kUiMenuHelp = 162, kUiRecentFiles = 163, kUiFirstCommandLabel = 164,
    kUiOutputFailed = 237, kUiDeviceRefused = 238,
    // Audio export.
    kUiExportCaption = 239, kUiWavFilter = 240, kUiWavExtension = 241, kUiExporting = 242, kUiExportFailed = 243,
    // The help window.
    kUiHelpTitle = 244, kUiBack = 245,
    kUiFirstProgramFamily = 246,  // sixteen General MIDI families
    // MIDI input and recording.
    kUiNoInput = 262, kUiInputsUnavailable = 263, kUiInputFailed = 264, kUiInputVanished = 265,
    kUiInputOverflow = 266, kUiRecordingCaption = 267, kUiTakeInNewTrack = 268,
    // Copies of unsaved work: a note that cannot be read, a copy restored in part, a copy that
    // cannot be written or taken over.
    kUiNoteUnreadable = 269, kUiStepsDamagedAt = 270, kUiStepsLeftOut = 271, kUiRestoredUntied = 272,
    kUiCopiesNotWritten = 273, kUiCopyNotTakenOver = 274,
    // A file that is no regular file; Add Track at the most tracks; audio export's choice and button.
    kUiNotAFile = 275, kUiTooManyTracks = 276, kUiExportEveryTrack = 277, kUiExportButton = 278,
    // The entries of the menu's later commands, from kCmdSettings on (control_ids.h).
    kUiFirstLateCommandLabel = 279,
    // The settings window: its title, the UI scale, the theme and middle C's name.
    kUiSettingsTitle = 284, kUiScaleLabel = 285, kUiScaleAutomatic = 286, kUiScaleAtNextStart = 287,
    kUiThemeLabel = 288, kUiThemeLight = 289, kUiThemeDark = 290, kUiMiddleCLabel = 291,
    // The studio: the default output while JACK runs, JACK's transport and MIDI clock.
    kUiDefaultOutputUnderJack = 292, kUiTransportCaption = 293, kUiJackServerGone = 294, kUiTransportLedElsewhere = 295,
    kUiTakeEndedByTransport = 296,
    // The entries of the menu's commands from kCmdRangeStart on (control_ids.h).
    kUiFirstMoreCommandLabel = 300,
    // MIDI functions: their windows, and the row of the note fields (its labels in NoteProperty's
    // order, edit/selected_notes.h).
    kUiHumanizeTitle = 414, kUiHumanizeStart = 415, kUiHumanizeVelocity = 416, kUiFixedLengthTitle = 417,
    kUiLengthLabel = 418, kUiTicksLabel = 419, kUiTypedTicks = 420, kUiTransposeTitle = 421, kUiSemitonesLabel = 422,
    kUiUp = 423, kUiDown = 424, kUiTransposeOutOfRange = 425, kUiSelectKeysTitle = 426, kUiLowestKey = 427,
    kUiHighestKey = 428, kUiSelectVelocitiesTitle = 429, kUiLowestVelocity = 430, kUiHighestVelocity = 431,
    kUiSelectChannelTitle = 432, kUiLowestChannel = 433, kUiHighestChannel = 434, kUiFirstNoteFieldLabel = 435,
    kUiNoteFieldsTip = 440, kUiDirectionLabel = 441,
    // The velocity window: its title, its changes, and which notes change.
    kUiVelocityTitle = 394, kUiVelocitySet = 395, kUiVelocityAdd = 396, kUiVelocitySubtract = 397,
    kUiVelocityScale = 398, kUiVelocityRampFrom = 399, kUiVelocityRampTo = 400, kUiVelocityCompress = 401,
    kUiVelocityCompressBy = 402, kUiVelocityOfSelected = 403, kUiVelocityOfEvery = 404,
    // Track operations and drum tracks.
    kUiCopySuffix = 374, kUiMergeNeedsTwo = 375, kUiNoChannelsToSplit = 376, kUiNoNotesToSplit = 377,
    kUiTooManyTracksToSplit = 378, kUiDrumHitLabel = 379,
    // The event list and the undo history. The columns and the kinds are parts of one string each
    // (UiStringParts): channel messages by status 8n-En, meta events (event_edits.cpp lists their
    // types), then F0, F7 and the other system statuses.
    kUiEventListTitle = 444, kUiEventColumns = 445, kUiChannelKinds = 446, kUiMetaKinds = 447,
    kUiSystemKinds = 448, kUiFollowPlayPosition = 449, kUiAddEvent = 450, kUiRemoveEvents = 451,
    kUiBadPosition = 452, kUiBadTime = 453, kUiNumberFrom = 454, kUiNumberTo = 455, kUiBadSysEx = 456,
    kUiBadHex = 457, kUiTooManyBytes = 458, kUiStepChangeEvent = 459, kUiStepAddEvent = 460,
    kUiStepRemoveEvents = 461, kUiStepEdit = 462, kUiUndoHistoryTitle = 463, kUiHistoryStart = 464,
    kUiBadSysExPacket = 465, kUiNewEventLabel = 466,
    // Section edits: the bars to insert, and why an edit of a range was not made.
    kUiInsertBarsTitle = 354, kUiInsertBarsPrompt = 355, kUiBadBarCount = 356, kUiNoRangeChosen = 357,
    kUiNoSectionCopied = 358, kUiTooManyTracksToPaste = 359, kUiPastLastTick = 360, kUiSectionEditFailed = 361,
    // The marker list: its title, and its line for a song without markers.
    kUiMarkerListTitle = 334, kUiNoMarkers = 335,
    // Undo steps of the mouse's edits.
    kUiStepMoveNotes = 474, kUiStepNoteLength = 475, kUiStepDrawNote = 476, kUiStepDrumHit = 477,
    kUiStepStripEvent = 478, kUiStepLaneValue = 479, kUiStepLaneLine = 480, kUiStepEraseLane = 481,
    kUiStepEraseStripEvent = 482,
};
constexpr int kUiStringCount = 500;
