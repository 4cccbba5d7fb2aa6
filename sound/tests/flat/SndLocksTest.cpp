/*
 * Checks the main and tool locks from two threads, the error texts and switches, and the setters
 * that must hold the main lock. The lock calls are used before, during and after a shutdown, so
 * the tests depend on the order of those steps.
 */
#include "SndTestSupport.h"

#include <atomic>
#include <thread>

namespace
{
class SndLocksTest : public SndTest
{
};
} // namespace

TEST_F(SndLocksTest, LocksAreReentrantAndHeldUntilTheLastQuit)
{
	struct Case
	{
		const char* Lock;
		void (*Enter)();
		void (*Quit)();
	} Cases[] = {
		{"main", SND_fn_vEnterCriticalSectionThreadSnd_, SND_fn_vQuitCriticalSectionThreadSnd},
		{"tool", EnterCriticalSectionTool_, QuitCriticalSectionTool},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Lock);
		C.Enter();
		C.Enter();
		C.Quit();
		std::atomic<bool> Taken{false};
		std::thread Other([&] {
			C.Enter();
			Taken = true;
			C.Quit();
		});
		// The other thread cannot have it while this one still holds one entry.
		EXPECT_FALSE(Taken.load());
		C.Quit();
		// The last quit has to come before this join, because the other thread may be waiting in
		// Enter and would never finish.
		Other.join();
		EXPECT_TRUE(Taken.load());
	}
}

TEST_F(SndLocksTest, LocksAfterShutdownReportAndDoNotBlock)
{
	SND_fn_vDesInitThreadSnd();
	EnterCriticalSectionTool_();
	SND_fn_vEnterCriticalSectionThreadSnd_();
	EXPECT_EQ(CountReports(SND_ERR_THREADS, "g_hMutexTool is NULL; maybe AURO is currenlty not initialized."), 1);
	EXPECT_EQ(CountReports(SND_ERR_THREADS, "g_hMutexSnd is NULL; maybe AURO is currenlty not initialized."), 1);
	// Giving back what was never taken does nothing.
	QuitCriticalSectionTool();
	SND_fn_vQuitCriticalSectionThreadSnd();
	SND_fn_vInitThreadSnd();
	// Quitting a fresh lock that nobody entered must leave it usable.
	QuitCriticalSectionTool();
	SND_fn_vQuitCriticalSectionThreadSnd();
	// A second thread makes the check, since a reentrant lock would let this thread in even if it
	// were still held.
	std::thread Other([] {
		EnterCriticalSectionTool_();
		QuitCriticalSectionTool();
	});
	Other.join();
}

TEST_F(SndLocksTest, ErrorTextsAndSwitches)
{
	EXPECT_STREQ(SND_fn_szErrorText(23), " Too many Voices for SNDPLAY ");
	EXPECT_STREQ(SND_fn_szErrorText(18), "Unknown error");
	EXPECT_STREQ(SND_fn_szErrorText(47), "Unknown error");
	SND_fn_vDisplayErrorEx(8, "shown", 3);
	// Code 60 has no switch, so this message is dropped and the list holds only the first one.
	SND_fn_vDisplayErrorEx(60, "beyond the switches", 3);
	EXPECT_EQ(CountReports(8, "shown"), 1);
	EXPECT_EQ(SndReports().size(), 1u);
}

#include "sound/SndDirectories.h"
#include "sound/SndSound3D.h"

namespace
{
// Calls the host makes from the game thread while the synchronisation reads
// what they write: each takes the main lock and leaves its trace.
TEST_F(SndLocksTest, SettersReadByTheSynchronisationTakeTheMainLock)
{
	const float RollOff[4] = {10.0f, -1.0f, -1.0f, -1.0f};
	char Out[64];
	struct Case
	{
		const char* What;
		// Plain function pointers cannot capture, so the roll-off values and the output buffer are
		// passed to each case, needed or not.
		void (*Call)(const float*, char*);
		const char* Module;
	} Cases[] = {
		{"Doppler factor", [](const float*, char*) { SND_fn_vSetSound3DDopplerFactor(1.0f); }, "sound3d"},
		{"default roll-off", [](const float* R, char*) { SND_fn_vSetDefaultSoundRollOff(R); }, "sound3d"},
		{"reverb effect", [](const float*, char*) { SND_fn_vSetReverbEffect(0); }, "sound3d"},
		{"roll-off callback", [](const float*, char*) { SND_fn_vSetRetRollOffSoundObjectType(1, nullptr); }, "sound3d"},
		{"language folder", [](const float*, char*) { SND_fn_vSetCurrentLangDirectory(""); }, "snddata"},
		{"file resolution", [](const float*, char* O) { SND_fn_vResolveFileName("x.SB0", O, 64); }, "snddata"},
	};
	for (const Case& C : Cases)
	{
		// Overwrites the trace first; otherwise the module left by the previous case could satisfy
		// the check.
		SND_fn_vTraceThreadsnd("elsewhere", 1);
		C.Call(RollOff, Out);
		EXPECT_STREQ(SND_fn_szGetMainLockTrace(), C.Module) << C.What;
	}
}
} // namespace
