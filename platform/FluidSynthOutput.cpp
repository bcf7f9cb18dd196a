// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FluidSynthOutput.h"

#include <fluidsynth.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/PulseAudioStream.h"
#include "platform/SoftClip.h"
#include "platform/SoundSettings.h"
#include "platform/SynthSchedule.h"
#include "platform/TimerService.h"

namespace {

const char* const automaticAudioDrivers[] = {"pulseaudio", "alsa", "jack"};

// The stream: periods of this many frames, this many held ahead. Shorter periods, or
// fewer held, ran a PulseAudio stream dry on a loaded machine.
constexpr int PeriodFrames = 1024;
constexpr int Periods = 3;
// From a message's due time to its frame: a whole period, which one callback renders at
// once, and a margin for a timer firing late, the callbacks' wandering and the clock
// keeping still while they wander (SynthSchedule).
constexpr int LatencyFrames = PeriodFrames + static_cast<int>(SynthSampleRate * 0.008);
constexpr auto StreamStartLimit = std::chrono::seconds(2);

// The synthesizer and its SoundFont, loaded once and kept for the whole process; never
// destroyed, so the audio thread of an output still closing finds it intact.
struct Synthesizer {
    fluid_settings_t* settings = nullptr;
    std::atomic<fluid_synth_t*> synth{nullptr};   // read by the window's thread for the gain
    std::mutex gainLock;                          // held from reading the chosen gain to setting it
    std::string soundFont;   // loaded
    int soundFontId = FLUID_FAILED;
    std::mutex closingLock;
    std::thread closing;     // ending the last song's audio stream
};

Synthesizer& TheSynthesizer()
{
    static Synthesizer* synthesizer = new Synthesizer;
    return *synthesizer;
}

// The synthesizer with soundFont loaded, created on first use; false (reported) when it
// cannot be made or the SoundFont does not load.
bool ReadySynthesizer(const std::string& soundFont)
{
    Synthesizer& synthesizer = TheSynthesizer();
    if (!synthesizer.synth) {
        synthesizer.settings = new_fluid_settings();
        if (synthesizer.settings) {
            fluid_settings_setnum(synthesizer.settings, "synth.sample-rate", SynthSampleRate);
            fluid_settings_setint(synthesizer.settings, "audio.period-size", PeriodFrames);
            fluid_settings_setint(synthesizer.settings, "audio.periods", Periods);
            fluid_settings_setstr(synthesizer.settings, "audio.alsa.device", "default");
            synthesizer.synth = new_fluid_synth(synthesizer.settings);
        }
        if (!synthesizer.synth) {
            ReportMidiOutFailure("FluidSynthOutput::Open: cannot create the synthesizer", "シンセサイザーを作れません");
            return false;
        }
    }
    if (synthesizer.soundFont == soundFont)
        return true;
    if (synthesizer.soundFontId != FLUID_FAILED)
        fluid_synth_sfunload(synthesizer.synth, synthesizer.soundFontId, 1);
    synthesizer.soundFont.clear();
    synthesizer.soundFontId = fluid_synth_sfload(synthesizer.synth, soundFont.c_str(), 1);
    if (synthesizer.soundFontId == FLUID_FAILED) {
        ReportMidiOutFailure("FluidSynthOutput::Open: cannot load SoundFont " + soundFont,
                             "SoundFont「" + soundFont + "」を読み込めません");
        return false;
    }
    synthesizer.soundFont = soundFont;
    return true;
}

int PlayShort(fluid_synth_t* synth, const unsigned char* bytes)
{
    int channel = bytes[0] & 0x0F;
    int first = bytes[1] & 0x7F;
    int second = bytes[2] & 0x7F;
    switch (bytes[0] & 0xF0) {
    case 0x80:
        // FluidSynth reports a key that is not sounding as a failure; the device took it.
        fluid_synth_noteoff(synth, channel, first);
        return 1;
    case 0x90:
        // A velocity of 0 is a note-off inside FluidSynth, with the same report.
        if (second == 0) {
            fluid_synth_noteoff(synth, channel, first);
            return 1;
        }
        return fluid_synth_noteon(synth, channel, first, second) == FLUID_OK;
    case 0xA0: return fluid_synth_key_pressure(synth, channel, first, second) == FLUID_OK;
    case 0xB0: return fluid_synth_cc(synth, channel, first, second) == FLUID_OK;
    case 0xC0: return fluid_synth_program_change(synth, channel, first) == FLUID_OK;
    case 0xD0: return fluid_synth_channel_pressure(synth, channel, first) == FLUID_OK;
    case 0xE0: return fluid_synth_pitch_bend(synth, channel, first | second << 7) == FLUID_OK;
    default: return 0;
    }
}

int PlayExclusive(fluid_synth_t* synth, const unsigned char* bytes, int length)
{
    // Anything not framed by F0 is an end-of-exclusive with stray data bytes, which a
    // synthesizer ignores.
    if (bytes[0] != 0xF0)
        return 1;
    int payload = length - 1;
    if (payload > 0 && bytes[length - 1] == 0xF7)
        --payload;
    return fluid_synth_sysex(synth, reinterpret_cast<const char*>(bytes + 1), payload, nullptr, nullptr, nullptr, 0) ==
           FLUID_OK;
}

// A short message comes as its three bytes, an exclusive one whole.
int PlayMessage(fluid_synth_t* synth, const unsigned char* bytes, int length)
{
    return bytes[0] >= 0xF0 ? PlayExclusive(synth, bytes, length) : PlayShort(synth, bytes);
}

}  // namespace

