// The live synthesizer's PulseAudio stream: one that really holds the periods it is asked
// to hold ahead (FluidSynth's own PulseAudio driver asks the server for a single period,
// which a busy desktop runs dry). A thread of its own renders one period at a time and
// writes it as soon as the stream has room for it.
#pragma once

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

struct pa_simple;

class PulseAudioStream {
public:
    // Renders frames into the left and right outputs, as FluidSynth's audio callbacks do
    // (no effects buffers are given); anything but 0 is a failure, which sounds as silence.
    using Render = int (*)(void* data, int frames, int effectCount, float* effects[], int outputCount, float* outputs[]);

    // Null (said on standard error) when no server takes the stream.
    static std::unique_ptr<PulseAudioStream> Open(int sampleRate, int periodFrames, int periods, Render render,
                                                  void* data);
    PulseAudioStream(const PulseAudioStream&) = delete;
    PulseAudioStream& operator=(const PulseAudioStream&) = delete;
    // Waits for the period being written to go in.
    ~PulseAudioStream();

private:
    PulseAudioStream(pa_simple* connection, int periodFrames, Render render, void* data);
    void Run();

    pa_simple* const connection_;
    const int periodFrames_;
    const Render render_;
    void* const data_;
    std::vector<float> left_;
    std::vector<float> right_;
    std::vector<float> interleaved_;
    std::atomic<bool> running_{true};
    std::thread thread_;
};
