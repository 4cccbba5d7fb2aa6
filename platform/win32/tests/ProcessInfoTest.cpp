// Process identity and liveness, as the crash marker relies on them.
#include "platform/win32/Win32Layer.h"
#include "platform/win32/Win32ProcessInfo.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

TEST(ProcessInfo, TellsALiveProcessFromAnEndedOne)
{
	const long Self = plat::CurrentProcessId();
	EXPECT_GT(Self, 0);
	EXPECT_TRUE(plat::ProcessIsRunning(Self));
	EXPECT_EQ(plat::ProcessExecutable(Self), plat::ExecutablePath());

	const pid_t Child = fork();
	ASSERT_GE(Child, 0);
	// _exit skips the exit handlers and buffered output copied from the parent.
	if (Child == 0) _exit(0);
	int Status = 0;
	ASSERT_EQ(waitpid(Child, &Status, 0), Child);
	EXPECT_FALSE(plat::ProcessIsRunning(Child)) << "a reaped process is gone";

	// System calls can read zero and negative numbers as process groups. The last value exceeds a
	// 32-bit process number; cut to 32 bits it would turn into -1.
	const long Bad[] = {0, -1, -12345, 0x7FFFFFFFFFFFL};
	for (long Pid : Bad) EXPECT_FALSE(plat::ProcessIsRunning(Pid)) << Pid;
	EXPECT_TRUE(plat::ProcessExecutable(-1).empty());
}
