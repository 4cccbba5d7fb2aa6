// What the video layer's tests share: a clock they set by hand, and small videos written to a temporary folder.
#pragma once

#include "platform/video/VideoFile.h"
#include "platform/video/VideoPlayback.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace videotest
{
	inline uint64_t& ManualNow()
	{
		static uint64_t Now = 0;
		return Now;
	}
	inline uint64_t ManualClock() { return ManualNow(); }

	// A source of Frames test-pattern frames at Rate frames per second, with tone-free tracks of the given ids.
	inline video::VideoSource PatternSource(uint32_t W, uint32_t H, uint32_t Frames, uint32_t Rate, const std::vector<uint32_t>& Tracks = {})
	{
		video::VideoSource S;
		S.Width = W;
		S.Height = H;
		S.RateNumerator = Rate;
		S.RateDenominator = 1;
		for (uint32_t f = 0; f < Frames; ++f) S.Frames.push_back(video::TestPatternFrame(W, H, f));
		for (uint32_t Id : Tracks)
		{
			video::VideoSource::Track T;
			T.Id = Id;
			T.Samples.assign(64, static_cast<int16_t>(Id));
			S.Tracks.push_back(T);
		}
		return S;
	}

	inline std::vector<uint8_t> Encode(const video::VideoSource& S)
	{
		std::vector<uint8_t> Bytes;
		std::string Why;
		EXPECT_TRUE(video::EncodeVideoFile(S, Bytes, Why)) << Why;
		return Bytes;
	}

	// A test's video files in a folder of their own, and the manual clock while it runs.
	struct FVideoScratch
	{
		void Begin(const std::string& Prefix)
		{
			Folder = std::filesystem::temp_directory_path() /
				(Prefix + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
			std::filesystem::remove_all(Folder);
			std::filesystem::create_directories(Folder);
			ManualNow() = 1000000;
			OldClock = video::SetVideoClock(&ManualClock);
		}
		void End()
		{
			video::SetVideoClock(OldClock);
			std::filesystem::remove_all(Folder);
		}
		std::string Write(const std::string& Name, const std::vector<uint8_t>& Bytes) const
		{
			const std::filesystem::path P = Folder / Name;
			std::ofstream(P, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
			return P.string();
		}
		std::filesystem::path Folder;
		video::VideoClock OldClock = nullptr;
	};

	class VideoFiles : public ::testing::Test
	{
	protected:
		void SetUp() override { Scratch.Begin("gh-video-"); Folder = Scratch.Folder; }
		void TearDown() override { Scratch.End(); }
		std::string Write(const std::string& Name, const std::vector<uint8_t>& Bytes) { return Scratch.Write(Name, Bytes); }
		FVideoScratch Scratch;
		std::filesystem::path Folder;
	};
}
