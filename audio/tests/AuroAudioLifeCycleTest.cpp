// Start-up on the first viewport, the fixed tables of the subsystem, the
// sound thread and the shutdown.
#include "AudioTestFixture.h"
#include "sound/SndToolEntries.h"

#include <fstream>
#include <iterator>
#include <set>

namespace
{
using AuroAudioLifeCycleTest = AudioTest;

TEST_F(AuroAudioLifeCycleTest, FirstViewportStartsTheSoundEngineOnceAndDestroyClearsTheGlobals)
{
	EXPECT_EQ(GAudioSubsystem, Audio);
	EXPECT_FALSE(GSoundEngineReady);
	EXPECT_EQ(Audio->GetViewport(), nullptr);
	// The sound device is shared only while the renderer has one.
	EXPECT_EQ(Audio->GetDirectSound(), nullptr);
	Start();
	EXPECT_EQ(Audio->GetViewport(), Viewport);
	ASSERT_NE(Audio->GetDirectSound(), nullptr);
	EXPECT_EQ(static_cast<UAudioSubsystem*>(Audio)->GetDirectSound(), SND_fn_pGetDSObject());
	// Six object types of their own, one per route: the propagated kinds all
	// play in the propagation module's, from two source types of the module.
	std::set<INT> Types;
	for (BYTE Kind = 0; Kind < 10; ++Kind)
	{
		EXPECT_GE(Audio->TypeOfKind(Kind), 0) << Kind;
		Types.insert(Audio->TypeOfKind(Kind));
		const bool Propagated = Kind == 0 || Kind == 1 || Kind == 2 || Kind == 9;
		EXPECT_EQ(Audio->SourceTypeOfKind(Kind) != nullptr, Propagated) << Kind;
		if (Propagated)
		{
			EXPECT_EQ(Audio->TypeOfKind(Kind), APSP_lGetSoundObjectType()) << Kind;
		}
	}
	EXPECT_EQ(Types.size(), 6u);
	EXPECT_NE(Audio->SourceTypeOfKind(0), Audio->SourceTypeOfKind(1));
	EXPECT_EQ(Audio->SourceTypeOfKind(1), Audio->SourceTypeOfKind(2));
	EXPECT_EQ(Audio->SourceTypeOfKind(1), Audio->SourceTypeOfKind(9));
	EXPECT_EQ(Audio->TypeOfKind(10), -1);
	EXPECT_EQ(Audio->SourceTypeOfKind(10), nullptr);
	const int32_t Count = SND_fn_lGetNumberOfSoundObjectTypes();
	// A second binding neither restarts the engine nor keeps the game over.
	Audio->StartFadeOut(0.f);
	ASSERT_TRUE(Audio->IsGameOver());
	Audio->SetViewport(Viewport);
	EXPECT_FALSE(Audio->IsGameOver());
	EXPECT_EQ(SND_fn_lGetNumberOfSoundObjectTypes(), Count);
	delete Audio;
	Audio = nullptr;
	EXPECT_EQ(GAudioSubsystem, nullptr);
	EXPECT_FALSE(GSoundEngineReady);
	EXPECT_FALSE(SND_fn_bIsSoundStarted());
	EXPECT_EQ(SND_fn_pGetDSObject(), nullptr);
}

TEST_F(AuroAudioLifeCycleTest, TheStartSwitchesTheListenerReverbOnWhereTheDeviceOffersIt)
{
	for (const bool EaxEntry : {true, false})
	{
		SCOPED_TRACE(EaxEntry);
		delete Audio;
		Device.Eax = EaxEntry;
		Audio = worldtest::NewObject<UAuroAudioSubsystem>();
		Audio->SoftDirectory = FString(Wide(Options.Folder).c_str());
		Audio->SoundFolder = FString(Wide(Data).c_str());
		ASSERT_TRUE(Audio->Init(Viewport));
		Start();
		EXPECT_EQ(SND_fn_bIsManagerFeatureAvailable(), EaxEntry);
		// Switching off answers false only when the switch was on.
		EXPECT_EQ(SND_fn_bSetEAXEnabledTool(false), !EaxEntry);
	}
}

TEST_F(AuroAudioLifeCycleTest, FixedTables)
{
	struct FPercent { FLOAT Percent, Decibels; };
	for (const FPercent& C : {FPercent{0, -96}, FPercent{100, 0}, FPercent{50, -48}})
		EXPECT_FLOAT_EQ(UAuroAudioSubsystem::PercentToDecibels(C.Percent), C.Decibels) << C.Percent;

	struct FPeriod { FLOAT Delta; UBOOL Sync; FLOAT Period; };
	for (const FPeriod& C : {FPeriod{0.066666f, 0, 0.5f}, FPeriod{0.066666f, 1, 0.99f}, FPeriod{0.05f, 0, 0.33333f},
			 FPeriod{0.05f, 1, 0.5f}, FPeriod{0.06f, 0, 0.33333f}, FPeriod{0.0666667f, 0, 0.25f}, FPeriod{0.02f, 0, 0.25f},
			 FPeriod{0.02f, 1, 0.33333f}, FPeriod{0.1f, 0, 0.25f}})
		EXPECT_FLOAT_EQ(UAuroAudioSubsystem::ChooseUpdatePeriod(C.Delta, C.Sync), C.Period) << C.Delta << " " << C.Sync;

	struct FNoise { BYTE Category; FLOAT Radius; };
	for (const FNoise& C : {FNoise{0, 0}, FNoise{1, 20}, FNoise{2, 45}, FNoise{3, 60}, FNoise{4, 100}, FNoise{5, 0}})
		EXPECT_FLOAT_EQ(UAuroAudioSubsystem::GetNoiseCategoryRadius(C.Category), C.Radius);

	struct FGroup { const TCHAR* Level; INT Group; UBOOL Used; };
	for (const FGroup& C : {FGroup{TEXT("01_Marrowpoint"), 238, 1}, FGroup{TEXT("01_MARROWPOINT.gh3"), 239, 0},
			 FGroup{TEXT("01_Marrowpoint"), 240, 1}, FGroup{TEXT("01_Marrowpoint"), 287, 0}, FGroup{TEXT("04_Ashgrove"), 238, 0},
			 FGroup{TEXT("02_Quillfast"), 238, 1}, FGroup{TEXT("01_Brackwater"), 238, 1}, FGroup{TEXT("menu"), 238, 0},
			 FGroup{TEXT("menu"), 240, 1}, FGroup{TEXT("Courtyard"), 238, 1}, FGroup{TEXT("10_Lanthorn"), 243, 1},
			 FGroup{TEXT("10_Lanthorn"), 275, 0}})
		EXPECT_EQ(UAuroAudioSubsystem::IsSoundGroupUsed(C.Level, C.Group << 16 | 5), C.Used) << C.Group;
}

TEST_F(AuroAudioLifeCycleTest, VolumeLinesTakeAQuarterOfTheSettingAndSilenceStaysSilent)
{
	Start();
	Audio->SetVolumeLineValue(4, -40.f);
	EXPECT_FLOAT_EQ(Audio->GetVolumeLineValue(4), -10.f);
	Audio->SetVolumeLineValue(4, -96.f);
	EXPECT_FLOAT_EQ(Audio->GetVolumeLineValue(4), -96.f);
	Audio->ApplyVolumeSettings(100.f, 50.f, 0.f);
	EXPECT_FLOAT_EQ(Audio->GetVolumeLineValue(4), 0.f);
	EXPECT_FLOAT_EQ(Audio->GetVolumeLineValue(5), -12.f);
	EXPECT_FLOAT_EQ(Audio->GetVolumeLineValue(8), -96.f);
}

// The sound thread's flag is atomic and its stop waits for it, so a start
// right after a stop never meets the old thread, and the update runs again.
TEST_F(AuroAudioLifeCycleTest, SoundThreadStopsBeforeTheNextStartAndTheUpdateWaitsForIt)
{
	Start();
	ASSERT_TRUE(Audio->PlaySound(Pawn, Footstep, 8, 0.f, 0, 0.f, 0));
	for (int Round = 0; Round < 3; ++Round)
	{
		Audio->StartSoundThread();
		EXPECT_TRUE(Audio->IsSoundThreadRunning());
		Audio->StartSoundThread();
		Audio->StopSoundThread();
		EXPECT_FALSE(Audio->IsSoundThreadRunning());
	}
	// The footstep has had no mixing pass yet, so the update keeps its record.
	Frame();
	EXPECT_TRUE(Audio->IsPlaying(Pawn, Footstep));
}
} // namespace

