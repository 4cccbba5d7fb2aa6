/*
 * Drives the log file device, the critical error device, recorded errors, slow tasks, yes/no
 * questions and the fatal signal handler from end to end. Logged lines go to a real file in a
 * temporary folder and, through GLogHook, to a Recorder; dialog text goes to a hook in place of a
 * user. The code under test finds its partners through globals such as GFileManager, GLogHook and
 * GError, which are pointed at stack or fixture objects here. Those pointers have to be put back
 * before the objects die, or later tests would follow dangling ones.
 */
#include "core/Core.h"
#include "CoreTestSupport.h"
#include "core/System/FileManagerLinux.h"
#include "platform/win32/Win32Layer.h"

#include <gtest/gtest.h>
#include <csignal>
#include <string>
#include <vector>

using coretest::Narrow;

TEST(LogFile, NameComesFromTheCommandLine)
{
	struct Case { const TCHAR* CmdLine; bool Ok; const char* Name; };
	// With both keys present LOG= wins over ABSLOG=. ABSLOG= is taken as it stands, drive
	// included. With neither, the name is built from the package name and the -i= number, which
	// counts as 0 when absent.
	const Case Cases[] = {
		{ TEXT("LOG=Run.log"), true, "/game/System/Run.log" },
		{ TEXT("ABSLOG=C:\\x.log"), true, "C:\\x.log" },
		{ TEXT("-i=2"), true, "/game/System/Glasshollow3_2.log" },
		{ TEXT(""), true, "/game/System/Glasshollow3_0.log" },
		{ TEXT("LOG=\"My Run.log\" ABSLOG=/tmp/y.log"), true, "/game/System/My Run.log" },
		// LOG= is a file name: anything that would leave the program folder is refused.
		{ TEXT("LOG=..\\..\\etc\\x.log"), false, "" },
		{ TEXT("LOG=/tmp/x.log"), false, "" },
		{ TEXT("LOG=sub/x.log"), false, "" },
		{ TEXT("LOG=C:x.log"), false, "" },
		{ TEXT("LOG=.."), false, "" },
	};
	for (const Case& C : Cases)
	{
		TCHAR Out[1024] = {};
		EXPECT_EQ(FOutputDeviceFile::BuildFilename(C.CmdLine, TEXT("/game/System/"), TEXT("Glasshollow3"), Out, ARRAY_COUNT(Out)) != 0, C.Ok) << Narrow(C.CmdLine);
		// Refused names are judged by the result alone; the contents of Out are not checked for
		// them.
		if (C.Ok) { EXPECT_EQ(Narrow(Out), C.Name) << Narrow(C.CmdLine); }
	}
}

namespace
{
	struct Recorder : FOutputDevice
	{
		std::vector<std::pair<std::string, EName>> Lines;
		// Text is converted to an owned string, so a recorded line stays valid after the logging
		// call returns.
		void Serialize(const TCHAR* Text, EName Event) override { Lines.emplace_back(Narrow(Text), Event); }
	};

	// The log writes through the program's file manager.
	struct ScopedFileManager
	{
		FFileManagerWindows Files;
		// Member initialisers run before the constructor body, so this reads the old manager
		// before it is replaced. The destructor body puts it back before Files is destroyed.
		FFileManager* Saved = GFileManager;
		ScopedFileManager() { GFileManager = &Files; }
		~ScopedFileManager() { GFileManager = Saved; }
	};

	std::vector<std::string> SplitLines(const std::string& S)
	{
		std::vector<std::string> Out;
		size_t Pos = 0, End;
		// Only the pair "\r\n" splits. "a\r\n\r\nb" gives "a", "" and "b", while a final "\r\n"
		// adds no empty entry.
		while ((End = S.find("\r\n", Pos)) != std::string::npos) { Out.push_back(S.substr(Pos, End - Pos)); Pos = End + 2; }
		if (Pos < S.size()) Out.push_back(S.substr(Pos));
		return Out;
	}
}

