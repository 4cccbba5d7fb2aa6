// A multitrack resource in memory for tests: mono 16-bit PCM tracks, each a
// constant level of its own, in chunks of 50 ms.
#pragma once

#include "SndMultitrackFiles.h"
#include "TDecoder.h"
#include "sound/SndResource.h"

#include <algorithm>
#include <vector>

// Builds the file bytes from rates and levels, then points Resource at its own Tracks and File. A
// copy's Resource would still point into the original, so the fixture must stay in place and
// outlive its users. Rates must not be empty, and Levels needs an entry for each rate.
struct SndMultiTrackFixture
{
	std::vector<SndMultitrackTrack> Tracks;
	std::vector<uint8_t> File;
	SndResource Resource = {};
	SndMultiTrackFixture(const std::vector<uint32_t>& Rates, const std::vector<int16_t>& Levels, uint32_t Chunks,
		uint32_t Channel = 5)
	{
		SndTestMultitrack M;
		M.Prefixes.resize(Rates.size());
		for (uint32_t c = 0; c < Chunks; ++c)
		{
			std::vector<std::vector<uint8_t>> Chunk(Rates.size());
			for (size_t t = 0; t < Rates.size(); ++t)
				for (uint32_t f = 0; f < Rates[t] / 20; ++f)
				{
					Chunk[t].push_back(static_cast<uint8_t>(Levels[t] & 0xFF));
					Chunk[t].push_back(static_cast<uint8_t>((Levels[t] >> 8) & 0xFF));
				}
			M.Chunks.push_back(Chunk);
		}
		File = SndBuildMultitrack(M);
		for (uint32_t Rate : Rates)
			Tracks.push_back({Rate, 16, 1, SND_DECODER_PCM, 0, 0});
		Resource.EditorId = 0x600;
		Resource.Type = TYPE_MULTITRACK;
		Resource.Loaded = 1;
		SndMultitrackArea& A = Resource.Multitrack;
		A.Channel = Channel;
		A.TrackCount = static_cast<uint32_t>(Tracks.size());
		A.Tracks = Tracks.data();
		A.FrameRate = 22050;
		// Length counted at the highest rate: with 22050 and 44100, 3 chunks give 3 * 2205 = 6615
		// frames.
		A.DataFrames = Chunks * (*std::max_element(Rates.begin(), Rates.end()) / 20);
		A.Source = {0, File.data(), 0, 44100, static_cast<uint32_t>(File.size()), 0};
	}
};

