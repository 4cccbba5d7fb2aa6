// The crash marker: a crashed run resets the system ini, a live instance does not.
#include "LaunchTestSupport.h"
#include "launch/RunningMarker.h"

#include "core/System/FileManagerLinux.h"
#include "core/System/Folders.h"
#include "platform/win32/Win32Layer.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32ProcessInfo.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace launchtest;

namespace
{
	// Each test starts with a system ini on disk and no marker of its own, so whether the ini is
	// still there after CheckRunningMarker tells whether that call took the last run for a crash.
	class RunningMarker : public ::testing::Test
	{
	protected:
		ScopedDataFolders Folders;
		FFileManagerWindows Files;
		TCHAR Marker[1100] = {};
		TCHAR Ini[1100] = {};
		void SetUp() override
		{
			ASSERT_TRUE(appGetRunningMarkerPath(Marker, ARRAY_COUNT(Marker)));
			ASSERT_TRUE(appGetCrashResetIniPath(Ini, ARRAY_COUNT(Ini)));
			WriteBytes(plat::ToUtf8(Ini), {'[', 'x', ']', '\n'});
		}
		void WriteMarker(const std::string& Text)
		{
			WriteBytes(plat::ToUtf8(Marker), std::vector<uint8_t>(Text.begin(), Text.end()));
		}
		// An empty Exe leaves the Executable line out, so MarkerFor(-5, "") gives
		// "[Running]\r\nProcessId=-5\r\n", a marker that names no program.
		static std::string MarkerFor(long Pid, const std::string& Exe)
		{
			std::string T = "[Running]\r\nProcessId=" + std::to_string(Pid) + "\r\n";
			if (!Exe.empty()) T += "Executable=" + Exe + "\r\n";
			return T;
		}
		// A process that ended: forked and reaped.
		static long EndedProcess()
		{
			const pid_t Child = fork();
			// _exit ends the child without running the exit handlers and stream flushes it
			// inherited from the test process.
			if (Child == 0) _exit(0);
			int Status;
			// Reaping matters: until it is waited for, an ended child keeps its id and would still
			// look like an existing process.
			waitpid(Child, &Status, 0);
			return Child;
		}
	};
}

TEST_F(RunningMarker, PathsAreInTheGameFolders)
{
	TCHAR Local[1024], Common[1024];
	ASSERT_TRUE(appGetLocalDataFolder(Local, ARRAY_COUNT(Local)));
	ASSERT_TRUE(appGetCommonDataFolder(Common, ARRAY_COUNT(Common)));
	EXPECT_EQ(std::u16string(Marker), std::u16string(Local) + u"/Running.ini");
	EXPECT_EQ(std::u16string(Ini), std::u16string(Common) + u"/Glasshollow3.ini");
	TCHAR Small[8];
	// "/Running.ini" alone is 12 characters, so eight can never hold the path.
	EXPECT_FALSE(appGetRunningMarkerPath(Small, ARRAY_COUNT(Small))) << "a path that does not fit is refused, not cut";
}

TEST_F(RunningMarker, NoMarkerLeavesTheIniAlone)
{
	// Starts from a folder other than the program's, so the comparison at the end shows that the
	// check itself moved the default directory.
	Files.SetDefaultDirectory(TEXT("/"));
	EXPECT_EQ(CheckRunningMarker(Files), MARKER_None);
	EXPECT_TRUE(plat::FsFileExists(Ini));
	// The check starts the file manager in the program's folder, where appInit finds it.
	FString Base(appBaseDir());
	// Both paths lose their trailing separators before they are compared, so "/a/b/" and "/a/b"
	// count as the same folder.
	FString Default = Files.GetDefaultDirectory();
	while (Base.Len() && (Base.Right(1) == TEXT("/") || Base.Right(1) == TEXT("\\"))) Base = Base.Left(Base.Len() - 1);
	while (Default.Len() && (Default.Right(1) == TEXT("/") || Default.Right(1) == TEXT("\\"))) Default = Default.Left(Default.Len() - 1);
	EXPECT_EQ(std::u16string(*Default), std::u16string(*Base));
}

