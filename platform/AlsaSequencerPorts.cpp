// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/AlsaSequencerPorts.h"

#include <alsa/asoundlib.h>

namespace {

// As aplaymidi -l lists them: MIDI ports that others may write to and subscribe to,
// without those that ask not to be shown.
bool TakesMidi(const snd_seq_port_info_t* port)
{
    const unsigned int needed = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
    const unsigned int capability = snd_seq_port_info_get_capability(port);
    return (capability & needed) == needed && !(capability & SND_SEQ_PORT_CAP_NO_EXPORT) &&
           (snd_seq_port_info_get_type(port) & SND_SEQ_PORT_TYPE_MIDI_GENERIC);
}

}  // namespace

bool AlsaSequencerPorts::ListWritable(std::vector<SequencerPort>* ports)
{
    ports->clear();
    snd_seq_t* sequencer = nullptr;
    if (snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_OUTPUT, 0) < 0)
        return false;
    snd_seq_client_info_t* client = nullptr;
    snd_seq_port_info_t* port = nullptr;
    if (snd_seq_client_info_malloc(&client) < 0 || snd_seq_port_info_malloc(&port) < 0) {
        snd_seq_client_info_free(client);
        snd_seq_close(sequencer);
        return false;
    }
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(sequencer, client) >= 0) {
        const int clientId = snd_seq_client_info_get_client(client);
        snd_seq_port_info_set_client(port, clientId);
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(sequencer, port) >= 0)
            if (TakesMidi(port))
                ports->push_back({clientId, snd_seq_port_info_get_port(port), snd_seq_client_info_get_name(client),
                                  snd_seq_port_info_get_name(port)});
    }
    snd_seq_port_info_free(port);
    snd_seq_client_info_free(client);
    snd_seq_close(sequencer);
    return true;
}
