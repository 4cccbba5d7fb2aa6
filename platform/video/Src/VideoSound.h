// The sound tracks of an open video, each in a sound buffer of the
// DirectSound-shaped layer, started at the frame the picture shows.
#pragma once

#include "platform/video/VideoFile.h"

#include <cstdint>
#include <vector>

namespace dsnd
{
	class DirectSound;
	class SoundBuffer;
}

namespace video
{
	class VideoVoices
	{
	public:
		VideoVoices() = default;
		VideoVoices(const VideoVoices&) = delete;
		VideoVoices& operator=(const VideoVoices&) = delete;
		~VideoVoices();

		// The output the tracks play on, kept for the video's life (null: the video is silent).
		void SetDevice(dsnd::DirectSound* Output);
		// Plays the tracks Ids (Count of them) of the file from frame Frame (1-based) with the given
		// volumes (0x8000 the recorded level); what was playing stops first. A track the output
		// refuses stays silent, the others play.
		void Start(const uint8_t* File, const FileLayout& Layout, const uint32_t* Ids, const int32_t* Volumes, uint32_t Count,
			uint32_t Frame);
		void SetVolume(uint32_t TrackId, int32_t Volume);
		void Stop();

	private:
		struct Voice
		{
			uint32_t TrackId = 0;
			dsnd::SoundBuffer* Buffer = nullptr;
		};
		std::vector<Voice> Voices;
		dsnd::DirectSound* Device = nullptr;
	};

	// A track volume (0 silent, 0x8000 the recorded level) in millibels; sound is never made louder.
	int32_t VideoVolumeToMillibels(int32_t Volume);
}