TEST(LogFile, LinesAreEightBitWithEventNamesAndTitlesSkipTheFile)
{
	ScopedFileManager Files;
	coretest::TempDir Dir;
	const std::string Path = Dir / "test.log";
	Recorder Hook;
	GLogHook = &Hook;
	{
		// The inner block ends the device's life before the file is read, because the closing line
		// is expected in the file as well.
		FOutputDeviceFile Log(coretest::Wide(Path).c_str());
		EXPECT_FALSE(Log.IsOpen()); // nothing is opened before the first line
		Log.Log(NAME_Title, TEXT("A window title"));
		Log.Logf(TEXT("Value %d"), 42);
		Log.Log(NAME_Warning, u"caf\u00e9 \u20ac");
		EXPECT_TRUE(Log.IsOpen());
	}
	GLogHook = nullptr;
	const std::vector<std::string> Lines = SplitLines(coretest::ReadFile(Path));
	// The four are the opening line, the value, the warning and the closing line; the title is the
	// one left out.
	ASSERT_EQ(Lines.size(), 4u);
	EXPECT_EQ(Lines[0].find(": Log file open, "), Lines[0].find(':'));
	EXPECT_NE(Lines[1].find(": Value 42"), std::string::npos);
	// Latin-1 stays one byte; characters above 255 become 127.
	EXPECT_NE(Lines[2].find(std::string(": caf\xe9 \x7f")), std::string::npos);
	EXPECT_NE(Lines[3].find("Log file closed, "), std::string::npos);
	// The hook saw the title too, but not the device's own open line.
	ASSERT_GE(Hook.Lines.size(), 3u);
	EXPECT_EQ(Hook.Lines[0].first, "A window title");
	EXPECT_EQ(Hook.Lines[0].second, NAME_Title);
}

TEST(LogFile, ReopeningAppendsAndAFailedOpenIsGivenUp)
{
	ScopedFileManager Files;
	coretest::TempDir Dir;
	const std::string Path = Dir / "again.log";
	FOutputDeviceFile Log(coretest::Wide(Path).c_str());
	Log.Log(TEXT("first"));
	Log.Close();
	// Logging after Close opens the file again by itself, and "first" must survive that second
	// opening.
	Log.Log(TEXT("second"));
	Log.Close();
	const std::string Text = coretest::ReadFile(Path);
	EXPECT_NE(Text.find("first"), std::string::npos);
	EXPECT_NE(Text.find("second"), std::string::npos);

	Recorder Hook;
	GLogHook = &Hook;
	// The folder does not exist, so opening fails. Both lines must still reach the hook, and the
	// failure must add no line of its own.
	FOutputDeviceFile Broken(coretest::Wide(Dir / "missing/folder/x.log").c_str());
	Broken.Log(TEXT("lost"));
	Broken.Log(TEXT("still to the hook"));
	// The hook is cleared before the ASSERT below, which returns from the test at once on failure
	// and would leave GLogHook pointing at a dead local.
	GLogHook = nullptr;
	EXPECT_FALSE(Broken.IsOpen());
	ASSERT_EQ(Hook.Lines.size(), 2u);
	EXPECT_EQ(Hook.Lines[1].first, "still to the hook");
}

TEST(LogFile, LinesBeforeTheFileManagerExistsWaitForItInsteadOfFailing)
{
	coretest::TempDir Dir;
	const std::string Path = Dir / "early.log";
	FOutputDeviceFile Log(coretest::Wide(Path).c_str());
	{
		FFileManager* Saved = GFileManager;
		GFileManager = nullptr;
		// With no file manager the line is dropped from the file, but the device does not count
		// this as a failed open, so the next line can still open it.
		Log.Log(TEXT("before"));
		EXPECT_FALSE(Log.IsOpen());
		GFileManager = Saved;
	}
	ScopedFileManager Files;
	Log.Log(TEXT("after"));
	EXPECT_TRUE(Log.IsOpen());
	// Log was declared before Files and so outlives it. It has to be closed here, while the
	// manager that opened it still exists.
	Log.Close();
	const std::string Text = coretest::ReadFile(Path);
	EXPECT_EQ(Text.find("before"), std::string::npos);
	EXPECT_NE(Text.find(": after\r\n"), std::string::npos);
}

