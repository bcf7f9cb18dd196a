// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps the synthesizer's output inside full scale: samples up to the knee pass
// unchanged, louder ones bend smoothly towards a ceiling just below full scale, so a loud
// chord rounds off instead of clipping hard.
#pragma once

constexpr float SoftClipKnee = 0.7f;      // -3.1 dBFS
constexpr float SoftClipCeiling = 0.98f;  // -0.2 dBFS, never passed

float SoftClip(float sample);

// Applies SoftClip to count samples in place.
void SoftClipSamples(float* samples, int count);
