// The built-in General MIDI synthesizer on FluidSynth: a listed device that plays through the
// system's audio output, and a renderer that makes sound only when asked, for sound files.
#include <algorithm>
#include <cstring>
#include <mutex>

#include <unistd.h>

#include <fluidsynth.h>

#include "alsa_silence.h"
#include "backend_module.h"
#include "midi_message.h"
#include "midi_out_backend.h"
#include "synth_device.h"

namespace {

struct Synth {
    fluid_settings_t* settings;
    fluid_synth_t* synth;
    fluid_audio_driver_t* driver;  // null in render mode
};

// Audio drivers tried in this order, among those FluidSynth was built with. PulseAudio also
// reaches PipeWire's PulseAudio service; JACK is left out because it would try to reach (and may
// start) a JACK server.
constexpr const char* kAudioDrivers[] = {"pipewire", "pulseaudio", "alsa"};

constexpr int32_t kMinSampleRateHz = 8000;  // FluidSynth's own bounds
constexpr int32_t kMaxSampleRateHz = 96000;
constexpr int kStereo = 2;

constexpr int kDataBits = 7;

// FluidSynth reports failures through return values; its log lines would only clutter the terminal.
void silence_fluidsynth() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level = 0; level < LAST_LOG_LEVEL; ++level) {
            fluid_set_log_function(level, nullptr, nullptr);
        }
    });
}

void free_synth(Synth* synth) {
    if (synth->driver != nullptr) {
        delete_fluid_audio_driver(synth->driver);
    }
    if (synth->synth != nullptr) {
        delete_fluid_synth(synth->synth);
    }
    if (synth->settings != nullptr) {
        delete_fluid_settings(synth->settings);
    }
    delete synth;
}

// A synthesizer without a soundfont yet; null when FluidSynth cannot make one. A rate of 0 keeps
// FluidSynth's own. With more than one core, FluidSynth renders its voices on that many threads.
Synth* make_synth(double sampleRateHz, int cores) {
    silence_fluidsynth();
    alsa_silence_errors();
    Synth* synth = new Synth{new_fluid_settings(), nullptr, nullptr};
    if (synth->settings == nullptr) {
        free_synth(synth);
        return nullptr;
    }
    if (sampleRateHz > 0) {
        fluid_settings_setnum(synth->settings, "synth.sample-rate", sampleRateHz);
    }
    if (cores > 1) {
        fluid_settings_setint(synth->settings, "synth.cpu-cores", cores);
    }
    synth->synth = new_fluid_synth(synth->settings);
    if (synth->synth == nullptr) {
        free_synth(synth);
        return nullptr;
    }
    return synth;
}

bool load_soundfont(Synth* synth, const std::string& soundfont) {
    return fluid_synth_sfload(synth->synth, soundfont.c_str(), 1) != FLUID_FAILED;
}

bool driver_offered(fluid_settings_t* settings, const char* driver) {
    struct Search {
        const char* wanted;
        bool found;
    } search{driver, false};
    fluid_settings_foreach_option(settings, "audio.driver", &search, [](void* data, const char*, const char* option) {
        Search* s = static_cast<Search*>(data);
        s->found = s->found || std::strcmp(option, s->wanted) == 0;
    });
    return search.found;
}

Synth* synth_of(void* state) {
    return static_cast<Synth*>(state);
}

// Plays through the system's audio output; null (everything freed) when there is none. The
// audio output is looked for before the soundfont is loaded, so that a machine without one does
// not pay for reading the samples.
void* synth_open_live(const MidiOutDevice* device) {
    if (device == nullptr) {
        return nullptr;
    }
    const std::string& soundfont = device->address;
    // Playing live, the audio driver's thread renders small periods: one core serves it best.
    Synth* synth = make_synth(0, 1);
    if (synth == nullptr) {
        return nullptr;
    }
    for (const char* driver : kAudioDrivers) {
        if (synth->driver == nullptr && driver_offered(synth->settings, driver)) {
            fluid_settings_setstr(synth->settings, "audio.driver", driver);
            synth->driver = new_fluid_audio_driver(synth->settings, synth->synth);
        }
    }
    if (synth->driver == nullptr || !load_soundfont(synth, soundfont)) {
        free_synth(synth);
        return nullptr;
    }
    return synth;
}

void* synth_open_render(int32_t sampleRateHz) {
    if (sampleRateHz < kMinSampleRateHz || sampleRateHz > kMaxSampleRateHz) {
        return nullptr;
    }
    std::string soundfont = synth_soundfont_path();
    if (soundfont.empty()) {
        return nullptr;
    }
    // A render asks for long runs of sound, which every core can share.
    Synth* synth = make_synth(sampleRateHz, static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN))));
    if (synth != nullptr && !load_soundfont(synth, soundfont)) {
        free_synth(synth);
        return nullptr;
    }
    return synth;
}

void synth_send(void* state, uint32_t message) {
    uint8_t status = static_cast<uint8_t>(message);
    int channel = StatusChannel(status);
    int data1 = (message >> kFirstDataShift) & kDataByteMask;
    int data2 = (message >> kSecondDataShift) & kDataByteMask;
    fluid_synth_t* s = synth_of(state)->synth;
    switch (StatusKind(status)) {
    case kNoteOffStatus:
        fluid_synth_noteoff(s, channel, data1);
        break;
    case kNoteOnStatus:
        if (data2 == 0) {
            fluid_synth_noteoff(s, channel, data1);
        } else {
            fluid_synth_noteon(s, channel, data1, data2);
        }
        break;
    case kKeyPressureStatus:
        fluid_synth_key_pressure(s, channel, data1, data2);
        break;
    case kControlChangeStatus:
        fluid_synth_cc(s, channel, data1, data2);
        break;
    case kProgramChangeStatus:
        fluid_synth_program_change(s, channel, data1);
        break;
    case kChannelPressureStatus:
        fluid_synth_channel_pressure(s, channel, data1);
        break;
    case kPitchBendStatus:
        fluid_synth_pitch_bend(s, channel, data1 | data2 << kDataBits);
        break;
    default:
        if (status == kSystemResetStatus) {
            fluid_synth_system_reset(s);
        }
        break;
    }
}

void synth_reset(void* state) {
    send_controller_reset(synth_send, state);
}

// False for a live synthesizer, whose sound goes to the audio output.
bool synth_render(void* state, int32_t frames, float* interleavedStereo) {
    Synth* synth = synth_of(state);
    if (synth->driver != nullptr || frames <= 0 || interleavedStereo == nullptr) {
        return false;
    }
    return fluid_synth_write_float(synth->synth, frames, interleavedStereo, 0, kStereo, interleavedStereo, 1,
                                   kStereo) == FLUID_OK;
}

void synth_close(void* state) {
    free_synth(synth_of(state));
}

const MidiOutBackend kSynthBackend = {
    synth_devices,      // list
    synth_open_live,    // open
    synth_open_render,  // open_renderer
    synth_send,         // send
    synth_reset,        // reset
    synth_render,       // render
    nullptr,            // captured
    nullptr,            // clear_captured
    synth_close,        // close
    nullptr,  // list_inputs, open_input, input_present, close_input: no inputs
    nullptr,
    nullptr,
    nullptr,
    nullptr,  // transport
};

}  // namespace

// The module's entry (backend_module.h).
extern "C" __attribute__((visibility("default"))) const MidiOutBackend* tonewerk_midi_out_backend(uint32_t version) {
    return version == kMidiOutModuleVersion ? &kSynthBackend : nullptr;
}
