// The single-instance lock: held by the first process, refused to a second
// one while the first lives, free again once it has ended.
#include "platform/win32/Win32Layer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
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

// The hand-over channel: a later instance's text reaches the listening one
// whole; a second listener, an oversized text and a channel nobody listens
// on are refused; a channel left behind by an instance that ended is taken over.
TEST(InstanceChannel, ATextHandedOverArrivesWholeAndOnlyOnce)
{
	char Pattern[] = "/tmp/gh3chanXXXXXX";
	const std::string Dir = mkdtemp(Pattern);
	setenv("XDG_RUNTIME_DIR", Dir.c_str(), 1);
	const char16_t* Name = u"Glasshollow3TestChannel";
	EXPECT_FALSE(plat::SendToInstance(Name, u"nobody listens"));

	plat::InstanceChannel Channel;
	ASSERT_TRUE(Channel.Listen(Name));
	struct stat Info{};
	ASSERT_EQ(stat((Dir + "/Glasshollow3TestChannel.sock").c_str(), &Info), 0);
	EXPECT_EQ(Info.st_mode & 0777, 0600u) << "only its user may reach it";
	plat::InstanceChannel Second;
	EXPECT_FALSE(Second.Listen(Name)) << "one listener at a time";

	plat::Text Got;
	EXPECT_FALSE(Channel.Poll(Got)) << "nothing waiting";
	ASSERT_TRUE(plat::SendToInstance(Name, u"Courtyard.gh3 -log \u00e9"));
	ASSERT_TRUE(Channel.Poll(Got));
	EXPECT_EQ(Got, plat::Text(u"Courtyard.gh3 -log \u00e9"));
	EXPECT_FALSE(Channel.Poll(Got));

	const plat::Text TooLong(plat::InstanceChannel::MaxBytes + 1, u'x');
	ASSERT_TRUE(plat::SendToInstance(Name, TooLong.c_str()));
	ASSERT_TRUE(plat::SendToInstance(Name, u"after"));
	ASSERT_TRUE(Channel.Poll(Got));
	EXPECT_EQ(Got, plat::Text(u"after")) << "the oversized text is dropped, the next one arrives";

	// A channel whose listener is gone leaves its socket behind; the next instance takes it over.
	{
		const pid_t Pid = fork();
		if (Pid == 0)
		{
			plat::InstanceChannel Child;
			_exit(Child.Listen(u"Glasshollow3TestLeftBehind") ? 0 : 1);
		}
		int Status = 0;
		waitpid(Pid, &Status, 0);
		ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
	}
	plat::InstanceChannel Taker;
	EXPECT_TRUE(Taker.Listen(u"Glasshollow3TestLeftBehind"));
	Channel.Close();
	Taker.Close();
	std::filesystem::remove_all(Dir);
}

// What a sender's bytes hand over: a zero byte inside would have cut the text
// short, so such a packet is refused like one cut short or too long.
TEST(InstanceChannel, OnlyAWholePacketWithinTheLimitAndWithoutAZeroByteIsHandedOn)
{
	const std::string Longest(plat::InstanceChannel::MaxBytes, 'x');
	const struct
	{
		const char* What;
		std::string Bytes;
		bool Whole;
		bool Taken;
		plat::Text Text;
	} Cases[] = {
		{"a map", "Courtyard.gh3 -log", true, true, u"Courtyard.gh3 -log"},
		{"cut short", "Courtyard.gh3", false, false, u""},
		{"the empty knock", "", true, false, u""},
		{"at the limit", Longest, true, true, plat::Text(Longest.size(), u'x')},
		{"past the limit", Longest + "x", true, false, u""},
		{"a zero byte inside", std::string("Yard\0 -exec=x", 13), true, false, u""},
		{"bytes that are no UTF-8", "\xff" "Yard", true, true, u"\uFFFDYard"},
	};
	for (const auto& C : Cases)
	{
		plat::Text Got = u"untouched";
		EXPECT_EQ(plat::InstanceChannel::ReadPacket(C.Bytes.data(), C.Bytes.size(), C.Whole, Got), C.Taken) << C.What;
		EXPECT_EQ(Got, C.Taken ? C.Text : plat::Text(u"untouched")) << C.What;
	}
}
