// Ogg Vorbis bytes for the sound engine's tests, made with the system's encoder.
#pragma once

#include "sound/SndVorbisWriter.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

// A tone, the same on every channel.
inline std::vector<uint8_t> SndEncodeTone(int Channels, int Rate, double Frequency, double Amplitude, int Frames)
{
	return SndEncodeVorbis(Channels, Rate, 0.4f, 1234, Frames, [&](float** Buffers, int64_t First, int Count) {
		for (int i = 0; i < Count; ++i)
			for (int c = 0; c < Channels; ++c)
				Buffers[c][i] = static_cast<float>(Amplitude * std::sin(2 * std::numbers::pi * Frequency * static_cast<double>(First + i) / Rate));
	});
}
