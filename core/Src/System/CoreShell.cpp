// Platform services the rest of the system calls by name: processes, the
// shell, message boxes, the clipboard and small text services.
#include "core/System/Folders.h"
#include "core/System/Shell.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/System/Localization.h"
#include "platform/win32/Win32Layer.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

// Returns 0 for a null, overlong or blank-only command, otherwise what the spawn reports. Quotes
// are dropped after grouping: "My App\a.exe" -x, with the quotes as typed, becomes the two
// arguments My App/a.exe and -x.
UBOOL appRunCommand(const TCHAR* CommandLine)
{
	if (!CommandLine) return 0;
	// A command that does not fit is refused rather than run cut short.
	if (appStrlen(CommandLine) > 256) return 0;
	// Split into an argument vector: blanks separate, double quotes group. No shell sees it.
	std::vector<std::string> Args;
	std::u16string Current;
	// HaveArg is kept apart from Current being empty: a quoted empty string still yields an empty
	// argument, while a run of several blanks yields none.
	UBOOL InQuotes = 0, HaveArg = 0;
	for (const TCHAR* P = CommandLine;; ++P)
	{
		// The end of the string is tested even inside quotes, so an unclosed quote runs to the end
		// and its argument is still stored.
		if (!*P || (!InQuotes && (*P == ' ' || *P == '\t')))
		{
			if (HaveArg) Args.push_back(plat::ToUtf8(Current.c_str()));
			Current.clear();
			HaveArg = 0;
			if (!*P) break;
		}
		else if (*P == '"') { InQuotes = !InQuotes; HaveArg = 1; }
		else { Current += *P; HaveArg = 1; }
	}
	if (Args.empty()) return 0;
	// Windows program names: the first argument may use backslashes.
	for (char& C : Args[0]) if (C == '\\') C = '/';
	// Argv borrows the characters held by Args, so Args must not change or go away before the
	// spawn call. The closing null marks the end of the vector.
	std::vector<const char*> Argv;
	for (const std::string& A : Args) Argv.push_back(A.c_str());
	Argv.push_back(nullptr);
	return plat::SpawnDetached(Argv.data());
}

UBOOL appLaunchURLText(const TCHAR* URL, const TCHAR*, TCHAR* Error, INT ErrorCount)
{
	const UBOOL Ok = URL && plat::OpenWithShell(URL);
	// A supplied buffer is written on success too, as an empty string, so no stale message stays
	// in it.
	if (Error && ErrorCount > 0)
		appStrncpy(Error, Ok ? TEXT("") : Localize(TEXT("Errors"), TEXT("UrlFailed"), TEXT("Core")), ErrorCount);
	return Ok;
}

// Code 0 asks for the system's last error, so call this before anything else can overwrite that
// value. The returned pointer belongs to a per-thread buffer: the next call on the same thread
// replaces the text, other threads do not.
const TCHAR* appGetSystemErrorMessage(INT Code)
{
	thread_local TCHAR Buffer[1024];
	const plat::Text Text = plat::SystemErrorText(Code ? Code : plat::LastError());
	appStrncpy(Buffer, Text.c_str(), ARRAY_COUNT(Buffer));
	// The text is cut at its first line break so that it can be placed inside a log line or
	// message.
	for (TCHAR* P = Buffer; *P; ++P)
		if (*P == '\r' || *P == '\n') { *P = 0; break; }
	return Buffer;
}

TCHAR* appStrupr(TCHAR* Text)
{
	for (TCHAR* P = Text; *P; ++P) *P = appToUpper(*P);
	return Text;
}

// Dropped characters still count toward the 256 read but take no room in Out: PC-01_x becomes
// PC01x. OutCount must be at least 1, since the terminator is written in every case.
static void KeepAlnum(const plat::Text& In, TCHAR* Out, INT OutCount)
{
	INT N = 0;
	for (size_t i = 0; i < In.size() && i < 256 && N < OutCount - 1; ++i)
		if (appIsAlnum(In[i])) Out[N++] = In[i];
	Out[N] = 0;
}

const TCHAR* appComputerName()
{
	static TCHAR Name[257];
	static std::once_flag Once;
	// The name is fetched once and kept for the life of the process. Threads that arrive during
	// the first call wait for it, so none sees a half-filled Name.
	std::call_once(Once, [] { KeepAlnum(plat::ComputerName(), Name, ARRAY_COUNT(Name)); });
	return Name;
}

const TCHAR* appUserName()
{
	static TCHAR Name[257];
	static std::once_flag Once;
	std::call_once(Once, [] { KeepAlnum(plat::UserName(), Name, ARRAY_COUNT(Name)); });
	return Name;
}

// Resolves Relative against the base directory; null gives the base directory itself. The length
// is measured on Buffer after the copy, so a path that was cut reports its cut length.
INT appFullPath(const TCHAR* Relative, TCHAR* Buffer, INT Size)
{
	if (!Buffer || Size <= 0) return 0;
	plat::Text Joined = appBaseDir();
	if (!Joined.empty() && Joined.back() != '/' && Joined.back() != '\\') Joined += u"/";
	Joined += Relative ? Relative : TEXT("");
	const plat::Text Full = plat::AbsolutePath(Joined.c_str());
	appStrncpy(Buffer, Full.c_str(), Size);
	return appStrlen(Buffer);
}

