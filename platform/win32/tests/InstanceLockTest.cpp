// The single-instance lock: held by the first process, refused to a second
// one while the first lives, free again once it has ended.
#include "platform/win32/Win32Layer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
	// 1 when a child process got the lock. The child opens the lock file anew, as
	// another instance would (a forked child shares this process's open lock).
	int ChildAcquires(const std::string& Path)
	{
		const pid_t Pid = fork();
		if (Pid == 0)
		{
			const int Fd = open(Path.c_str(), O_RDWR | O_CREAT, 0600);
			_exit(Fd >= 0 && flock(Fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0);
		}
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
	const std::string A = Dir + "/Glasshollow3TestLockA.lock";
	EXPECT_EQ(ChildAcquires(A), 1);
	EXPECT_EQ(ChildAcquires(A), 1);
	ASSERT_TRUE(plat::AcquireSingleInstanceLock(u"Glasshollow3TestLockA"));
	EXPECT_TRUE(plat::AcquireSingleInstanceLock(u"Glasshollow3TestLockA"));
	EXPECT_EQ(ChildAcquires(A), 0);
	// Another name is another lock.
	EXPECT_EQ(ChildAcquires(Dir + "/Glasshollow3TestLockB.lock"), 1);
	EXPECT_FALSE(plat::AcquireSingleInstanceLock(u""));
	unsetenv("XDG_RUNTIME_DIR");
}

// A link planted at the lock's name is not followed: no file appears where it points.
TEST(InstanceLock, ALinkAtTheLocksNameIsNotFollowed)
{
	char Pattern[] = "/tmp/gh3lockXXXXXX";
	const std::string Dir = mkdtemp(Pattern);
	setenv("XDG_RUNTIME_DIR", Dir.c_str(), 1);
	const std::string Target = Dir + "/elsewhere";
	ASSERT_EQ(symlink(Target.c_str(), (Dir + "/Glasshollow3TestLockLinked.lock").c_str()), 0);
	EXPECT_FALSE(plat::AcquireSingleInstanceLock(u"Glasshollow3TestLockLinked"));
	EXPECT_FALSE(std::filesystem::exists(Target));
	unsetenv("XDG_RUNTIME_DIR");
	std::error_code E;
	std::filesystem::remove_all(Dir, E);
}