namespace
{
INT Matching(const std::vector<std::string>& Lines, const std::string& Part)
{
	INT N = 0;
	for (const std::string& L : Lines) N += L.find(Part) != std::string::npos;
	return N;
}

class AuroAudioReportTest : public AudioTest
{
protected:
	// What the subsystem tells the log while it starts on the first viewport.
	std::vector<std::string> StartLogged()
	{
		coretest::FCaptureLog Log;
		FOutputDevice* Saved = GLog;
		GLog = &Log;
		Start();
		GLog = Saved;
		return Log.Lines;
	}
};

TEST_F(AuroAudioReportTest, AMapsFileCutShortIsLoggedWithItsName)
{
	std::vector<uint8_t> Bytes;
	{
		std::ifstream In(Data + "MAPS.SM0", std::ios::binary);
		Bytes.assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
	}
	ASSERT_GT(Bytes.size(), 100u);
	Bytes.resize(Bytes.size() * 6 / 10);
	ASSERT_TRUE(SND_fn_bWriteDataFile((Data + "MAPS.SM0").c_str(), Bytes));
	const std::vector<std::string> Lines = StartLogged();
	EXPECT_GE(Matching(Lines, "Audio: ERROR: The maps file "), 1) << ::testing::PrintToString(Lines);
	EXPECT_EQ(Matching(Lines, "MAPS.SM0 cannot be read: the map Fix is not loaded"), 1) << ::testing::PrintToString(Lines);
}

TEST_F(AuroAudioReportTest, NoSoundDeviceIsToldOnceInPlainWords)
{
	Device.NoDevice = true;
	const std::vector<std::string> Lines = StartLogged();
	EXPECT_EQ(Matching(Lines, "Audio: No sound device: the game plays on without sound"), 1) << ::testing::PrintToString(Lines);
	// Nothing else of the sound engine: every sound it then cannot load only repeats it.
	EXPECT_EQ(Matching(Lines, "Audio: "), 1) << ::testing::PrintToString(Lines);
	EXPECT_EQ(Matching(Lines, "another application"), 0);
}
}
