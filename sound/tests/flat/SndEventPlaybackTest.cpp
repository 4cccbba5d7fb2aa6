// An event played through the OpenAL device rendering on demand: what comes
// out equals the flat layer's own play of the same resource, and a source that
// moves from left to right moves across the stereo image as the pan computed
// from its position says.
#include "SndEngineFixture.h"
#include "platform/dsound/DSoundOpenAL.h"
#include "sound/SndMath.h"
#include "sound/SndMicro.h"

namespace
{
float GSourceX = 0.0f;
void SourceAt(SndObject, float* Out) { Out[0] = GSourceX, Out[1] = 0.0f, Out[2] = 0.0f; }
void MicroFront(SndMicroHandle, float* Out) { Out[0] = 0.0f, Out[1] = 0.0f, Out[2] = 1.0f; }
void MicroTop(SndMicroHandle, float* Out) { Out[0] = 0.0f, Out[1] = 1.0f, Out[2] = 0.0f; }

class SndEventPlaybackTest : public SndEngineTest
{
protected:
	SndEventPlaybackTest()
	{
		Loopback = dsnd::GetOpenAlBackend().UseLoopback(44100, 2);
		if (Loopback)
			Chosen = &dsnd::GetOpenAlBackend();
	}
	void SetUp() override
	{
		if (!Loopback)
			GTEST_SKIP() << "this OpenAL cannot render on demand";
		SndEngineTest::SetUp();
		ASSERT_TRUE(Started);
		ASSERT_TRUE(LoadTestProject());
		ASSERT_TRUE(SND_fn_bLoadMap("Fix"));
	}
	// Passes of 10 ms: synchronisation, the mixing pass, then what the device renders.
	std::vector<int16_t> Render(int Passes)
	{
		std::vector<int16_t> Out, Block(441 * 2);
		for (int i = 0; i < Passes; ++i)
		{
			SND_fn_vSynchroSound();
			Timers.Fire();
			EXPECT_TRUE(dsnd::GetOpenAlBackend().Render(Block.data(), 441));
			Out.insert(Out.end(), Block.begin(), Block.end());
			Advance(0.01);
		}
		return Out;
	}
	static double Energy(const std::vector<int16_t>& S, int Channel)
	{
		double E = 0;
		for (size_t i = Channel; i < S.size(); i += 2)
			E += static_cast<double>(S[i]) * S[i];
		return E;
	}
	bool Loopback = false;
};

// Each play runs on a freshly started engine, so both meet the device in the same state.
TEST_F(SndEventPlaybackTest, EventSoundsAsTheFlatLayersPlayOfItsResource)
{
	auto Play = [this](bool ThroughEvent) {
		SND_fn_vDesInitSound();
		EXPECT_TRUE(SND_fn_bInitSound(nullptr));
		SND_fn_vSetMasterDirectory(Data.c_str());
		EXPECT_TRUE(SND_fn_bLoadBinaryProject("Tessera"));
		EXPECT_TRUE(SND_fn_bLoadMap("Fix"));
		SndEventHandle Tone = SND_fn_hGetSoundEventHandleFromEditorId(SND_fn_ulWriterEditorId(true, 0));
		EXPECT_NE(Tone, nullptr);
		if (!Tone)
			return std::vector<int16_t>();
		if (ThroughEvent)
			EXPECT_NE(SND_fn_lSendSoundRequest(SND_C_NO_OBJECT, 0, Tone), SND_C_NO_SOUND);
		else
		{
			// The same resource through the flat layer's voice call, unchanged parameters.
			const SndParameters Neutral = SND_fn_stNeutralParameters();
			EXPECT_NE(SND_fn_vPlaySnd(Tone->Resource, 0, &Neutral, 1, 0, nullptr), SND_C_NO_VOICE);
		}
		return Render(60);
	};
	const std::vector<int16_t> ByEvent = Play(true);
	EXPECT_FALSE(SND_fn_bIsAnySoundPlaying());
	const std::vector<int16_t> Direct = Play(false);
	ASSERT_EQ(ByEvent.size(), Direct.size());
	EXPECT_GT(Energy(ByEvent, 0), 1e9);
	size_t Differ = 0;
	for (size_t i = 0; i < ByEvent.size(); ++i)
		Differ += ByEvent[i] != Direct[i];
	EXPECT_EQ(Differ, 0u);
}

TEST_F(SndEventPlaybackTest, SourceMovingFromLeftToRightPans)
{
	SndMicroCallbacks Micro = {};
	Micro.Front = MicroFront;
	Micro.Top = MicroTop;
	SND_fn_vSetSound3DCallbacks(&Micro);
	ASSERT_NE(SND_fn_lCreateMicro(), -1);
	SndTypeCallbacks Callbacks = {};
	Callbacks.Position = SourceAt;
	const int32_t Type = SND_fn_lCreateSoundObjectType(&Callbacks, SND_C_NO_VOLUME_LINE);
	SndEventHandle Loop = SND_fn_hGetSoundEventHandleFromEditorId(SND_fn_ulWriterEditorId(true, 1));
	ASSERT_NE(Loop, nullptr);
	GSourceX = -4.0f;
	ASSERT_NE(SND_fn_lSendSoundRequest(1, Type, Loop), SND_C_NO_SOUND);
	Render(10);
	const SndMicro* M = SND_fn_pstGetFirstMicro();
	ASSERT_NE(M, nullptr);
	double Previous = -2.0;
	int PreviousPan = -1;
	for (float X : {-4.0f, -2.0f, 0.0f, 2.0f, 4.0f})
	{
		GSourceX = X;
		// The renderer writes ahead of the device: a new place is heard once what was written before has played.
		Render(60);
		const std::vector<int16_t> Heard = Render(10);
		const double L = Energy(Heard, 0), R = Energy(Heard, 1);
		const double Balance = (R - L) / (R + L);
		// What the 3D layer computes for this place.
		const SndVector Source = {static_cast<SndReal>(X * 65536), 0, 0};
		const int Pan = SND_fn_ucPositionToPan(&Source, &M->Desc.Position, &M->Desc.Front, &M->Desc.Side);
		SCOPED_TRACE(X);
		// The looping sound is heard all along: the balance is of the sound, not of silence.
		EXPECT_GT(L + R, 1e9);
		if (PreviousPan >= 0)
		{
			// The balance moves the way the pan does, and only then.
			if (Pan > PreviousPan)
			{
				EXPECT_GT(Balance, Previous + 0.01);
			}
			else if (Pan < PreviousPan)
			{
				EXPECT_LT(Balance, Previous - 0.01);
			}
		}
		if (X == 0.0f)
		{
			EXPECT_NEAR(Balance, 0.0, 0.02);
		}
		Previous = Balance;
		PreviousPan = Pan;
	}
	EXPECT_NE(PreviousPan, 64);
	SND_fn_vStopAllSounds();
}
} // namespace
