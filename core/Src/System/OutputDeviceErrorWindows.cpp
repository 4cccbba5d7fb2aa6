/*
 * Turns a fatal error into a message with a call history and brings the program to an end.
 * Serialize stores the first message in GErrorHist and, in guarded code, throws; appUnwindArgs
 * then appends names to that history, and HandleError shows the result. A fatal signal skips this
 * path: its handler fills the same buffer with a backtrace, writes it out and exits.
 */
#include "core/System/OutputDeviceErrorWindows.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/System/StartUp.h"
#include "core/System/Localization.h"
#include "core/System/ObjectHooks.h"
#include "platform/win32/Win32Layer.h"

#include <atomic>

// Serves as the opening text when names are appended without Serialize having stored a message
// first.
static const TCHAR GErrorHistPreset[] = TEXT("General protection fault!\r\n\r\nHistory: ");
static INT GUnwindCount = 0;
static TCHAR GLastRecordedError[4096];

FOutputDeviceErrorWindows::FCrashBoxHook FOutputDeviceErrorWindows::CrashBoxHook = nullptr;

void appResetErrorHistory()
{
	appStrncpy(GErrorHist, GErrorHistPreset, ERROR_HIST_SIZE);
	GUnwindCount = 0;
}

// Only the first error stores its text. Another one raised while the flag is up goes straight to
// the throw or the exit request, so it cannot replace the original cause.
void FOutputDeviceErrorWindows::Serialize(const TCHAR* Message, EName Event)
{
	if (!GIsCriticalError)
	{
		// Set before the object shutdown, so an error raised in there does not start this block
		// again.
		GIsCriticalError = 1;
		FirstEvent = Event;
		appObjectsShutdownAfterError();
		appStrncpy(GErrorHist, Message, ERROR_HIST_SIZE);
		appStrncat(GErrorHist, TEXT("\r\n\r\n"), ERROR_HIST_SIZE);
		// Measured before the history heading is added, so that HandleError can cut a friendly
		// error back to its message.
		MessageLength = appStrlen(GErrorHist);
		if (GIsGuarded)
		{
			appStrncat(GErrorHist, Localize(TEXT("Errors"), TEXT("History"), TEXT("Core")), ERROR_HIST_SIZE);
			appStrncat(GErrorHist, TEXT(": "), ERROR_HIST_SIZE);
		}
		else
			HandleError();
	}
	if (GIsGuarded)
		throw FCriticalErrorUnwind();
	appRequestExit(1);
}

void FOutputDeviceErrorWindows::HandleError()
{
	// From here on a further error asks for an exit instead of throwing, as there may be no guard
	// left to catch it.
	GIsGuarded = 0;
	GMainLoopRunning = 0;
	GIsCriticalError = 1;
	GLogHook = nullptr;
	try
	{
		appObjectsShutdownAfterError();
		if (FirstEvent == NAME_FriendlyError)
			GErrorHist[MessageLength < ERROR_HIST_SIZE ? MessageLength : ERROR_HIST_SIZE - 1] = 0;
		else
			GErrorHist[ERROR_HIST_SIZE - 1] = 0;
	}
	catch (...) {}
	// A started program that is neither client nor editor gets no box, so it does not wait for a
	// click.
	if (GIsClient || GIsEditor || !GIsStarted)
	{
		const TCHAR* Caption = GConfig ? Localize(TEXT("Errors"), TEXT("Critical"), TEXT("Window")) : TEXT("Critical Error At Startup");
		try
		{
			// The flag is down while the hook runs, so code that checks it behaves normally; both
			// the normal path and the catch raise it again. The platform's box follows if the hook
			// is absent or returns 0.
			GIsCriticalError = 0;
			const UBOOL Shown = CrashBoxHook && CrashBoxHook(Caption, GErrorHist);
			GIsCriticalError = 1;
			if (!Shown)
				plat::MessageBox(Caption, GErrorHist, plat::BoxType::Ok);
		}
		catch (...) { GIsCriticalError = 1; }
	}
}

void appUnwindArgs(const TCHAR* Fmt, const FFormatArg* Args, INT NumArgs)
{
	GIsCriticalError = 1;
	TCHAR Text[4096];
	appFormatArgs(Text, ARRAY_COUNT(Text), Fmt, Args, NumArgs);
	// The separator goes in front of every name but the first after a reset: "Tick" and then
	// "Main" give "Tick <- Main".
	if (GUnwindCount++ > 0)
		appStrncat(GErrorHist, TEXT(" <- "), ERROR_HIST_SIZE);
	appStrncat(GErrorHist, Text, ERROR_HIST_SIZE);
}

void appRecordErrorArgs(const TCHAR* Fmt, const FFormatArg* Args, INT NumArgs)
{
	// Keeps the latest text only and leaves the critical state alone, so recording an error does
	// not stop the program.
	appFormatArgs(GLastRecordedError, ARRAY_COUNT(GLastRecordedError), Fmt, Args, NumArgs);
}

const TCHAR* appGetLastRecordedError() { return GLastRecordedError; }

void appErrorArgs(const TCHAR* Fmt, const FFormatArg* Args, INT NumArgs)
{
	TCHAR Text[4096];
	appFormatArgs(Text, ARRAY_COUNT(Text), Fmt, Args, NumArgs);
	GError->Serialize(Text, NAME_Critical);
	// A device that returned (the null device before start-up) still must not carry on.
	plat::ExitProcess(1);
}

static void OnFatalSignal(int, const char* Description)
{
	// Raised before the log is used, which makes the file log take its crash path and swallow
	// exceptions.
	GIsCriticalError = 1;
	appStrncpy(GErrorHist, plat::FromUtf8(Description).c_str(), ERROR_HIST_SIZE);
	appStrncat(GErrorHist, TEXT("\r\n\r\nHistory: "), ERROR_HIST_SIZE);
	appStrncat(GErrorHist, plat::FromUtf8(plat::BacktraceText().c_str()).c_str(), ERROR_HIST_SIZE);
	try { GLog->Serialize(GErrorHist, NAME_Critical); } catch (...) {}
	// Headless there is no crash box: the history also goes to the terminal.
	plat::WriteStderr(GErrorHist);
	plat::ExitProcess(1);
}

void appInstallFatalSignalHandler()
{
	plat::SetFatalSignalHandler(&OnFatalSignal);
}
