#include "SndChainDoubles.h"
#include "SndTestSupport.h"
#include "sound/SndMath.h"
#include "platform/dsound/DSoundRecording.h"
#include "platform/dsound/DSoundTimers.h"
#include "platform/win32/Win32Layer.h"
#include "renderer/SoundRenderer3D.h"

#include <string>
#include <vector>

namespace
{
constexpr SndFormat RendererFormat = {SND_FORMAT_PCM_FRAMES, 16, 2, 44100};

int32_t GBusyAsked = 0;
std::u16string GBusyCaption;
plat::BoxType GBusyType = plat::BoxType::Ok;
// The user answers the busy box with Cancel.
plat::BoxAnswer GiveUp(const char16_t* Caption, const char16_t*, plat::BoxType Type)
{
	++GBusyAsked;
	GBusyCaption = Caption;
	GBusyType = Type;
	return plat::BoxAnswer::Cancel;
}

class SndRendererTest : public SndTest
{
protected:
	void SetUp() override
	{
		SndTest::SetUp();
		PreviousBackend = dsnd::SetBackend(&Device);
		PreviousQueue = dsnd::SetTimerQueue(&Timers);
		PreviousHook = plat::SetDialogHook(GiveUp);
		GBusyAsked = 0;
	}
	void TearDown() override
	{
		SND_fn_vDestroyRenderer(&Base);
		plat::SetDialogHook(PreviousHook);
		dsnd::SetTimerQueue(PreviousQueue);
		dsnd::SetBackend(PreviousBackend);
		SndTest::TearDown();
	}
	SoundRenderer3D* Make()
	{
		EXPECT_EQ(SND_fn_lCreateRenderer(&Base, RendererFormat, nullptr), 0);
		return static_cast<SoundRenderer3D*>(Base);
	}
	// One mixing pass after the play cursor moved by Bytes.
	void Pass(uint32_t Bytes)
	{
		Device.Advance(Bytes);
		EXPECT_EQ(Timers.Fire(), 1u);
	}
	dsnd::RecordingBackend Device;
	dsnd::ManualTimerQueue Timers;
	dsnd::Backend* PreviousBackend = nullptr;
	dsnd::TimerQueue* PreviousQueue = nullptr;
	plat::DialogHook PreviousHook = nullptr;
	CRenderer* Base = nullptr;
};

TEST_F(SndRendererTest, DeviceCreationSequenceAndSizes)
{
	SoundRenderer3D* Rd = Make();
	ASSERT_NE(Rd, nullptr);
	const std::vector<std::string> Expected = {
		"EaxDirectSoundCreate8()",
		"DirectSoundCreate8()",
		"Device.SetCooperativeLevel(0, 2)",
		"Device.CreateSoundBuffer(36, 17, 0)",
		"Primary.QueryInterface(IID_IDirectSound3DListener8)",
		"Primary.SetFormat(1, 2, 44100, 16)",
		"Device.CreateSoundBuffer(36, 33000, 69632)",
		"Device.GetSpeakerConfig()",
		"Secondary.QueryInterface(IID_IDirectSoundBuffer8)",
		"Secondary.Lock(0, 0, 2)",
		"Secondary.Unlock(69632, 0)",
		"Secondary.Play(0, 0, 1)",
		"Secondary.SetVolume(0)",
		"Secondary.SetPan(0)",
	};
	EXPECT_EQ(Device.Log, Expected);
	EXPECT_EQ(Rd->GetSecondarySize(), 69632u);
	EXPECT_EQ(Rd->GetBytesPer100Ms(), 17640u);
	EXPECT_EQ(Rd->GetBytesPerSecond(), 176400.0f);
	EXPECT_EQ(*Device.SecondaryBytes(), std::vector<uint8_t>(69632, 0)); // cleared to silence
	EXPECT_FALSE(Rd->IsEaxAvailable());
	EXPECT_EQ(Rd->GetBufferLength(), SND_fn_rDivRealRealSnd(400, 1000));
	EXPECT_EQ(Timers.Pending(), 1u);
	EXPECT_EQ(Timers.LastDelay(), 10u);
	EXPECT_EQ(SND_fn_pGetCurrentRenderer(), Rd);
}

TEST_F(SndRendererTest, EaxOnlyWithTheReverbCapableDevice)
{
	Device.Eax = true;
	SoundRenderer3D* Rd = Make();
	EXPECT_TRUE(Rd->IsEaxAvailable());
	EXPECT_TRUE(SND_fn_bIsEAXAvailable());
	EXPECT_FALSE(dsnd::LogHas(Device.Log, "DirectSoundCreate8()"));
}

TEST_F(SndRendererTest, ABusyDeviceGivesUpThroughTheHostAndLeavesNothing)
{
	Device.Busy = true;
	EXPECT_EQ(SND_fn_lCreateRenderer(&Base, RendererFormat, nullptr), -1);
	EXPECT_EQ(Base, nullptr);
	EXPECT_EQ(GBusyAsked, 1);
	EXPECT_EQ(GBusyCaption, u"Cannot initialize Sound Driver");
	EXPECT_EQ(GBusyType, plat::BoxType::RetryCancel);
	EXPECT_EQ(Timers.Pending(), 0u);
	EXPECT_EQ(SND_fn_pGetDSObject(), nullptr);
}

// A user who answers Retry again and again gets a bounded number of tries.
plat::BoxAnswer KeepRetrying(const char16_t*, const char16_t*, plat::BoxType)
{
	return ++GBusyAsked < 50 ? plat::BoxAnswer::Retry : plat::BoxAnswer::Cancel;
}

TEST_F(SndRendererTest, RetryingABusyDeviceStopsAfterItsTries)
{
	Device.Busy = true;
	plat::SetDialogHook(KeepRetrying);
	EXPECT_EQ(SND_fn_lCreateRenderer(&Base, RendererFormat, nullptr), -1);
	EXPECT_EQ(Base, nullptr);
	EXPECT_EQ(GBusyAsked, SND_C_DRIVER_BUSY_RETRIES);
}

// A machine without a sound device: no question about another program, one
// report in plain words, and the game goes on silently.
TEST_F(SndRendererTest, NoDeviceAtAllIsToldOnceWithoutTheBusyBox)
{
	Device.NoDevice = true;
	plat::SetDialogHook(KeepRetrying);
	EXPECT_EQ(SND_fn_lCreateRenderer(&Base, RendererFormat, nullptr), -1);
	EXPECT_EQ(Base, nullptr);
	EXPECT_EQ(GBusyAsked, 0);
	EXPECT_EQ(CountReports(SND_ERR_SOUND_CARD, "No sound device: the game plays on without sound"), 1);
	EXPECT_EQ(SND_fn_pGetDSObject(), nullptr);
}

TEST_F(SndRendererTest, ListenerNegatesZAndDefersToTheTick)
{
	SoundRenderer3D* Rd = Make();
	SndMicroDesc Micro = {};
	Micro.Position = {R(1), R(2), R(3)};
	Micro.Velocity = {0, 0, R(4)};
	Micro.Front = {0, 0, R(1)};
	Micro.Side = {R(1), 0, 0};
	EXPECT_NE(Rd->CreateListener(&Micro), nullptr);
	EXPECT_EQ(Device.LastListener().vPosition.z, -3.0f);
	EXPECT_EQ(Device.CommittedListener().dwSize, 0u); // deferred
	Rd->Tick();
	const dsnd::Listener3DParams& L = Device.CommittedListener();
	EXPECT_EQ(L.dwSize, 64u);
	EXPECT_EQ(L.vPosition.x, 1.0f);
	EXPECT_EQ(L.vVelocity.z, -4.0f);
	EXPECT_EQ(L.vOrientFront.z, -1.0f);
	// Top = side x front = (1,0,0) x (0,0,1) = (0,-1,0).
	EXPECT_EQ(L.vOrientTop.x, 0.0f);
	EXPECT_EQ(L.vOrientTop.y, -1.0f);
	EXPECT_EQ(L.vOrientTop.z, 0.0f);
	EXPECT_EQ(Rd->GetFrameCounter(), 1);
	// A second listener does not reset the first.
	const size_t Calls = Device.Log.size();
	Rd->CreateListener(nullptr);
	EXPECT_EQ(Device.Log.size(), Calls);
	Rd->UpdateListener(nullptr);
	Rd->Tick();
	EXPECT_EQ(Device.CommittedListener().vOrientFront.x, 1.0f);
	EXPECT_EQ(Device.CommittedListener().vOrientTop.z, 1.0f);
	Rd->SetDopplerFactor(R(20));
	EXPECT_TRUE(dsnd::LogHas(Device.Log, "Listener.SetDopplerFactor(10, 1)"));
	Rd->SetDopplerFactor(R(-1));
	EXPECT_TRUE(dsnd::LogHas(Device.Log, "Listener.SetDopplerFactor(0, 1)"));
}

TEST_F(SndRendererTest, LeadAdaptsToAJitteryCursorAndShrinksOnlyAfterAThousandTicks)
{
	SoundRenderer3D* Rd = Make();
	ToneTool Tone;
	Tone.SetFormat(RendererFormat);
	Tone.FramesLeft = 0xFFFFFFF;
	ASSERT_EQ(Rd->ConnectInput(&Tone), 0);
	Device.SetWriteGap(2048);
	Pass(1764); // 10 ms of a steady driver
	EXPECT_EQ(Rd->GetLead(), 13230u); // at least 75 ms
	EXPECT_EQ(Rd->GetLagCount(), 1u); // the start writes from the block before the write cursor
	uint32_t Previous = Rd->GetLead();
	for (int i = 0; i < 20; ++i)
	{
		Pass(1764);
		EXPECT_GE(Rd->GetLead(), Previous) << i; // it never shrinks before a thousand ticks
		EXPECT_GE(Rd->GetQueued() + 1024u, Rd->GetLead()) << i; // and is kept queued
		Previous = Rd->GetLead();
	}
	Pass(1764 * 20); // one late jump raises the lead to it at once
	const uint32_t Raised = Rd->GetLead();
	EXPECT_EQ(Raised, 1764u * 20);
	EXPECT_EQ(Rd->GetLagCount(), 2u); // the jump passed what was queued
	for (int i = 0; i < 999; ++i)
		Pass(i % 2 ? 1500 : 2028); // jitter around 10 ms
	EXPECT_EQ(Rd->GetLead(), Raised);
	Pass(1764);
	EXPECT_EQ(Rd->GetLead(), Raised);
	Pass(1764); // the 1001st tick since the jump falls back to 3 A + 5 D
	EXPECT_LT(Rd->GetLead(), Raised);
	EXPECT_GE(Rd->GetLead(), 13230u);
	EXPECT_EQ(Rd->GetLagCount(), 2u);
	const std::vector<uint8_t>& Bytes = *Device.SecondaryBytes();
	EXPECT_EQ(Bytes[Rd->GetOutputCursor() == 0 ? 69630 : Rd->GetOutputCursor() - 2], 1000 & 0xFF);
	Rd->DisconnectInput(0);
}

TEST_F(SndRendererTest, LagResynchronisesAtTheBlockBoundary)
{
	SoundRenderer3D* Rd = Make();
	Device.SetWriteGap(1000);
	Pass(1764);
	const uint32_t Output = Rd->GetOutputCursor();
	ASSERT_GT(Output, 0u);
	Pass(Output + 5000); // the driver's write cursor passes what was written
	EXPECT_EQ(Rd->GetLagCount(), 2u); // the start and this one
	const uint32_t Write = (1764 + Output + 5000 + 1000) % 69632;
	// Restarts at the boundary at or before the write cursor, then writes ahead of it.
	EXPECT_EQ((Rd->GetOutputCursor() - (Write - Write % 1024) + 69632) % 69632 % 1024, 0u);
	EXPECT_GT((Rd->GetOutputCursor() - Write + 69632) % 69632, 0u);
}

TEST_F(SndRendererTest, BlocksFollowTheInputStatus)
{
	SoundRenderer3D* Rd = Make();
	SamplesTool Input;
	Input.SetFormat(RendererFormat);
	Input.Samples.assign(200, 1234); // 100 frames
	Input.EndStatus = SND_TOOL_FINISHED;
	ASSERT_EQ(Rd->ConnectInput(&Input), 0);
	Device.SetWriteGap(0);
	Pass(0x100); // first pass: the blocks go at 0
	const std::vector<uint8_t>& Bytes = *Device.SecondaryBytes();
	const int16_t* Samples = reinterpret_cast<const int16_t*>(Bytes.data());
	EXPECT_EQ(Samples[0], 1234);
	EXPECT_EQ(Samples[199], 1234);
	EXPECT_EQ(Samples[200], 0); // after the 100 frames: silence
	EXPECT_EQ(Samples[511], 0);
	Rd->DisconnectInput(0);
	Input.ForcedStatus = SND_TOOL_SILENCE;
	EXPECT_EQ(Rd->ConnectInput(&Input), 0);
	SamplesTool Wrong;
	Wrong.SetFormat({SND_FORMAT_PCM_FRAMES, 16, 1, 44100});
	EXPECT_EQ(Rd->ReplaceInput(&Wrong, 0), 0); // refused: the old input stays
	EXPECT_EQ(Rd->DisconnectInput(0), 1);
	EXPECT_EQ(Rd->DisconnectInput(0), 0);
}

TEST_F(SndRendererTest, ShutdownKillsTheTimerAndJoinsTheThread)
{
	SoundRenderer3D* Rd = Make();
	EXPECT_TRUE(Rd->IsMixing());
	Pass(1764);
	EXPECT_EQ(Timers.Pending(), 1u); // each pass arms the next
	SND_fn_vDestroyRenderer(&Base);
	EXPECT_EQ(Base, nullptr);
	EXPECT_EQ(Timers.Pending(), 0u);
	EXPECT_EQ(Timers.Fire(), 0u);
	EXPECT_TRUE(dsnd::LogHas(Device.Log, "Secondary.Stop()"));
	EXPECT_TRUE(dsnd::LogHas(Device.Log, "Device.Release()"));
	EXPECT_EQ(SND_fn_pGetCurrentRenderer(), nullptr);
}

TEST_F(SndRendererTest, OperationsOfTheInterface)
{
	SoundRenderer3D* Rd = Make();
	EXPECT_EQ(Rd->SetOutputMode(3), 1);
	EXPECT_EQ(Rd->GetOutputMode(), 3);
	EXPECT_EQ(Rd->SetOutputMode(2), 0);
	EXPECT_EQ(Rd->IsOutputModeSupported(1), 1);
	EXPECT_EQ(Rd->IsOutputModeSupported(2), 0);
	const uint32_t* Limits = nullptr;
	uint32_t Count = 0;
	Rd->GetVoiceGroups(&Limits, &Count);
	EXPECT_EQ(Count, 1u);
	EXPECT_EQ(*Limits, 20u);
	EXPECT_EQ(Rd->GetCacheBudget(), 0x200000u);
	EXPECT_EQ(Rd->IsReady(), 1);
	EXPECT_EQ(Rd->GetLatency(), 0);
}
} // namespace