namespace
{
	std::vector<std::pair<std::string, std::string>> GBoxes;
	// Answers at once, so a test never waits for a user. The caption is stored first and the text
	// second.
	plat::BoxAnswer RecordBox(const char16_t* Caption, const char16_t* Text, plat::BoxType)
	{
		GBoxes.emplace_back(Narrow(Caption), Narrow(Text));
		return plat::BoxAnswer::Ok;
	}

	// As the exception passes through, each guarded function adds its name to the history, which
	// is why the innermost comes first.
	void Inner() { guard(Inner); appErrorf(TEXT("Bad thing %d"), 7); unguard; }
	void Middle() { guard(Middle); Inner(); unguard; }
	void Outer() { guard(Outer); Middle(); unguard; }

	struct CriticalErrorFixture : ::testing::Test
	{
		FOutputDeviceErrorWindows Device;
		FOutputDeviceError* OldError = nullptr;
		plat::DialogHook OldHook = nullptr;
		// An error leaves GIsCriticalError set and its text in the history, so both are reset for
		// each test to start as if nothing had failed.
		void SetUp() override
		{
			OldError = GError;
			GError = &Device;
			GIsCriticalError = 0;
			GIsGuarded = 1;
			appResetErrorHistory();
			GBoxes.clear();
			OldHook = plat::SetDialogHook(&RecordBox);
		}
		void TearDown() override
		{
			GError = OldError;
			GIsCriticalError = 0;
			GIsGuarded = 0;
			GIsClient = 0;
			GIsStarted = 0;
			plat::SetDialogHook(OldHook);
		}
	};
}

TEST_F(CriticalErrorFixture, GuardedErrorBuildsTheHistoryInnermostFirst)
{
	EXPECT_EQ(Narrow(GErrorHist), "General protection fault!\r\n\r\nHistory: ");
	EXPECT_THROW(Outer(), FCriticalErrorUnwind);
	EXPECT_TRUE(GIsCriticalError);
	EXPECT_EQ(Narrow(GErrorHist), "Bad thing 7\r\n\r\nHistory: Inner <- Middle <- Outer");
	// In server mode after start-up nothing is shown.
	GIsClient = 0;
	GIsStarted = 1;
	Device.HandleError();
	EXPECT_TRUE(GBoxes.empty());
	EXPECT_FALSE(GIsGuarded);
}

TEST_F(CriticalErrorFixture, FriendlyErrorShowsOnlyItsMessage)
{
	EXPECT_THROW(Device.Serialize(TEXT("Please reinstall"), NAME_FriendlyError), FCriticalErrorUnwind);
	// A friendly error keeps its history closed: neither this frame nor the "History: " label may
	// appear in the box.
	appUnwindf(TEXT("%s"), TEXT("Frame"));
	GIsClient = 1;
	Device.HandleError();
	ASSERT_EQ(GBoxes.size(), 1u);
	EXPECT_EQ(GBoxes[0].second, "Please reinstall\r\n\r\n");
	EXPECT_EQ(GBoxes[0].first, "Critical Error At Startup"); // no configuration yet
}

TEST_F(CriticalErrorFixture, OnlyTheFirstErrorIsRecorded)
{
	EXPECT_THROW(Device.Serialize(TEXT("first"), NAME_Critical), FCriticalErrorUnwind);
	// The second error still unwinds by exception, though its text is not kept.
	EXPECT_THROW(Device.Serialize(TEXT("second"), NAME_Critical), FCriticalErrorUnwind);
	// rfind with position 0 can match only at the start, so this is a prefix test.
	EXPECT_EQ(Narrow(GErrorHist).rfind("first\r\n\r\n", 0), 0u);
	GIsStarted = 0; // before start-up the crash box is always shown
	Device.HandleError();
	ASSERT_EQ(GBoxes.size(), 1u);
	EXPECT_EQ(GBoxes[0].second.rfind("first\r\n\r\nHistory: ", 0), 0u);
}

