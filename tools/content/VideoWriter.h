// The videos the front end's pages play: the teaser of the extras' movie page
// and the training videos that the training configuration lists, under
// Data/Videos/ in the video player's container. Their frames and sound are
// made from fixed formulas, so every run writes the same bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace MenuVideos
{
	inline constexpr const char* Folder = "Data/Videos";
	inline constexpr uint32_t Width = 160, Height = 120;
	inline constexpr uint32_t FramesPerSecond = 10;
	inline constexpr uint32_t SampleRate = 11025;
	struct FVideo
	{
		const char* FileName;
		// Seconds long, and the hue its moving mark takes, so that no two videos look alike.
		uint32_t Seconds;
		uint8_t R, G, B;
	};
	// The teaser in the game's own language ("Movie_teaser_PC_%s.bik" of "int"), then the training
	// videos of the shipped training configuration, in its order.
	inline constexpr FVideo Videos[] = {
		{"Movie_teaser_PC_int.bik", 3, 220, 170, 60},
		{"Training_Moving.bik", 2, 70, 190, 110},
		{"Training_Hiding.bik", 2, 90, 120, 220},
	};
}

// The file bytes of a video; empty when the encoder refused it.
std::vector<uint8_t> appBuildMenuVideo(const MenuVideos::FVideo& Video);