TEST_F(RunningMarker, ACrashedRunResetsTheSystemIni)
{
	const std::string Self = plat::ToUtf8(plat::ExecutablePath().c_str());
	// The rows agree on one result: without another live process behind it, a marker is stale. The
	// last row covers a reused id. The marker names this very process and program, yet this
	// process has not written one, so it must be left from an earlier run.
	const struct { const char* Name; std::string Text; } Cases[] = {
		{"its process has ended", MarkerFor(EndedProcess(), Self)},
		{"a marker without a process (older or damaged)", "[Running]\r\n"},
		{"an empty marker", ""},
		{"a negative process id", MarkerFor(-5, "")},
		{"the process id is now ours", MarkerFor(plat::CurrentProcessId(), Self)},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// The previous row's reset deleted the ini, so it has to exist again for its removal to
		// mean anything.
		WriteBytes(plat::ToUtf8(Ini), {'[', 'x', ']', '\n'});
		WriteMarker(C.Text);
		EXPECT_EQ(CheckRunningMarker(Files), MARKER_StaleReset);
		EXPECT_FALSE(plat::FsFileExists(Ini));
	}
}

TEST_F(RunningMarker, ALiveInstanceIsNotMistakenForACrash)
{
	// A forked child runs the same executable as the test, so its live id together with Self makes
	// a marker that matches on both counts.
	const pid_t Child = fork();
	ASSERT_GE(Child, 0);
	if (Child == 0)
	{
		// Keeps the child alive, without using processor time, until the parent kills it.
		pause();
		_exit(0);
	}
	const std::string Self = plat::ToUtf8(plat::ExecutablePath().c_str());
	WriteMarker(MarkerFor(Child, Self));
	EXPECT_EQ(CheckRunningMarker(Files), MARKER_OtherInstance);
	EXPECT_TRUE(plat::FsFileExists(Ini));
	WriteMarker(MarkerFor(Child, ""));
	EXPECT_EQ(CheckRunningMarker(Files), MARKER_OtherInstance) << "a marker naming no program trusts the live id";
	// This case comes last because a stale result deletes the ini, which the first case needs to
	// find untouched.
	WriteMarker(MarkerFor(Child, "/some/other/program"));
	EXPECT_EQ(CheckRunningMarker(Files), MARKER_StaleReset) << "a reused id running another program is no instance";
	kill(Child, SIGKILL);
	int Status;
	// Collects the killed child so that no zombie keeps its id for later tests.
	waitpid(Child, &Status, 0);
}

TEST_F(RunningMarker, OwnMarkerIsWrittenAndRemovedButNotAnothersInstance)
{
	ASSERT_TRUE(WriteRunningMarker());
	EXPECT_TRUE(plat::FsFileExists(Marker));
	EXPECT_EQ(plat::GetProfileInt(u"Running", u"ProcessId", 0, Marker), plat::CurrentProcessId());
	EXPECT_EQ(plat::GetProfileString(u"Running", u"Executable", u"", Marker), plat::ExecutablePath());
	EXPECT_TRUE(RemoveRunningMarker());
	EXPECT_FALSE(plat::FsFileExists(Marker));
	// With the file already gone there is nothing to remove, and the call says so by returning
	// false.
	EXPECT_FALSE(RemoveRunningMarker());

	// One above our own id is certain to be a different id, so the marker belongs to somebody else
	// and must survive the call.
	WriteMarker(MarkerFor(plat::CurrentProcessId() + 1, ""));
	EXPECT_FALSE(RemoveRunningMarker());
	EXPECT_TRUE(plat::FsFileExists(Marker));
}

// The marker goes through the file manager's atomic writer: a link planted at its
// name is replaced, never written through.
TEST_F(RunningMarker, AMarkerNeverWritesThroughALinkAtItsName)
{
	const std::string Native = plat::ToUtf8(Marker), Victim = Native + ".victim";
	// The victim holds known text, so a write that followed the link would show up as changed
	// content.
	WriteBytes(Victim, {'k', 'e', 'p', 't'});
	symlink(Victim.c_str(), Native.c_str());
	ASSERT_TRUE(WriteRunningMarker());
	struct stat St;
	// lstat looks at the name itself. stat would follow a link and report the regular file behind
	// it, and the check would pass even with the link still in place.
	ASSERT_EQ(lstat(Native.c_str(), &St), 0);
	EXPECT_TRUE(S_ISREG(St.st_mode));
	EXPECT_EQ(plat::GetProfileInt(u"Running", u"ProcessId", 0, Marker), plat::CurrentProcessId());
	FILE* In = std::fopen(Victim.c_str(), "rb");
	ASSERT_NE(In, nullptr);
	// Eight zeroed bytes for a four-byte text: a longer victim would show in the count, and the
	// zeros left over end the string for the comparison below.
	char Text[8] = {};
	EXPECT_EQ(std::fread(Text, 1, sizeof Text, In), 4u);
	std::fclose(In);
	EXPECT_STREQ(Text, "kept");
	EXPECT_TRUE(RemoveRunningMarker());
}
