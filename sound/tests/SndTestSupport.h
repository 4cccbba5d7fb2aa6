// Shared test fixture of the sound engine: captured error reports, the locks,
// and the engine-wide distance law and Doppler factor, given back as found so a
// test that changes them leaves no trace on the next.
#pragma once

#include "sound/SndCore.h"
#include "sound/SndLocks.h"
#include "sound/SndMath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct SndReport
{
	int32_t Kind;
	std::string Detail;
};

// Every report of the engine while a test runs.
inline std::vector<SndReport>& SndReports()
{
	static std::vector<SndReport> Reports;
	return Reports;
}

inline void SndCaptureReport(int32_t Kind, const char*, const char* Detail) { SndReports().push_back({Kind, Detail}); }

class SndTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		SndReports().clear();
		SND_fn_vGetDefaultRollOff(&SavedRollOff);
		SavedDoppler = SND_fn_rGetDopplerFactor();
		Previous = SND_fn_pfnSetErrorOutput(SndCaptureReport);
		SND_fn_vInitErrorSnd();
		SND_fn_vInitThreadSnd();
		// The start-up gives both locks back, as the engine's does.
		QuitCriticalSectionTool();
		SND_fn_vQuitCriticalSectionThreadSnd();
	}
	void TearDown() override
	{
		SND_fn_vSetDefaultRollOff(&SavedRollOff);
		SND_fn_vSetDopplerFactor(SavedDoppler);
		SND_fn_pfnSetErrorOutput(Previous);
	}

	static int CountReports(int32_t Kind, const std::string& Detail)
	{
		int N = 0;
		for (const SndReport& R : SndReports())
			N += R.Kind == Kind && R.Detail == Detail;
		return N;
	}

	SndErrorOutput Previous = nullptr;
	SndRollOff SavedRollOff = {};
	SndReal SavedDoppler = 0;
};

constexpr int32_t R(double Value) { return static_cast<int32_t>(Value * 65536.0 + (Value >= 0 ? 0.5 : -0.5)); }
inline double D(int32_t Value) { return Value / 65536.0; }
