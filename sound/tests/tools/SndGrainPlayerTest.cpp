// The synth's grain player: a sound texture's sample looped at a pitch and
// level that follow the contact speed.
#include "CGrainPlayerTool.h"
#include "CVoice.h"
#include "SndEngineFixture.h"
#include "sound/SndMath.h"
#include "sound/SndProjectData.h"
#include "sound/SndProjectTables.h"

#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr SndFormat GrainMono = {SND_FORMAT_PCM_FRAMES, 16, 1, 44100};
constexpr uint32_t Texture = 4, Flat = 5, Missing = 6, Sample = 0x00050001;
constexpr float ReferenceSpeed = 2.5f, MaximumSpeed = 10.f;

class SndGrainPlayerTest : public SndEngineTest
{
protected:
	// The base class has to start the engine and the project has to be loaded before the texture
	// table and the bank holding the sample go in.
	void SetUp() override
	{
		SndEngineTest::SetUp();
		ASSERT_TRUE(Started);
		ASSERT_TRUE(LoadBankProject());
		// The texture, one without a reference speed, one whose sample is in no bank.
		std::vector<uint8_t> Rows(3 * SND_C_TEXTURE_ROW, 0);
		const struct
		{
			uint32_t Id, Sample;
			float Speed;
		} Textures[] = {{Texture, Sample, ReferenceSpeed}, {Flat, Sample, 0.f}, {Missing, 0x00050009, 1.f}};
		for (size_t i = 0; i < 3; ++i)
		{
			// Each row takes the id at byte 0, the sample at 4 and the speed at 12; the remaining
			// bytes stay zero.
			std::memcpy(&Rows[i * SND_C_TEXTURE_ROW], &Textures[i].Id, 4);
			std::memcpy(&Rows[i * SND_C_TEXTURE_ROW + 4], &Textures[i].Sample, 4);
			std::memcpy(&Rows[i * SND_C_TEXTURE_ROW + 12], &Textures[i].Speed, 4);
		}
		ASSERT_TRUE(SND_fn_bSetSoundTextureTable(Rows.data(), 3));
		SndWriterBank Bank;
		SND_fn_vBankAddSample(Bank, Sample, SndTestTone(440, 4410, 12000, 1));
		WriteBank("Surfaces", Bank);
		ASSERT_TRUE(SND_fn_bLoadBank("Surfaces"));
	}
	static std::vector<uint32_t> Excitation(uint32_t Id, float Speed)
	{
		// The speed travels as raw float bits in the fourth word, with the texture id in the
		// second.
		std::vector<uint32_t> W = {7, Id, 0, 0};
		std::memcpy(&W[3], &Speed, 4);
		return W;
	}
	// Volumes are 16.16 fixed-point decibels: -96 dB is -96 * 65536.
	static double Db(SndReal Volume) { return Volume / 65536.0; }
};
} // namespace

TEST_F(SndGrainPlayerTest, OnlyATextureWithASampleAndAReferenceSpeedMakesAPlayer)
{
	for (uint32_t Id : {Flat, Missing, 99u})
	{
		// The pointer value 1 is a marker that is not dereferenced; it shows that a refused
		// creation leaves the output untouched. The id 99 has no row in the table at all.
		CTool* Tool = reinterpret_cast<CTool*>(1);
		EXPECT_EQ(CreateGrainPlayerTool(&Tool, GrainMono, Id, MaximumSpeed), -1) << Id;
		EXPECT_EQ(Tool, reinterpret_cast<CTool*>(1)) << "nothing handed out";
	}
	CTool* Tool = nullptr;
	ASSERT_EQ(CreateGrainPlayerTool(&Tool, GrainMono, Texture, MaximumSpeed), 0);
	std::unique_ptr<CTool> Owned(Tool);
	CGrainPlayerTool* Grain = static_cast<CGrainPlayerTool*>(Tool);
	EXPECT_TRUE(Grain->IsFinished()) << "not started";
	EXPECT_EQ(Grain->GetPosition(), SND_C_REAL_UNKNOWN);
	EXPECT_EQ(Db(Grain->GetParams().Volume), -96.0);
	EXPECT_EQ(Grain->GetParams().Pan, 64);
}