TEST(RecordedErrors, KeepTheLastTextOnly)
{
	appRecordErrorf(TEXT("Can't find file '%s'"), TEXT("Map.gh3"));
	EXPECT_EQ(Narrow(appGetLastRecordedError()), "Can't find file 'Map.gh3'");
	appRecordErrorf(TEXT("%d"), 2);
	EXPECT_EQ(Narrow(appGetLastRecordedError()), "2");
}

TEST(UserFeedback, SlowTasksNestAndNeverGoNegative)
{
	FUserFeedbackWindows Warn;
	EXPECT_TRUE(Warn.StatusUpdatef(1, 2, TEXT("idle")));
	EXPECT_EQ(Warn.GetProgressPercent(), 0); // no slow task open: nothing happens
	Warn.BeginSlowTask(TEXT("Loading"), 1);
	Warn.BeginSlowTask(TEXT("Inner"), 1);
	EXPECT_TRUE(GIsSlowTask);
	EXPECT_TRUE(Warn.StatusUpdatef(3, 4, TEXT("%d of %d"), 3, 4));
	EXPECT_EQ(Warn.GetProgressPercent(), 75);
	// A total of zero gives 0 percent instead of a division by zero.
	EXPECT_TRUE(Warn.StatusUpdatef(3, 0, TEXT("zero")));
	EXPECT_EQ(Warn.GetProgressPercent(), 0);
	Warn.EndSlowTask();
	EXPECT_TRUE(GIsSlowTask);
	Warn.EndSlowTask();
	// One call too many. If the count fell to -1 here, the next BeginSlowTask would only bring it
	// to 0 and the flag would stay off.
	Warn.EndSlowTask();
	EXPECT_FALSE(GIsSlowTask);
	EXPECT_EQ(Warn.GetSlowTaskCount(), 0);
	Warn.BeginSlowTask(TEXT("again"), 1);
	EXPECT_TRUE(GIsSlowTask);
	Warn.EndSlowTask();
}

TEST(UserFeedback, QuestionsAreAskedOnlyOfAClient)
{
	// Static, so that the lambda can use it without a capture; only a lambda without captures
	// converts to a plain function pointer.
	static int Asked = 0;
	plat::DialogHook Old = plat::SetDialogHook([](const char16_t*, const char16_t*, plat::BoxType) { ++Asked; return plat::BoxAnswer::Yes; });
	FUserFeedbackWindows Warn;
	GIsClient = 0;
	// The hook would answer Yes, so FALSE shows that the question was never put.
	EXPECT_FALSE(Warn.YesNof(TEXT("Overwrite %s?"), TEXT("a")));
	EXPECT_EQ(Asked, 0);
	GIsClient = 1;
	EXPECT_TRUE(Warn.YesNof(TEXT("Overwrite %s?"), TEXT("a")));
	EXPECT_EQ(Asked, 1);
	GIsClient = 0;
	plat::SetDialogHook(Old);
}

TEST(FatalSignal, WritesTheHistoryAndExitsWithCodeOne)
{
	// This style runs the test program anew for the child process instead of continuing from a
	// bare fork.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// The handler is installed and the signal raised only in the child. Dying from the signal
	// itself would not match; the handler has to exit with code 1 and leave the history on stderr.
	EXPECT_EXIT(
		{
			appInstallFatalSignalHandler();
			raise(SIGSEGV);
		},
		::testing::ExitedWithCode(1), "Invalid memory access \\(SIGSEGV\\)\r?\n?.*History: ");
}