struct FluidSynthOutput::Stream {
    SynthSchedule schedule{SynthSampleRate, LatencyFrames, PeriodFrames * Periods};
    std::mutex rendering;             // held by the audio thread while it renders
    std::atomic<bool> silent{false};
    // One of the two: PulseAudio through a stream of our own, any other driver through
    // FluidSynth's.
    std::unique_ptr<PulseAudioStream> pulse;
    fluid_audio_driver_t* driver = nullptr;

    ~Stream()
    {
        pulse.reset();
        if (driver)
            delete_fluid_audio_driver(driver);
    }

    // FluidSynth's PulseAudio driver holds a single period ahead, whatever audio.periods
    // says; our own stream holds them all.
    bool Start(const std::string& driverName)
    {
        if (driverName == "pulseaudio") {
            pulse = PulseAudioStream::Open(SynthSampleRate, PeriodFrames, Periods, Render, this);
            return pulse != nullptr;
        }
        fluid_settings_t* settings = TheSynthesizer().settings;
        fluid_settings_setstr(settings, "audio.driver", driverName.c_str());
        driver = new_fluid_audio_driver2(settings, Render, this);
        return driver != nullptr;
    }

    // From now on the stream renders silence and leaves the synthesizer to the next one.
    void Silence()
    {
        silent.store(true);
        std::lock_guard<std::mutex> waitForTheCallback(rendering);
    }

    // Ending a driver waits for its thread to finish writing a period to the device,
    // so that happens on a thread of its own: the next song does not wait for it.
    static void EndInBackground(std::unique_ptr<Stream> stream)
    {
        stream->Silence();
        Synthesizer& synthesizer = TheSynthesizer();
        std::lock_guard<std::mutex> guard(synthesizer.closingLock);
        if (synthesizer.closing.joinable())
            synthesizer.closing.join();
        try {
            synthesizer.closing = std::thread([ending = std::move(stream)]() mutable { ending.reset(); });
        } catch (const std::system_error&) {
            // Without a thread the stream ends here, with the function that held it.
        }
    }

