// SPDX-License-Identifier: GPL-3.0-or-later
// What a song has set up to a point of it: its exclusive messages, and on each channel its
// bank, program, registered and non-registered parameters, controllers, pitch bend and
// pressure, found by one scan from the start. A jump into the song sends them before the
// first event after it ("chasing" them), so that the song sounds there as it would have.
#pragma once

#include <vector>

class CEventList;
class CMidiEvent;

class ControllerChase {
public:
    // Follows the events of list before index.
    ControllerChase(const CEventList& list, int index);

    // Sends it all, for an output just reset to General MIDI's defaults: the exclusive
    // messages in turn, then channel by channel.
    void Send() const;

    // Sends each channel's sustain pedal that is held down.
    void SendSustain() const;

private:
    struct Parameter {
        bool registered;
        int number;      // selector MSB × 128 + LSB
        int value;       // data entry MSB, -1 until set
        int fine;        // data entry LSB, -1 until set
    };
    enum class Selected { None, Registered, NonRegistered };

    struct Channel {
        int program = -1;
        int controllers[120];   // the last value of each, -1 for none; 120 on are modes
        int bend = -1;          // 14 bits
        int pressure = -1;
        Selected selected = Selected::None;
        std::vector<Parameter> parameters;

        Channel();
        void Control(int number, int value);
        void ResetControllers();
        void EnterData(int number, int value);
        void Send(int channel) const;
    };

    void Follow(const CMidiEvent& event);

    std::vector<const CMidiEvent*> exclusive_;
    Channel channels_[16];
};
