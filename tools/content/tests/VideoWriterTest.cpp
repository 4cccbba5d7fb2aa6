// The front end's videos as the video player reads them: whole files of the
// container, each frame telling apart from the others, a track for the game's
// language, small enough to ship; and every video the training
// configuration names is among them.
#include "VideoWriter.h"

#include "platform/video/VideoFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

TEST(MenuVideos, EachVideoReadsBackWithItsFramesAndItsLanguageTrack)
{
	for (const MenuVideos::FVideo& Video : MenuVideos::Videos)
	{
		SCOPED_TRACE(Video.FileName);
		const std::vector<uint8_t> Bytes = appBuildMenuVideo(Video);
		ASSERT_FALSE(Bytes.empty());
		EXPECT_LT(Bytes.size(), 256u * 1024u);
		video::FileLayout Layout;
		std::string Error;
		ASSERT_TRUE(video::ParseVideoFile(Bytes.data(), Bytes.size(), Layout, Error)) << Error;
		EXPECT_EQ(Layout.Width, MenuVideos::Width);
		EXPECT_EQ(Layout.Height, MenuVideos::Height);
		ASSERT_EQ(Layout.FrameCount(), Video.Seconds * MenuVideos::FramesPerSecond);
		const video::TrackEntry* Track = Layout.FindTrack(0);
		ASSERT_NE(Track, nullptr);
		EXPECT_EQ(Track->Bytes, MenuVideos::SampleRate * Video.Seconds * 2);
		std::vector<uint8_t> First, Last;
		ASSERT_TRUE(video::DecodeVideoFrame(Bytes.data(), Bytes.size(), Layout, 0, First, Error)) << Error;
		ASSERT_TRUE(video::DecodeVideoFrame(Bytes.data(), Bytes.size(), Layout, Layout.FrameCount() - 1, Last, Error)) << Error;
		EXPECT_NE(First, Last) << "the picture moves";
		// The moving mark shows the video's own colour somewhere in its first frame.
		bool Marked = false;
		for (size_t p = 0; p + 3 < First.size() && !Marked; p += 4)
			Marked = First[p] == Video.B && First[p + 1] == Video.G && First[p + 2] == Video.R;
		EXPECT_TRUE(Marked);
	}
}

TEST(MenuVideos, NoTwoVideosAreTheSame)
{
	std::set<std::vector<uint8_t>> Seen;
	for (const MenuVideos::FVideo& Video : MenuVideos::Videos) EXPECT_TRUE(Seen.insert(appBuildMenuVideo(Video)).second) << Video.FileName;
}

TEST(MenuVideos, EveryVideoTheTrainingConfigurationNamesShips)
{
	std::ifstream In(std::string(GH_CONTENT_SOURCE_DIR) + "/System/Training.ini");
	ASSERT_TRUE(In.good());
	std::set<std::string> Shipped;
	for (const MenuVideos::FVideo& Video : MenuVideos::Videos) Shipped.insert(Video.FileName);
	int Named = 0;
	for (std::string Line; std::getline(In, Line);)
	{
		if (!Line.empty() && Line.back() == '\r') Line.pop_back();
		if (Line.rfind("Filename=", 0) != 0) continue;
		++Named;
		EXPECT_TRUE(Shipped.count(Line.substr(9))) << Line;
	}
	EXPECT_GE(Named, 2);
}
