#include "SndTestSupport.h"

#include <atomic>
#include <thread>

namespace
{
class SndLocksTest : public SndTest
{
};
} // namespace

TEST_F(SndLocksTest, ToolLockIsReentrantAndHeldUntilTheLastQuit)
{
	EnterCriticalSectionTool_();
	EnterCriticalSectionTool_();
	QuitCriticalSectionTool();
	std::atomic<bool> Taken{false};
	std::thread Other([&] {
		EnterCriticalSectionTool_();
		Taken = true;
		QuitCriticalSectionTool();
	});
	// The other thread cannot have it while this one still holds one entry.
	EXPECT_FALSE(Taken.load());
	QuitCriticalSectionTool();
	Other.join();
	EXPECT_TRUE(Taken.load());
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
	QuitCriticalSectionTool();
	SND_fn_vQuitCriticalSectionThreadSnd();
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
	SND_fn_vDisplayErrorEx(60, "beyond the switches", 3);
	EXPECT_EQ(CountReports(8, "shown"), 1);
	EXPECT_EQ(SndReports().size(), 1u);
}
