// SPDX-License-Identifier: GPL-3.0-or-later
// tunehound-cli render: renders a song offline through the synth output into a WAV file,
// with the events, order and times of playing it: GM System On first, then each event at
// the synthesizer block that holds its sample, then a second of tail for the release.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/cli/CliArguments.h"
#include "app/cli/CliCommands.h"
#include "app/cli/ConsoleWindow.h"
#include "app/cli/WavFile.h"
#include "playback/MidiOutput.h"
#include "playback/MidiPlayer.h"
#include "playback/MidiSong.h"
#include "platform/FluidSynthOutput.h"

namespace {

const char usageText[] =
    "usage: tunehound-cli render FILE.mid OUT.wav\n"
    "\n"
    "Plays FILE.mid offline through the synthesizer, with the SoundFont and gain the\n"
    "window's playback settings keep (TUNEHOUND_SOUNDFONT and TUNEHOUND_GAIN win for the\n"
    "run), into OUT.wav: 16-bit stereo at 44.1 kHz. No sound device is needed.\n"
    "\n"
    "  -h, --help  prints this help and ends\n";

constexpr int ChunkFrames = 64 * SynthBlockFrames;
constexpr long long TailFrames = SynthSampleRate;

// round(t × SynthSampleRate) for t in nanoseconds, exact in 64 bits: 10 ms hold 441 samples.
long long SampleAt(long long nanoseconds)
{
    static_assert(SynthSampleRate == 441 * 100, "10 ms must hold a whole number of samples");
    constexpr long long tenMilliseconds = 10000000;
    return nanoseconds / tenMilliseconds * 441 +
           (nanoseconds % tenMilliseconds * 441 + tenMilliseconds / 2) / tenMilliseconds;
}

int Failure(const std::string& why)
{
    std::fprintf(stderr, "tunehound-cli render: %s\n", why.c_str());
    return 1;
}

// Pulls the synthesizer's samples into the file, block-aligned, showing how far it is.
class SongRenderer {
public:
    SongRenderer(FluidSynthOutput& synth, WavFile& wav, long long totalFrames)
        : synth_(synth), wav_(wav), totalFrames_(totalFrames), samples_(2 * ChunkFrames)
    {
    }

    // Renders up to frame; false when the synthesizer or the file fails.
    bool RenderTo(long long frame)
    {
        while (rendered_ < frame) {
            int count = static_cast<int>(std::min<long long>(ChunkFrames, frame - rendered_));
            if (!synth_.RenderSamples(samples_.data(), count)) {
                error_ = "the synthesizer failed";
                return false;
            }
            if (!wav_.Write(samples_.data(), count)) {
                error_ = wav_.Error();
                return false;
            }
            rendered_ += count;
            ShowProgress();
        }
        return true;
    }

    const std::string& Error() const { return error_; }

private:
    void ShowProgress()
    {
        int percent = static_cast<int>(100 * rendered_ / totalFrames_);
        if (percent == shownPercent_)
            return;
        shownPercent_ = percent;
        std::fprintf(stderr, "\rrender: %d%%%s", percent, rendered_ == totalFrames_ ? "\n" : "");
        std::fflush(stderr);
    }

    FluidSynthOutput& synth_;
    WavFile& wav_;
    const long long totalFrames_;
    long long rendered_ = 0;
    int shownPercent_ = -1;
    std::vector<short> samples_;
    std::string error_;
};

// Every event is sent at the start of the block holding its sample: FluidSynth takes it
// in before it renders that block.
bool RenderEvents(const CEventList& list, SongRenderer& renderer, long long totalFrames)
{
    SendGmSystemOn();
    for (const CMidiEvent& event : list.events) {
        if (!renderer.RenderTo(SampleAt(event.time) / SynthBlockFrames * SynthBlockFrames))
            return false;
        SendEventMessage(&event);
    }
    return renderer.RenderTo(totalFrames);
}

int Render(const char* songPath, const char* wavPath)
{
    MidiFileBytes file = ReadMidiFile(songPath);
    if (file.empty())
        return Failure(std::string("cannot read ") + songPath);
    std::unique_ptr<CMidiSong> song = LoadSongToPlay(std::move(file));
    if (!song)
        return Failure(std::string(songPath) + " has no events to play");
    const CEventList& list = *song->eventList;
    long long totalFrames = SampleAt(list.events.back().time) + TailFrames;
    if (totalFrames > WavFile::MostFrames)
        return Failure(std::string(songPath) + " lasts too long for a WAV file");

    WavFile wav;
    if (!wav.Create(wavPath, SynthSampleRate))
        return Failure(wav.Error());
    std::unique_ptr<FluidSynthOutput> device = FluidSynthOutput::Open(ChosenSoundFont(), false);
    if (!device)
        return Failure("the synth output cannot be opened "
                       "(TUNEHOUND_SOUNDFONT, else the kept setting, names its SoundFont)");
    SongRenderer renderer(*device, wav, totalFrames);
    UseMidiOut(std::move(device));
    bool rendered = RenderEvents(list, renderer, totalFrames);
    CloseMidiOut();
    if (!rendered)
        return Failure(renderer.Error());
    if (!wav.Finish())
        return Failure(wav.Error());
    return 0;
}

}  // namespace

int RunRenderCommand(int argc, char** argv)
{
    const CliArguments arguments = ReadCliArguments(argc, argv, {}, false);
    const int end = HelpOrUsageError(arguments, usageText);
    if (end >= 0)
        return end;
    if (arguments.OperandCount() != 2)
        return UsageError("render takes FILE.mid and OUT.wav", usageText);
    ConsoleWindow window;
    SetWindow(&window);
    int status = Render(arguments.operands[0], arguments.operands[1]);
    SetWindow(nullptr);
    return status;
}
