/*
 * Starts other programs, routes POSIX signals to handlers the program installs, and gives
 * diagnostic output and process exit. Opening a target goes through the same spawn path as any
 * other command. Each signal setter stores its handler in a global before installing the signal
 * function that reads it, so a signal arriving at once finds the handler in place.
 */
#include "platform/win32/Win32Layer.h"
#include "platform/win32/Win32FileSystem.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace plat
{
	bool SpawnDetached(const char* const* Argv, const char* WorkingFolder)
	{
		// Argv must end with a null pointer, as posix_spawnp reads it up to there.
		if (!Argv || !Argv[0] || !*Argv[0]) return false;
		pid_t Pid = 0;
		posix_spawnattr_t Attr;
		posix_spawnattr_init(&Attr);
		// A new process group, so a terminal interrupt for the game does not reach it.
		posix_spawnattr_setflags(&Attr, POSIX_SPAWN_SETPGROUP);
		posix_spawnattr_setpgroup(&Attr, 0);
		posix_spawn_file_actions_t Actions;
		posix_spawn_file_actions_init(&Actions);
		// The folder change happens in the child, so the caller's own working folder stays as it
		// is.
		if (WorkingFolder && *WorkingFolder) posix_spawn_file_actions_addchdir_np(&Actions, WorkingFolder);
		const int Err = posix_spawnp(&Pid, Argv[0], &Actions, &Attr, const_cast<char* const*>(Argv), environ);
		posix_spawn_file_actions_destroy(&Actions);
		posix_spawnattr_destroy(&Attr);
		// posix_spawnp returns its error number directly and does not set errno for it.
		return Err == 0;
	}

	bool OpenWithShell(const char16_t* Target)
	{
		if (!Target || !*Target) return false;
		std::string T = ToUtf8(Target);
		const bool IsWeb = T.rfind("http://", 0) == 0 || T.rfind("https://", 0) == 0;
		if (!IsWeb && !FsFileExists(Target)) return false;
		// A local name starting with a dash would be read as an option of the opener.
		if (!IsWeb && T[0] == '-') T = "./" + T;
		const char* Argv[] = { "xdg-open", T.c_str(), nullptr };
		return SpawnDetached(Argv);
	}

	static std::atomic<void (*)()> GConsoleHandler{ nullptr };
	// Runs in signal context, so the installed handler may only do what is allowed there: no
	// allocation, no locks, no stdio.
	static void OnConsoleSignal(int)
	{
		if (void (*H)() = GConsoleHandler.load()) H();
	}

	void SetConsoleControlHandler(void (*Handler)())
	{
		GConsoleHandler = Handler;
		struct sigaction Act;
		std::memset(&Act, 0, sizeof(Act));
		// A null handler gives the signals back their default action, which ends the process.
		Act.sa_handler = Handler ? OnConsoleSignal : SIG_DFL;
		sigemptyset(&Act.sa_mask);
		sigaction(SIGINT, &Act, nullptr);
		sigaction(SIGTERM, &Act, nullptr);
		sigaction(SIGHUP, &Act, nullptr);
	}

	static void (*GFatalHandler)(int, const char*) = nullptr;
	static void OnFatalSignal(int Signal)
	{
		const char* Desc = "Unknown signal";
		switch (Signal)
		{
		case SIGSEGV: Desc = "Invalid memory access (SIGSEGV)"; break;
		case SIGBUS: Desc = "Bus error (SIGBUS)"; break;
		case SIGFPE: Desc = "Arithmetic fault (SIGFPE)"; break;
		case SIGILL: Desc = "Illegal instruction (SIGILL)"; break;
		}
		// A fault inside the handler itself must end the process, not loop.
		signal(Signal, SIG_DFL);
		if (GFatalHandler) GFatalHandler(Signal, Desc);
		// Returning would run the faulting instruction again, so the process ends here even when
		// the handler returns.
		_exit(1);
	}

	void SetFatalSignalHandler(void (*Handler)(int, const char*))
	{
		GFatalHandler = Handler;
		// A stack overflow leaves no room for a handler on the normal stack, so SA_ONSTACK moves
		// it here. sigaltstack applies to the calling thread only.
		static char AltStack[64 * 1024];
		stack_t Stack;
		Stack.ss_sp = AltStack;
		Stack.ss_size = sizeof(AltStack);
		Stack.ss_flags = 0;
		sigaltstack(&Stack, nullptr);
		struct sigaction Act;
		std::memset(&Act, 0, sizeof(Act));
		Act.sa_handler = Handler ? OnFatalSignal : SIG_DFL;
		Act.sa_flags = SA_ONSTACK;
		sigemptyset(&Act.sa_mask);
		for (int S : { SIGSEGV, SIGBUS, SIGFPE, SIGILL }) sigaction(S, &Act, nullptr);
	}

	std::string BacktraceText()
	{
		void* Frames[64];
		const int N = backtrace(Frames, 64);
		std::string Out;
		// This is one allocation holding all the strings, so a single free releases it. It is null
		// on failure, and then raw addresses are printed.
		char** Symbols = backtrace_symbols(Frames, N);
		for (int i = 0; i < N; ++i)
		{
			if (Symbols) Out += Symbols[i];
			else { char B[32]; std::snprintf(B, sizeof(B), "%p", Frames[i]); Out += B; }
			Out += "\n";
		}
		free(Symbols);
		return Out;
	}

	void WriteStderr(const char16_t* Text)
	{
		const std::string Utf8 = ToUtf8(Text) + "\n";
		(void)!write(2, Utf8.data(), Utf8.size());
	}

	void ExitProcess(int Code)
	{
		// _exit skips the stdio clean-up, exit handlers and static destructors, so buffered output
		// must be flushed first.
		std::fflush(nullptr);
		_exit(Code);
	}
}
