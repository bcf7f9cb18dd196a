// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PulseAudioStream.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <system_error>

#include "platform/RealTimePriority.h"

namespace {

// As FluidSynth's own audio threads run (its audio.realtime-prio).
constexpr int realTimePriority = 60;

}  // namespace

std::unique_ptr<PulseAudioStream> PulseAudioStream::Open(int sampleRate, int periodFrames, int periods, Render render,
                                                         void* data)
{
    std::unique_ptr<PulseAudioStream> stream(new PulseAudioStream(periodFrames, render, data));
    if (!stream->Connect(sampleRate, periods))
        return nullptr;
    try {
        stream->thread_ = std::thread(&PulseAudioStream::Run, stream.get());
    } catch (const std::system_error& failure) {
        std::fprintf(stderr, "PulseAudioStream::Open: no thread: %s\n", failure.what());
        return nullptr;
    }
    return stream;
}

PulseAudioStream::PulseAudioStream(int periodFrames, Render render, void* data)
    : render_(render),
      data_(data),
      left_(static_cast<std::size_t>(periodFrames)),
      right_(static_cast<std::size_t>(periodFrames)),
      interleaved_(2 * static_cast<std::size_t>(periodFrames))
{
}

PulseAudioStream::~PulseAudioStream()
{
    if (thread_.joinable()) {
        running_.store(false);
        pa_mainloop_wakeup(loop_);
        thread_.join();
    }
    if (stream_) {
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
    }
    if (context_) {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
    }
    if (loop_)
        pa_mainloop_free(loop_);
}

bool PulseAudioStream::SayWhy(const char* what) const
{
    std::fprintf(stderr, "PulseAudioStream: %s: %s\n", what,
                 context_ ? pa_strerror(pa_context_errno(context_)) : "out of memory");
    return false;
}

bool PulseAudioStream::Connect(int sampleRate, int periods)
{
    loop_ = pa_mainloop_new();
    if (!loop_)
        return SayWhy("no main loop");
    context_ = pa_context_new(pa_mainloop_get_api(loop_), "Tunehound");
    if (!context_ || pa_context_connect(context_, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0)
        return SayWhy("cannot connect to the server");
    while (pa_context_get_state(context_) != PA_CONTEXT_READY)
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) || pa_mainloop_iterate(loop_, 1, nullptr) < 0)
            return SayWhy("cannot connect to the server");

    const pa_sample_spec format = {PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(sampleRate), 2};
    const auto periodBytes = static_cast<std::uint32_t>(interleaved_.size() * sizeof(float));
    // The server keeps the stream and the sink together at the periods asked for, asks for
    // a period whenever one has played and starts to play once the stream is nearly full.
    pa_buffer_attr buffer;
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.tlength = periodBytes * static_cast<std::uint32_t>(periods);
    buffer.prebuf = static_cast<std::uint32_t>(-1);
    buffer.minreq = periodBytes;
    buffer.fragsize = static_cast<std::uint32_t>(-1);
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "music");
    stream_ = pa_stream_new_with_proplist(context_, "MIDI playback", &format, nullptr, properties);
    pa_proplist_free(properties);
    if (!stream_ || pa_stream_connect_playback(stream_, nullptr, &buffer, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0)
        return SayWhy("cannot open a stream");
    while (pa_stream_get_state(stream_) != PA_STREAM_READY)
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)) || pa_mainloop_iterate(loop_, 1, nullptr) < 0)
            return SayWhy("cannot open a stream");
    return true;
}

void PulseAudioStream::RenderPeriod()
{
    float* outputs[2] = {left_.data(), right_.data()};
    auto silence = [this] {
        std::fill(left_.begin(), left_.end(), 0.0f);
        std::fill(right_.begin(), right_.end(), 0.0f);
    };
    silence();
    if (render_(data_, static_cast<int>(left_.size()), 0, nullptr, 2, outputs) != 0)
        silence();
    for (std::size_t frame = 0; frame < left_.size(); ++frame) {
        interleaved_[2 * frame] = left_[frame];
        interleaved_[2 * frame + 1] = right_[frame];
    }
}

// A whole period whenever the server asks for any frames: it leaves part of the periods
// asked for to the sink and asks for the rest, so that whole periods keep the stream
// holding all of them. Between its requests the thread waits for the next.
void PulseAudioStream::Run()
{
    AskForRealTimePriority(realTimePriority);
    const std::size_t periodBytes = interleaved_.size() * sizeof(float);
    while (running_.load()) {
        std::size_t room = pa_stream_writable_size(stream_);
        if (room == static_cast<std::size_t>(-1)) {
            SayWhy("the stream failed");
            return;
        }
        if (room > 0) {
            RenderPeriod();
            if (pa_stream_write(stream_, interleaved_.data(), periodBytes, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
                SayWhy("cannot write");
                return;
            }
        } else if (pa_mainloop_iterate(loop_, 1, nullptr) < 0) {
            SayWhy("the connection failed");
            return;
        }
    }
}
