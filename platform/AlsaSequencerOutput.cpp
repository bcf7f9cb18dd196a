// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/AlsaSequencerOutput.h"

#include <alsa/asoundlib.h>

namespace {

const char noSequencer[] = "ALSA シーケンサーを開けません";

class AlsaSequencerOutput final : public MidiOut {
public:
    AlsaSequencerOutput(snd_seq_t* sequencer, int port, snd_midi_event_t* encoder)
        : sequencer_(sequencer), port_(port), encoder_(encoder)
    {
    }

    ~AlsaSequencerOutput() override { Close(); }

    int SendShort(std::uint32_t word) override
    {
        unsigned char bytes[3] = {static_cast<unsigned char>(word & 0xFF),
                                  static_cast<unsigned char>(word >> 8 & 0xFF),
                                  static_cast<unsigned char>(word >> 16 & 0xFF)};
        int kind = bytes[0] & 0xF0;
        long count = kind == 0xC0 || kind == 0xD0 ? 2 : 3;
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        snd_midi_event_reset_encode(encoder_);
        if (snd_midi_event_encode(encoder_, bytes, count, &event) != count ||
            event.type == SND_SEQ_EVENT_NONE)
            return 0;
        return Output(&event);
    }

    int SendLong(const unsigned char* bytes, int length) override
    {
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        snd_seq_ev_set_sysex(&event, length, const_cast<unsigned char*>(bytes));
        return Output(&event);
    }

    int Reset() override
    {
        int sent = 1;
        for (int channel = 0; channel < 16; ++channel) {
            snd_seq_event_t event;
            snd_seq_ev_clear(&event);
            snd_seq_ev_set_controller(&event, channel, MIDI_CTL_ALL_NOTES_OFF, 0);
            sent &= Output(&event);
        }
        return sent;
    }

    int Close() override
    {
        if (!sequencer_)
            return 0;
        snd_midi_event_free(encoder_);
        int closed = snd_seq_close(sequencer_) == 0;
        sequencer_ = nullptr;
        return closed;
    }

private:
    int Output(snd_seq_event_t* event)
    {
        if (!sequencer_)
            return 0;
        snd_seq_ev_set_source(event, port_);
        snd_seq_ev_set_subs(event);
        snd_seq_ev_set_direct(event);
        return snd_seq_event_output_direct(sequencer_, event) >= 0;
    }

    snd_seq_t* sequencer_;
    int port_;
    snd_midi_event_t* encoder_;
};

}  // namespace

int AlsaSequencerDeviceExists(const std::string&)
{
    snd_seq_t* sequencer = nullptr;
    if (snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_OUTPUT, 0) < 0) {
        ReportMidiOutFailure("AlsaSequencerOutput: cannot open the ALSA sequencer", noSequencer);
        return 0;
    }
    snd_seq_close(sequencer);
    return 1;
}

std::unique_ptr<MidiOut> OpenAlsaSequencerOutput(const std::string& destination)
{
    snd_seq_t* sequencer = nullptr;
    if (snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_OUTPUT, 0) < 0) {
        ReportMidiOutFailure("AlsaSequencerOutput::Open: cannot open the ALSA sequencer", noSequencer);
        return nullptr;
    }
    snd_seq_set_client_name(sequencer, "Tunehound");
    int port = snd_seq_create_simple_port(sequencer, "Tunehound",
                                          SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                          SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (port < 0) {
        ReportMidiOutFailure("AlsaSequencerOutput::Open: cannot create port", "ALSA シーケンサーのポートを作れません");
        snd_seq_close(sequencer);
        return nullptr;
    }
    if (!destination.empty()) {
        snd_seq_addr_t address;
        if (snd_seq_parse_address(sequencer, &address, destination.c_str()) < 0 ||
            snd_seq_connect_to(sequencer, port, address.client, address.port) < 0) {
            ReportMidiOutFailure("AlsaSequencerOutput::Open: cannot connect to " + destination,
                                 "ALSA シーケンサーのポート「" + destination + "」につなげません");
            snd_seq_close(sequencer);
            return nullptr;
        }
    }
    snd_midi_event_t* encoder = nullptr;
    if (snd_midi_event_new(16, &encoder) < 0) {
        ReportMidiOutFailure("AlsaSequencerOutput::Open: cannot create the MIDI encoder",
                             "ALSA シーケンサーの MIDI 変換を作れません");
        snd_seq_close(sequencer);
        return nullptr;
    }
    return std::make_unique<AlsaSequencerOutput>(sequencer, port, encoder);
}
