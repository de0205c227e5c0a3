#include "alsa_silence.h"

#if defined(__linux__)
#include <alsa/asoundlib.h>

#include <mutex>

namespace {

// The ALSA library reports through return values as well; its printed messages (a missing
// sequencer or sound card, as on machines without audio) would only clutter the terminal.
void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void alsa_silence_errors() {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(ignore_alsa_error); });
}
#else
void alsa_silence_errors() {}
#endif
