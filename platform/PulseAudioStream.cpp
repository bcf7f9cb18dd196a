#include "platform/PulseAudioStream.h"

#include <pthread.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <system_error>

namespace {

// As FluidSynth's own audio threads run (its audio.realtime-prio).
constexpr int realTimePriority = 60;

}  // namespace

std::unique_ptr<PulseAudioStream> PulseAudioStream::Open(int sampleRate, int periodFrames, int periods, Render render,
                                                         void* data)
{
    const pa_sample_spec format = {PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(sampleRate), 2};
    const std::uint32_t periodBytes = static_cast<std::uint32_t>(periodFrames) * 2 * sizeof(float);
    // The server asks for a period whenever one has played and keeps the stream and the
    // sink together at the periods asked for; it starts playing once they are in.
    pa_buffer_attr buffer;
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.tlength = periodBytes * static_cast<std::uint32_t>(periods);
    buffer.prebuf = static_cast<std::uint32_t>(-1);
    buffer.minreq = periodBytes;
    buffer.fragsize = static_cast<std::uint32_t>(-1);
    int error = 0;
    pa_simple* connection = pa_simple_new(nullptr, "Tunehound", PA_STREAM_PLAYBACK, nullptr, "MIDI playback", &format,
                                          nullptr, &buffer, &error);
    if (!connection) {
        std::fprintf(stderr, "PulseAudioStream::Open: %s\n", pa_strerror(error));
        return nullptr;
    }
    try {
        return std::unique_ptr<PulseAudioStream>(new PulseAudioStream(connection, periodFrames, render, data));
    } catch (const std::system_error& failure) {
        std::fprintf(stderr, "PulseAudioStream::Open: no thread: %s\n", failure.what());
        pa_simple_free(connection);
        return nullptr;
    }
}

PulseAudioStream::PulseAudioStream(pa_simple* connection, int periodFrames, Render render, void* data)
    : connection_(connection),
      periodFrames_(periodFrames),
      render_(render),
      data_(data),
      left_(static_cast<std::size_t>(periodFrames)),
      right_(static_cast<std::size_t>(periodFrames)),
      interleaved_(2 * static_cast<std::size_t>(periodFrames))
{
    thread_ = std::thread(&PulseAudioStream::Run, this);
}

PulseAudioStream::~PulseAudioStream()
{
    running_.store(false);
    thread_.join();
    pa_simple_free(connection_);
}

void PulseAudioStream::Run()
{
    // Without the right to real-time scheduling the request fails and the thread keeps
    // normal scheduling.
    sched_param priority = {};
    priority.sched_priority = realTimePriority;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority);
    float* outputs[2] = {left_.data(), right_.data()};
    auto silence = [this] {
        std::fill(left_.begin(), left_.end(), 0.0f);
        std::fill(right_.begin(), right_.end(), 0.0f);
    };
    while (running_.load()) {
        silence();
        if (render_(data_, periodFrames_, 0, nullptr, 2, outputs) != 0)
            silence();
        for (std::size_t frame = 0; frame < left_.size(); ++frame) {
            interleaved_[2 * frame] = left_[frame];
            interleaved_[2 * frame + 1] = right_[frame];
        }
        int error = 0;
        if (pa_simple_write(connection_, interleaved_.data(), interleaved_.size() * sizeof(float), &error) < 0) {
            std::fprintf(stderr, "PulseAudioStream: cannot write: %s\n", pa_strerror(error));
            return;
        }
    }
}
