// A recorded run: the sound is rendered as the game's frames pass, not as the
// clock runs, so the same frames make the same file, as long as the frames.
#include "AudioTestFixture.h"
#include "core/Base/CharFunctions.h"
#include "platform/dsound/DSoundOpenAL.h"

#include <fstream>
#include <iterator>

namespace
{
class AudioRecorderTest : public AudioTest
{
protected:
	void SetUp() override
	{
		if (!dsnd::GetOpenAlBackend().UseLoopback(44100, 2)) GTEST_SKIP() << "this OpenAL cannot render on demand";
		AudioTest::SetUp();
		appStrncpy(SavedCmdLine, GCmdLine, CMDLINE_SIZE);
	}
	void TearDown() override
	{
		if (IsSkipped()) return;
		appStrncpy(GCmdLine, SavedCmdLine, CMDLINE_SIZE);
		AudioTest::TearDown();
	}
	// One run: a footstep a third of a second in, a second of frames, the file's bytes.
	std::vector<uint8_t> Record(const std::string& Name)
	{
		const std::string Path = Options.Folder + "/" + Name;
		appStrncpy(GCmdLine, Wide("Courtyard.gh3 AUDIORECORD=" + Path).c_str(), CMDLINE_SIZE);
		delete Audio;
		Audio = worldtest::NewObject<UAuroAudioSubsystem>();
		Audio->SoftDirectory = FString(Wide(Options.Folder).c_str());
		Audio->SoundFolder = FString(Wide(Data).c_str());
		Audio->Init(Viewport);
		Start();
		EXPECT_TRUE(Audio->GetRecorder().IsActive());
		for (int Frame = 0; Frame < 30; ++Frame)
		{
			if (Frame == 10)
			{
				EXPECT_TRUE(Audio->PlaySound(Pawn, Footstep, 8, 0.f, 0, 0.f, 0));
			}
			Audio->Update(1.f / 30.f);
		}
		EXPECT_NEAR(Audio->GetRecorder().GetTime(), 1.0, 1e-5);
		delete Audio;
		Audio = nullptr;
		std::ifstream In(Path, std::ios::binary);
		return std::vector<uint8_t>((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
	}
	TCHAR SavedCmdLine[CMDLINE_SIZE] = {};
};

TEST_F(AudioRecorderTest, SameFramesMakeTheSameFile)
{
	const std::vector<uint8_t> First = Record("first.wav");
	// 44-byte header, then 44100 stereo 16-bit frames a second: the 100 passes of 10 ms the frames covered.
	ASSERT_EQ(First.size(), 44u + 100u * 441u * 4u);
	EXPECT_EQ(std::string(First.begin(), First.begin() + 4), "RIFF");
	EXPECT_EQ(std::string(First.begin() + 8, First.begin() + 16), "WAVEfmt ");
	EXPECT_EQ(First[22], 2);
	EXPECT_EQ(First[24] | First[25] << 8 | First[26] << 16, 44100);
	// Silent before the step; the step is heard after it.
	auto Level = [&First](size_t FromPass, size_t ToPass) {
		double E = 0;
		for (size_t i = 44 + FromPass * 441 * 4; i + 1 < 44 + ToPass * 441 * 4; i += 2)
		{
			const double S = static_cast<int16_t>(First[i] | First[i + 1] << 8);
			E += S * S;
		}
		return E;
	};
	// (the device adds a bit of dither: a few units in all)
	EXPECT_LT(Level(0, 30), 1e5);
	EXPECT_GT(Level(33, 100), 1e9);
	EXPECT_EQ(Record("second.wav"), First);
}
} // namespace
