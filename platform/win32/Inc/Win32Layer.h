// The Win32 kernel services the core needs (time, memory, processor, folders,
// processes, dialogs, clipboard, signals), over POSIX. Text crosses this layer
// as 16-bit engine text; the layer alone converts to and from UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat
{
	typedef std::u16string Text;

	// UTF-8 <-> UTF-16 for paths, the command line and terminal output.
	std::string ToUtf8(const char16_t* S);
	Text FromUtf8(const char* S);
	// A path for the host: UTF-8 with either separator taken as "/".
	std::string HostPath(const char16_t* Path);
	// The process's arguments as one Windows-style command line, program name
	// first; arguments holding blanks are quoted.
	Text CommandLineFromArgs(int Argc, const char* const* Argv);

	// --- Time -------------------------------------------------------------
	// Nanoseconds of the monotonic clock; the "time-stamp counter" of the core.
	uint64_t Cycles();
	// The multimedia millisecond clock: wraps every 2^32 ms.
	uint32_t Milliseconds();
	// Performance counter and its frequency (counts per second).
	int64_t PerformanceCounter();
	int64_t PerformanceFrequency();
	void SleepMilliseconds(uint32_t Ms);
	void YieldThread();
	struct LocalTime { int Year, Month, DayOfWeek, Day, Hour, Min, Sec, MSec; };
	LocalTime GetLocalTime();
	// Offset of local time from UTC, in seconds east.
	long UtcOffsetSeconds();

	// --- Memory and processor ---------------------------------------------
	size_t PageSize();
	uint64_t PhysicalMemory();
	// Read-write memory from the system, aligned to 64 KB; null when refused.
	void* VirtualAlloc64K(size_t Bytes);
	void VirtualFree64K(void* Ptr, size_t Bytes);
	// The size of a large page: 2 MB.
	size_t LargePageSize();
	// The same, aligned to a large page and asked to be backed by large pages
	// (only a hint: the system may give small ones); any 64 KB-aligned piece
	// of it goes back through VirtualFree64K.
	void* VirtualAllocLargePages(size_t Bytes);
	// Asks the system to back a range of such memory with pages now, in one
	// step rather than a fault per page as it is first written; only a hint.
	void PrefaultMemory(void* Ptr, size_t Bytes);
	struct CpuidResult { uint32_t Eax, Ebx, Ecx, Edx; };
	// False when the processor has no such leaf (or no CPUID at all).
	bool Cpuid(uint32_t Leaf, CpuidResult& Out);

	// --- Machine, user and program ----------------------------------------
	Text ComputerName();
	Text UserName();
	// Full path of the running executable.
	Text ExecutablePath();
	Text SystemErrorText(int Code);
	int LastError();

	enum class ShellFolder { CommonAppData, LocalAppData, Documents };
	// The folder behind a shell special folder (XDG variables on Linux); empty when unknown.
	Text GetShellFolder(ShellFolder Folder);
	// Files and folders themselves: Win32FileSystem.h, the one file API.
	// Seconds since the file was last modified; -1 when it cannot be read.
	long long FileAgeSeconds(const char16_t* Path);
	// Makes a path absolute (against the process's working folder) and removes "." and ".." parts, textually.
	Text AbsolutePath(const char16_t* Path);

	// The profile-string reads of Win32, over an ini file (used for small
	// settings files read before the configuration cache exists).
	Text GetProfileString(const char16_t* Section, const char16_t* Key, const char16_t* Default, const char16_t* File);
	int GetProfileInt(const char16_t* Section, const char16_t* Key, int Default, const char16_t* File);

	// --- Processes and the shell ------------------------------------------
	// Starts Argv[0] with its arguments, no shell, without waiting, in WorkingFolder
	// (this process's folder when null). False when it could not start.
	bool SpawnDetached(const char* const* Argv, const char* WorkingFolder = nullptr);
	// The single-instance lock of the named mutex: an exclusive lock on the file
	// Name + ".lock" in $XDG_RUNTIME_DIR (else the local application data
	// folder), held until the process ends. False when another process holds it
	// (or it cannot be made); true again for a name this process holds already.
	bool AcquireSingleInstanceLock(const char16_t* Name);
	// The folder the instance lock and channel live in: the user's runtime
	// folder, else the local data folder; empty when neither exists.
	Text InstanceFolder();

	// A channel through which a later instance of the program hands its text to
	// the running one: a socket only its own user may reach, whose sender is
	// checked to be that user.
	class InstanceChannel
	{
	public:
		// The most bytes one sender may hand over.
		enum { MaxBytes = 8192 };
		InstanceChannel() = default;
		InstanceChannel(const InstanceChannel&) = delete;
		InstanceChannel& operator=(const InstanceChannel&) = delete;
		~InstanceChannel() { Close(); }
		// Listens under Name, taking the place of a channel no process listens on any more.
		bool Listen(const char16_t* Name);
		// One text a sender handed over, if one is waiting; never blocks for a sender that is not there.
		bool Poll(Text& Out);
		void Close();
		bool IsListening() const { return Fd >= 0; }
		// The text a sender's bytes hand over: only a whole packet (the sender closed
		// it), not empty, within MaxBytes and without a zero byte; false for any other.
		static bool ReadPacket(const char* Data, size_t Size, bool Whole, Text& Out);

	private:
		int Fd = -1;
		std::string Path;
	};
	// Hands Text to the instance listening under Name; false when none listens.
	bool SendToInstance(const char16_t* Name, const char16_t* Text);
	// Opens a web address (http/https) or an existing local file with the desktop's opener.
	bool OpenWithShell(const char16_t* Target);
	// Installs the handler for interrupt, terminate and hang-up.
	void SetConsoleControlHandler(void (*Handler)());
	// Installs the handler for fatal signals (invalid access, bus error, bad arithmetic, bad instruction).
	void SetFatalSignalHandler(void (*Handler)(int Signal, const char* Description));
	// Backtrace text of the calling thread (best effort).
	std::string BacktraceText();
	[[noreturn]] void ExitProcess(int Code);
	// Writes a line of engine text to standard error (UTF-8).
	void WriteStderr(const char16_t* Text);

	// --- Dialogs and clipboard --------------------------------------------
	enum class BoxType { Ok, YesNo, OkCancel, YesNoCancel, AbortRetryIgnore, RetryCancel };
	enum class BoxAnswer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };
	typedef BoxAnswer (*DialogHook)(const char16_t* Caption, const char16_t* Text, BoxType Type);
	// Headless default: writes the text to stderr and takes the default answer
	// (OK, Yes, Abort, Cancel). Tests install a hook that scripts the answer.
	DialogHook SetDialogHook(DialogHook Hook);
	BoxAnswer MessageBox(const char16_t* Caption, const char16_t* Text, BoxType Type);
	// A line on the process's standard error, in UTF-8.
	void WriteStandardError(const char16_t* Line);
	void ClipboardSet(const char16_t* Text);
	Text ClipboardGet();
}