    // The audio thread: block by block, the messages due in the block go in first.
    static int Render(void* data, int frames, int effectCount, float* effects[], int outputCount, float* outputs[])
    {
        constexpr int MostBuffers = 16;
        Stream* stream = static_cast<Stream*>(data);
        std::lock_guard<std::mutex> guard(stream->rendering);
        if (stream->silent.load())
            return FLUID_OK;   // the driver gives the buffers zeroed
        SynthSchedule& schedule = stream->schedule;
        fluid_synth_t* synth = TheSynthesizer().synth;
        outputCount = std::min(outputCount, MostBuffers);
        effectCount = std::min(effectCount, MostBuffers);
        schedule.StartCallback(TimerNow());
        for (int done = 0; done < frames; done += SynthBlockFrames) {
            int count = std::min(SynthBlockFrames, frames - done);
            SynthSchedule::Message message;
            while (schedule.TakeDue(schedule.Position() + count, &message))
                PlayMessage(synth, message.bytes, message.length);
            float* dry[MostBuffers];
            float* wet[MostBuffers];
            for (int i = 0; i < outputCount; ++i)
                dry[i] = outputs[i] + done;
            // Drivers without buffers of their own for the effects get them mixed in.
            int wetCount = effectCount > 0 ? effectCount : std::min(2 * outputCount, MostBuffers);
            for (int i = 0; i < wetCount; ++i)
                wet[i] = effectCount > 0 ? effects[i] + done : dry[i % outputCount];
            if (fluid_synth_process(synth, count, wetCount, wet, outputCount, dry) != FLUID_OK)
                return FLUID_FAILED;
            for (int i = 0; i < outputCount; ++i)
                SoftClipSamples(dry[i], count);
            schedule.Advance(count);
        }
        return FLUID_OK;
    }
};

std::string ChosenSoundFont()
{
    std::string chosen = EnvironmentOr(SoundFontVariable, KeptSoundSettings().soundFont);
    return chosen.empty() ? DefaultSoundFont : chosen;
}

double ChosenGain()
{
    double kept = KeptSoundSettings().gain;
    double otherwise = IsSynthGain(kept) ? kept : DefaultSynthGain;
    std::string chosen = EnvironmentOr(GainVariable, "");
    if (chosen.empty())
        return otherwise;
    // Read as C reads numbers whatever the locale, which the window sets from the desktop's.
    double gain = 0;
    const char* end = chosen.data() + chosen.size();
    std::from_chars_result read = std::from_chars(chosen.data(), end, gain);
    if (read.ec != std::errc() || read.ptr != end || !IsSynthGain(gain)) {
        std::fprintf(stderr, "%s: \"%s\" is no gain from %.2f to %.0f; %.2f is used\n", GainVariable, chosen.c_str(),
                     LeastSynthGain, MostSynthGain, otherwise);
        return otherwise;
    }
    return gain;
}

void ApplyChosenGain()
{
    Synthesizer& synthesizer = TheSynthesizer();
    std::lock_guard<std::mutex> guard(synthesizer.gainLock);
    if (fluid_synth_t* synth = synthesizer.synth)
        fluid_synth_set_gain(synth, static_cast<float>(ChosenGain()));
}

std::vector<std::string> AutomaticAudioDrivers()
{
    return std::vector<std::string>(std::begin(automaticAudioDrivers), std::end(automaticAudioDrivers));
}

std::vector<std::string> AudioDriverOrder()
{
    std::string chosen = EnvironmentOr(AudioDriverVariable, KeptSoundSettings().audioDriver);
    return chosen.empty() ? AutomaticAudioDrivers() : std::vector<std::string>{chosen};
}

bool SoundFontLoads(const std::string& path, std::string* reason)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        *reason = "ファイルを開けません（" + std::error_code(errno, std::generic_category()).message() + "）";
        return false;
    }
    std::fclose(file);
    if (!fluid_is_soundfont(path.c_str())) {
        *reason = "SoundFont（SF2、SF3）の形式ではありません";
        return false;
    }
    fluid_settings_t* settings = new_fluid_settings();
    fluid_synth_t* synth = settings ? new_fluid_synth(settings) : nullptr;
    bool loaded = synth && fluid_synth_sfload(synth, path.c_str(), 0) != FLUID_FAILED;
    if (synth)
        delete_fluid_synth(synth);
    if (settings)
        delete_fluid_settings(settings);
    if (!loaded)
        *reason = "FluidSynth が読み込めません（壊れているか、対応していない形式です）";
    return loaded;
}

std::string OpenFirstAudioDriver(const std::function<bool(const std::string& driver)>& open)
{
    for (const std::string& driver : AudioDriverOrder())
        if (open(driver))
            return driver;
    return std::string();
}

