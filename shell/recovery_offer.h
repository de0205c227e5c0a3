// The offer at start-up of the copies of unsaved work that runs which did not quit left behind
// (recovery_copy.h).
#pragma once

// Offers each left copy, the newest first. Yes restores it as the current song, unsaved and
// under the path of the song it copied, and ends the offers; No deletes it; Cancel (or closing
// the box) keeps it for the next start. True when a song was restored.
bool OfferLeftRecoveryCopies();
