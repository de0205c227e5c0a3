// The offer at start-up of the copies of unsaved work that runs which did not quit left behind
// (recovery_copy.h).
#pragma once

// Offers each left copy, the newest first. Yes restores it as the current song, unsaved and
// under the path of the song it copied, and ends the offers; a copy that could be read only in
// part is told as a damaged file is at opening, and its song is tied to no file, so that saving
// asks for a name rather than replace the file it copied. No deletes it; Cancel (or closing the
// box) keeps it for the next start. True when a song was restored.
bool OfferLeftRecoveryCopies();