std::unique_ptr<FluidSynthOutput> FluidSynthOutput::Open(const std::string& soundFont, bool withAudio)
{
    if (!ReadySynthesizer(soundFont))
        return nullptr;
    Synthesizer& synthesizer = TheSynthesizer();
    fluid_synth_system_reset(synthesizer.synth);
    ApplyChosenGain();
    if (!withAudio)
        return std::unique_ptr<FluidSynthOutput>(new FluidSynthOutput(nullptr));

    auto stream = std::make_unique<Stream>();
    std::string driver = OpenFirstAudioDriver([&](const std::string& name) { return stream->Start(name); });
    if (driver.empty()) {
        std::string tried;
        for (const std::string& name : AudioDriverOrder())
            tried += (tried.empty() ? "" : ", ") + name;
        ReportMidiOutFailure("FluidSynthOutput::Open: cannot open the audio output (tried " + tried + ")",
                             "音声出力を開けません（" + tried + " を試しました）");
        return nullptr;
    }
    // A song starts once the stream's clock has settled, a quarter second after the stream
    // began to play, so that its first notes keep their times.
    auto started = std::chrono::steady_clock::now();
    while (!stream->schedule.ClockSettled() && std::chrono::steady_clock::now() - started < StreamStartLimit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return std::unique_ptr<FluidSynthOutput>(new FluidSynthOutput(std::move(stream)));
}

FluidSynthOutput::FluidSynthOutput(std::unique_ptr<Stream> stream) : stream_(std::move(stream)) {}

FluidSynthOutput::~FluidSynthOutput() = default;

int FluidSynthOutput::Send(const unsigned char* bytes, int length)
{
    if (!open_ || length < 1)
        return 0;
    if (stream_)
        return stream_->schedule.Push(dueTime_, bytes, length);
    return PlayMessage(TheSynthesizer().synth, bytes, length);
}

int FluidSynthOutput::SendShort(std::uint32_t word)
{
    const unsigned char bytes[3] = {static_cast<unsigned char>(word & 0xFF), static_cast<unsigned char>(word >> 8 & 0xFF),
                                    static_cast<unsigned char>(word >> 16 & 0xFF)};
    return Send(bytes, sizeof bytes);
}

int FluidSynthOutput::SendLong(const unsigned char* bytes, int length)
{
    return Send(bytes, length);
}

// All notes off on every channel, after the messages sent before it.
int FluidSynthOutput::Reset()
{
    int sent = 1;
    for (unsigned int channel = 0; channel < 16; ++channel)
        sent &= SendShort(0xB0 | channel | 0x7B << 8);
    return sent;
}

int FluidSynthOutput::Close()
{
    if (!open_)
        return 0;
    if (stream_)
        Stream::EndInBackground(std::move(stream_));
    open_ = false;
    return 1;
}

void FluidSynthOutput::SetDueTime(long long dueTime)
{
    dueTime_ = dueTime;
}

int FluidSynthOutput::RenderSamples(short* samples, int frames)
{
    if (!open_ || stream_)
        return 0;
    rendered_.resize(2 * static_cast<std::size_t>(frames));
    float* interleaved = rendered_.data();
    if (fluid_synth_write_float(TheSynthesizer().synth, frames, interleaved, 0, 2, interleaved, 1, 2) != FLUID_OK)
        return 0;
    for (int i = 0; i < 2 * frames; ++i)
        samples[i] = static_cast<short>(std::lrint(SoftClip(interleaved[i]) * 32767.0f));
    return 1;
}

int FluidSynthDeviceExists(const std::string&)
{
    std::string soundFont = ChosenSoundFont();
    if (access(soundFont.c_str(), R_OK) != 0) {
        ReportMidiOutFailure("FluidSynthOutput: no SoundFont at " + soundFont, "SoundFont「" + soundFont + "」がありません");
        return 0;
    }
    return 1;
}

std::unique_ptr<MidiOut> OpenFluidSynthOutput(const std::string&)
{
    return FluidSynthOutput::Open(ChosenSoundFont(), true);
}
