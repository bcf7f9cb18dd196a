// SPDX-License-Identifier: GPL-3.0-or-later
// The live synthesizer's PulseAudio stream: one that really holds the periods it is asked
// to hold ahead (FluidSynth's own PulseAudio driver asks the server for a single period,
// which a busy desktop runs dry). A real-time thread of its own runs the connection and
// renders a period whenever the server asks for frames, so that no thread of ordinary
// priority stands between the synthesizer and the server.
#pragma once

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

struct pa_context;
struct pa_mainloop;
struct pa_stream;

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
    // Waits for the period being rendered to go in.
    ~PulseAudioStream();

private:
    PulseAudioStream(int periodFrames, Render render, void* data);
    bool Connect(int sampleRate, int periods);   // on the opening thread
    bool SayWhy(const char* what) const;          // false, after saying what failed
    void Run();
    void RenderPeriod();

    const Render render_;
    void* const data_;
    std::vector<float> left_;
    std::vector<float> right_;
    std::vector<float> interleaved_;
    pa_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    std::atomic<bool> running_{true};
    std::thread thread_;
};