TEST_F(SndGrainPlayerTest, PitchAndLevelFollowTheContactSpeedUpToTheMaximum)
{
	CTool* Tool = nullptr;
	ASSERT_EQ(CreateGrainPlayerTool(&Tool, GrainMono, Texture, MaximumSpeed), 0);
	std::unique_ptr<CTool> Owned(Tool);
	CGrainPlayerTool* Grain = static_cast<CGrainPlayerTool*>(Tool);
	const float Gain = -3.f;
	struct FCase
	{
		float Speed, Contact;
	};
	// Contact is the speed after the cap, so 40 counts as 10. Divided by the reference speed 2.5
	// the cases expect pitches of 2, 1 and 4, with 5 percent of play either way. The capped case
	// has to come last, because the level check after the loop relies on it.
	const FCase Cases[] = {{5.f, 5.f}, {2.5f, 2.5f}, {40.f, MaximumSpeed}};
	bool Started = false;
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Speed);
		const std::vector<uint32_t> E = Excitation(Texture, C.Speed);
		if (!Started)
			Grain->Start(Gain, E.data()), Started = true;
		else
			Grain->Update(Gain, E.data());
		const double Pitch = Grain->GetParams().Pitch / 65536.0, Expected = C.Contact / ReferenceSpeed;
		EXPECT_GE(Pitch, Expected * 0.95 - 1e-4);
		EXPECT_LE(Pitch, Expected * 1.05 + 1e-4);
		// The share of the maximum speed is turned into decibels, halved and added to the gain. At
		// the full 10 it is 100 percent, or 0 dB, which leaves the gain of -3.
		const double Level = SND_fn_rPercentToDb(static_cast<SndReal>(C.Contact / MaximumSpeed * 100.f * 65536.f)) / 65536.0 * 0.5 + Gain;
		EXPECT_NEAR(Db(Grain->GetParams().Volume), Level, 1e-3);
		EXPECT_TRUE(Grain->GetParams().Flags & SND_C_PARAM_NOT_3D);
		EXPECT_FALSE(Grain->IsSilent());
	}
	EXPECT_NEAR(Db(Grain->GetParams().Volume), Gain, 1e-3) << "at the maximum speed the level is the gain";
	EXPECT_EQ(Grain->GetPosition(), 0) << "nothing advances the position";
	std::vector<int16_t> Out(256, 0);
	uint32_t Count = 0;
	EXPECT_EQ(Grain->Process({256, Out.data()}, Count, nullptr), SND_TOOL_DATA);
	EXPECT_EQ(Count, 256u);
	EXPECT_TRUE(std::any_of(Out.begin(), Out.end(), [](int16_t S) { return S != 0; }));

	// Standing still: silent at -96 dB while the loop keeps its voice.
	const std::vector<uint32_t> Still = Excitation(Texture, 0.f);
	Grain->Update(Gain, Still.data());
	EXPECT_TRUE(Grain->IsSilent());
	EXPECT_EQ(Db(Grain->GetParams().Volume), -96.0);
	// The pitch keeps a small floor instead of following the speed down to zero.
	EXPECT_GE(Grain->GetParams().Pitch, static_cast<SndReal>(0.009 * 65536));
	EXPECT_NE(Grain->GetVoice(), nullptr);
	EXPECT_EQ(Grain->Process({256, Out.data()}, Count, nullptr), SND_TOOL_SILENCE);

	// Stopped: finished, and a texture that cannot play leaves the player as it was.
	Grain->Stop();
	EXPECT_TRUE(Grain->IsFinished());
	EXPECT_EQ(Grain->GetPosition(), SND_C_REAL_UNKNOWN);
	const std::vector<uint32_t> Bad = Excitation(Flat, 5.f);
	// Flat has no reference speed, so Start changes nothing: the voice is still there, and the -96
	// dB dates from the standing-still update.
	Grain->Start(Gain, Bad.data());
	EXPECT_NE(Grain->GetVoice(), nullptr);
	EXPECT_EQ(Db(Grain->GetParams().Volume), -96.0);
}
