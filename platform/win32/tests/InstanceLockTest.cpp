// The single-instance lock: held by the first process, refused to a second
// one while the first lives, free again once it has ended.
#include "platform/win32/Win32Layer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
	// 1 when a child process got the lock.
	int ChildAcquires(const char16_t* Name)
	{
		const pid_t Pid = fork();
		if (Pid == 0) _exit(plat::AcquireSingleInstanceLock(Name) ? 1 : 0);
		int Status = 0;
		waitpid(Pid, &Status, 0);
		return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
	}
}

TEST(InstanceLock, ASecondProcessIsRefusedWhileTheFirstHoldsTheLock)
{
	char Pattern[] = "/tmp/gh3lockXXXXXX";
	const std::string Dir = mkdtemp(Pattern);
	setenv("XDG_RUNTIME_DIR", Dir.c_str(), 1);
	// Free: a child takes it and its end releases it.
	EXPECT_EQ(ChildAcquires(u"Glasshollow3TestLockA"), 1);
	EXPECT_EQ(ChildAcquires(u"Glasshollow3TestLockA"), 1);
	ASSERT_TRUE(plat::AcquireSingleInstanceLock(u"Glasshollow3TestLockA"));
	EXPECT_TRUE(plat::AcquireSingleInstanceLock(u"Glasshollow3TestLockA"));
	EXPECT_EQ(ChildAcquires(u"Glasshollow3TestLockA"), 0);
	// Another name is another lock.
	EXPECT_EQ(ChildAcquires(u"Glasshollow3TestLockB"), 1);
	EXPECT_TRUE(std::filesystem::exists(Dir + "/Glasshollow3TestLockA.lock"));
	EXPECT_FALSE(plat::AcquireSingleInstanceLock(u""));
	unsetenv("XDG_RUNTIME_DIR");
}
