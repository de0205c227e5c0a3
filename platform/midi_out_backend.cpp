#include "midi_out_backend.h"

#include "midi_message.h"

namespace {

// In order: the sustain pedal first, as a held pedal would keep notes sounding through All Notes
// Off; then Reset All Controllers, which keeps volume, pan and program; then All Notes Off.
constexpr uint8_t kResetControllers[] = {kSustainPedalController, kResetAllControllersController,
                                         kAllNotesOffController};

}  // namespace

void send_controller_reset(void (*send)(void* state, uint32_t message), void* state) {
    for (int channel = 0; channel < kMidiChannels; ++channel) {
        for (uint8_t controller : kResetControllers) {
            send(state, ShortMessageWord(ChannelStatus(kControlChangeStatus, channel), controller));
        }
    }
}
