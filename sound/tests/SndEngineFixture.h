// The sound engine started on a recording device with a manual mixing timer
// and a manual counter, over a temporary data folder that the test fills with
// a project and maps files made by the data writer.
#pragma once

#include "CSoundManager.h"
#include "SndOptionsFolder.h"
#include "SndTestSupport.h"
#include "platform/dsound/DSoundRecording.h"
#include "platform/dsound/DSoundTimers.h"
#include "sound/SndBankWriter.h"
#include "sound/SndDataWriter.h"
#include "sound/SndDirectories.h"
#include "sound/SndMaps.h"
#include "sound/SndMath.h"
#include "sound/SndProject.h"
#include "sound/SndSound3D.h"
#include "sound/SndTimer.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

inline int64_t& SndManualNow()
{
	static int64_t Now = 0;
	return Now;
}
constexpr int64_t SND_C_TEST_SECOND = int64_t(1) << 20;

// A tone of the given frequency, mono 22050 Hz.
inline SndWriterSample SndTestTone(double Frequency, uint32_t Frames, int16_t Level = 12000, uint32_t Looping = 0)
{
	SndWriterSample S{22050, 1, Looping, std::vector<int16_t>(Frames)};
	for (uint32_t i = 0; i < Frames; ++i)
		S.Frames[i] = static_cast<int16_t>(std::lround(Level * std::sin(2.0 * 3.14159265358979 * Frequency * i / 22050.0)));
	return S;
}

// The fix with two tones and a level map with one.
inline std::vector<SndWriterMap> SndTestMaps()
{
	SndWriterMap Fix{"Fix", true, 1, {SndTestTone(440, 2205), SndTestTone(660, 4410, 12000, 1)}, {{}, {}}};
	SndWriterMap Level{"Level1", false, 2, {SndTestTone(330, 2205)}, {{}}};
	SndWriterMap Other{"Level2", false, 3, {SndTestTone(220, 2205)}, {{}}};
	return {Fix, Level, Other};
}

class SndEngineTest : public SndTest
{
protected:
	void SetUp() override
	{
		SndTest::SetUp();
		PreviousBackend = dsnd::SetBackend(Chosen ? Chosen : &Device);
		PreviousQueue = dsnd::SetTimerQueue(&Timers);
		SndManualNow() = 10 * SND_C_TEST_SECOND;
		const SndCounter Manual = {[](int64_t* V) { *V = SndManualNow(); return true; },
			[](int64_t* V) { *V = SND_C_TEST_SECOND; return true; }};
		SavedCounter = SND_fn_stSetCounter(&Manual);
		SND_fn_rGetSoundManager().SetFactories(SND_fn_stDefaultManagerFactories());
		Data = Options.Folder + "/Data/";
		std::filesystem::create_directories(Data);
		Started = SND_fn_bInitSound(nullptr);
		SND_fn_vPurgeAllDirectories();
		SND_fn_vSetMasterDirectory(Data.c_str());
	}
	void TearDown() override
	{
		SND_fn_vDesInitSound();
		SND_fn_vPurgeAllDirectories();
		SND_fn_vSetCurrentLangDirectory("");
		SND_fn_stSetCounter(&SavedCounter);
		dsnd::SetTimerQueue(PreviousQueue);
		dsnd::SetBackend(PreviousBackend);
		SndTest::TearDown();
	}
	void WriteFile(const std::string& Name, const std::vector<uint8_t>& Bytes)
	{
		ASSERT_TRUE(SND_fn_bWriteDataFile((Data + Name).c_str(), Bytes));
	}
	// The test project and maps files, with the project loaded.
	bool LoadTestProject(const std::vector<SndWriterMap>& Maps = SndTestMaps())
	{
		WriteFile("Tessera.SP0", SND_fn_aBuildProjectFile(5.0f, {"MAPS.SM0"}));
		WriteFile("MAPS.SM0", SND_fn_aBuildMapsFile(Maps));
		return SND_fn_bLoadBinaryProject("Tessera");
	}
	// A project of the BANK load mode, loaded; its banks are written by the test.
	bool LoadBankProject()
	{
		WriteFile("Tessera.SP0", SND_fn_aBuildBankProjectFile(5.0f, {}));
		return SND_fn_bLoadBinaryProject("Tessera") && SND_fn_lGetLoadMode() == SND_LOAD_BANK;
	}
	void WriteBank(const std::string& Name, const SndWriterBank& Bank) { WriteFile(Name + ".SB0", SND_fn_aBuildBankFile(Bank)); }
	static void Advance(double Seconds) { SndManualNow() += static_cast<int64_t>(Seconds * SND_C_TEST_SECOND); }

	SndOptionsFolder Options;
	std::string Data;
	dsnd::RecordingBackend Device;
	// Another device a test starts the engine on (the recording one when null).
	dsnd::Backend* Chosen = nullptr;
	dsnd::ManualTimerQueue Timers;
	dsnd::Backend* PreviousBackend = nullptr;
	dsnd::TimerQueue* PreviousQueue = nullptr;
	SndCounter SavedCounter = {};
	bool Started = false;
};
