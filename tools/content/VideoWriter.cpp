/*
 * Draws, encodes and saves the menu videos. WriteMenuVideos makes the folder, then takes each
 * table entry through appBuildMenuVideo, which gathers pictures from Frame and sound from Tone and
 * hands both to the encoder. An empty byte vector is the sign that encoding failed. The first
 * failure ends the run with Error set, and videos already written stay on disk.
 */
#include "VideoWriter.h"

#include "ContentTool.h"

#include "core/Base/CoreGlobals.h"
#include "core/System/FileManager.h"
#include "core/System/TextFiles.h"

#include "platform/video/VideoFile.h"

#include <cmath>
#include <numbers>
#include <cstring>
#include <string>

namespace
{
	// A dark ground that brightens toward the bottom, and a square of the video's hue that travels
	// once across the picture and bobs as it goes.
	std::vector<uint8_t> Frame(const MenuVideos::FVideo& Video, uint32_t Index, uint32_t Count)
	{
		using namespace MenuVideos;
		std::vector<uint8_t> Pixels(size_t(Width) * Height * 4);
		const int32_t Side = 24;
		// The last index gives exactly Width - Side, so over 20 frames the square goes from 0 to
		// 136 and ends flush with the right edge. A single frame divides by 1, not 0.
		const int32_t Left = static_cast<int32_t>((Width - Side) * Index / (Count > 1 ? Count - 1 : 1));
		// The bob term is 0 to 16, so Top stays within 40 to 56 and the square inside the 120
		// rows.
		const int32_t Top = static_cast<int32_t>(Height / 2 - Side / 2) + static_cast<int32_t>(((Index * 7) % 17)) - 8;
		for (uint32_t Y = 0; Y < Height; ++Y)
			for (uint32_t X = 0; X < Width; ++X)
			{
				uint8_t* P = &Pixels[(size_t(Y) * Width + X) * 4];
				const bool Mark = int32_t(X) >= Left && int32_t(X) < Left + Side && int32_t(Y) >= Top && int32_t(Y) < Top + Side;
				// Multiplying before dividing keeps the integer ramp: 16 on the top row, 55 on the
				// bottom.
				const uint8_t Ground = static_cast<uint8_t>(16 + 40 * Y / Height);
				P[0] = Mark ? Video.B : Ground;
				P[1] = Mark ? Video.G : Ground;
				P[2] = Mark ? Video.R : static_cast<uint8_t>(Ground + 8);
				P[3] = 0;
			}
		return Pixels;
	}

	// A soft tone that rises a fifth over the video, its edges eased.
	std::vector<int16_t> Tone(uint32_t Seconds)
	{
		using namespace MenuVideos;
		std::vector<int16_t> Samples(size_t(SampleRate) * Seconds);
		double Phase = 0;
		for (size_t i = 0; i < Samples.size(); ++i)
		{
			const double T = double(i) / SampleRate;
			// Phase is summed per sample because the pitch moves: the sine of pitch times T would
			// end at 660 Hz instead of 495.
			Phase += 2.0 * std::numbers::pi * (330.0 + 165.0 * T / Seconds) / SampleRate;
			const double Ease = std::fmin(1.0, std::fmin(T, Seconds - T) / 0.05);
			Samples[i] = static_cast<int16_t>(std::lround(6000.0 * Ease * std::sin(Phase)));
		}
		return Samples;
	}
}

std::vector<uint8_t> appBuildMenuVideo(const MenuVideos::FVideo& Video)
{
	video::VideoSource Source;
	Source.Width = MenuVideos::Width;
	Source.Height = MenuVideos::Height;
	Source.RateNumerator = MenuVideos::FramesPerSecond;
	Source.RateDenominator = 1;
	Source.SampleRate = MenuVideos::SampleRate;
	Source.Channels = 1;
	const uint32_t Count = Video.Seconds * MenuVideos::FramesPerSecond;
	for (uint32_t f = 0; f < Count; ++f) Source.Frames.push_back(Frame(Video, f, Count));
	// The first language's track, the one the player takes for the game's own language.
	Source.Tracks.push_back({0, Tone(Video.Seconds)});
	std::vector<uint8_t> Out;
	std::string Why;
	if (!video::EncodeVideoFile(Source, Out, Why)) Out.clear();
	return Out;
}

bool WriteMenuVideos(const FString& GameDir, FString& Error)
{
	const FString Folder = GameDir + TEXT("/") + FString(MenuVideos::Folder);
	if (!GFileManager->MakeDirectory(*Folder, 1))
	{
		Error = FString::Printf(TEXT("%s could not be made"), *Folder);
		return false;
	}
	for (const MenuVideos::FVideo& Video : MenuVideos::Videos)
	{
		const std::vector<uint8_t> Bytes = appBuildMenuVideo(Video);
		const FString Path = Folder + TEXT("/") + FString(Video.FileName);
		TArray<BYTE> Array;
		Array.Add(static_cast<INT>(Bytes.size()));
		if (!Bytes.empty()) std::memcpy(Array.GetData(), Bytes.data(), Bytes.size());
		// Emptiness is tested first, so a refused video is not saved as a zero-length file.
		if (Bytes.empty() || !appSaveArrayToFile(Array, *Path))
		{
			Error = FString::Printf(TEXT("%s could not be written"), *Path);
			return false;
		}
	}
	return true;
}