UBOOL appClipboardCopy(const TCHAR* Text)
{
	plat::ClipboardSet(Text);
	return 1;
}

// A result of 0 covers both an unusable buffer, which is left untouched, and empty clipboard text.
INT appClipboardPaste(TCHAR* Buffer, INT BufferCount)
{
	if (!Buffer || BufferCount <= 0) return 0;
	appStrncpy(Buffer, plat::ClipboardGet().c_str(), BufferCount);
	return appStrlen(Buffer);
}

// Types other than 1 and 2 show a plain notice and return 1. For the two questions, anything but
// Yes or Ok counts as a refusal.
UBOOL appMsgfArgs(INT Type, const TCHAR* Fmt, const FFormatArg* Args, INT NumArgs)
{
	TCHAR Text[4096];
	appFormatArgs(Text, ARRAY_COUNT(Text), Fmt, Args, NumArgs);
	switch (Type)
	{
	case 1: return plat::MessageBox(TEXT("Message"), Text, plat::BoxType::YesNo) == plat::BoxAnswer::Yes;
	case 2: return plat::MessageBox(TEXT("Message"), Text, plat::BoxType::OkCancel) == plat::BoxAnswer::Ok;
	default: plat::MessageBox(TEXT("Message"), Text, plat::BoxType::Ok); return 1;
	}
}

// Answers are numbered by button from 1, not as true or false: No is 2, so callers must compare
// values rather than test for non-zero. The last button also stands for any answer not listed.
INT appMsgfExArgs(INT Type, const TCHAR* Fmt, const FFormatArg* Args, INT NumArgs)
{
	TCHAR Text[4096];
	appFormatArgs(Text, ARRAY_COUNT(Text), Fmt, Args, NumArgs);
	switch (Type)
	{
	case 1:
	{
		const plat::BoxAnswer A = plat::MessageBox(TEXT("Message"), Text, plat::BoxType::YesNoCancel);
		return A == plat::BoxAnswer::Yes ? 1 : A == plat::BoxAnswer::No ? 2 : 3;
	}
	case 2:
	{
		const plat::BoxAnswer A = plat::MessageBox(TEXT("Message"), Text, plat::BoxType::AbortRetryIgnore);
		return A == plat::BoxAnswer::Abort ? 1 : A == plat::BoxAnswer::Retry ? 2 : 3;
	}
	default: plat::MessageBox(TEXT("Message"), Text, plat::BoxType::Ok); return 1;
	}
}

namespace
{
	// Must be held around every use of UniqueMessages, which hands out a bare reference to the
	// list.
	std::mutex GUniqueLock;
	std::vector<std::pair<std::u16string, std::u16string>>& UniqueMessages()
	{
		// Built on first use, so code running during static initialisation of other files can
		// already add messages.
		static std::vector<std::pair<std::u16string, std::u16string>> List;
		return List;
	}
}

// Two messages are the same when both key and formatted text match without regard to case; one key
// with two different texts gives two entries. Formatting is done before the lock is taken, which
// keeps the locked part to the search and the insertion.
void appAddUniqueMessageArgs(const TCHAR* Key, const TCHAR* Fmt, const FFormatArg* Args, INT NumArgs)
{
	TCHAR Text[4096];
	appFormatArgs(Text, ARRAY_COUNT(Text), Fmt, Args, NumArgs);
	std::lock_guard<std::mutex> Guard(GUniqueLock);
	for (const auto& Entry : UniqueMessages())
		if (appStricmp(Entry.first.c_str(), Key) == 0 && appStricmp(Entry.second.c_str(), Text) == 0)
			return;
	UniqueMessages().emplace_back(Key, Text);
}

INT appUniqueMessageCount()
{
	std::lock_guard<std::mutex> Guard(GUniqueLock);
	return static_cast<INT>(UniqueMessages().size());
}

// Counts whole days, rounded down: 172799 seconds give 1. A negative age gives 0, the same as a
// file less than a day old.
INT appFileAgeDays(const TCHAR* Filename)
{
	const long long Seconds = plat::FileAgeSeconds(Filename);
	return Seconds < 0 ? 0 : static_cast<INT>(Seconds / 86400);
}

// Copies what follows the last separator of either kind; a path ending in one gives an empty name
// and returns 1.
UBOOL appGetFileNamePart(const TCHAR* Path, TCHAR* Buffer, INT Size)
{
	if (!Path || !Buffer || Size <= 0) return 0;
	const TCHAR* Start = Path;
	for (const TCHAR* P = Path; *P; ++P)
		if (*P == '/' || *P == '\\') Start = P + 1;
	const INT Len = appStrlen(Start);
	// Len leaves out the terminator, so equality is already too long: demos has 5 characters and
	// needs a Size of 6. The shortened name is still delivered, with 0 telling the caller it was
	// cut.
	if (Len >= Size)
	{
		appStrncpy(Buffer, Start, Size);
		return 0;
	}
	appStrcpy(Buffer, Start);
	return 1;
}
