// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SoftClip.h"

#include <cmath>

float SoftClip(float sample)
{
    float size = std::fabs(sample);
    if (!(size > SoftClipKnee))
        return sample;
    // tanh has slope 1 at 0, so the curve meets the straight part without a corner.
    constexpr float room = SoftClipCeiling - SoftClipKnee;
    float bent = SoftClipKnee + room * std::tanh((size - SoftClipKnee) / room);
    return std::copysign(bent, sample);
}

void SoftClipSamples(float* samples, int count)
{
    for (int i = 0; i < count; ++i)
        samples[i] = SoftClip(samples[i]);
}
