#include "core/System/UserFeedbackWindows.h"
#include "core/Base/CoreGlobals.h"
#include "core/System/Localization.h"
#include "platform/win32/Win32Layer.h"

// No progress window is ever attached in this program, so only the nesting
// count, GIsSlowTask and the progress figure have an effect.

void FUserFeedbackWindows::Serialize(const TCHAR* Text, EName Event)
{
	if (Event == NAME_UserPrompt && (GIsClient || GIsEditor))
		plat::MessageBox(Localize(TEXT("Errors"), TEXT("Warning"), TEXT("Core")), Text, plat::BoxType::Ok);
}

UBOOL FUserFeedbackWindows::YesNoArgs(const TCHAR* Fmt, const FFormatArg* Args, INT NumArgs)
{
	TCHAR Text[4096];
	appFormatArgs(Text, ARRAY_COUNT(Text), Fmt, Args, NumArgs);
	if (!(GIsClient || GIsEditor)) return 0;
	return plat::MessageBox(Localize(TEXT("Errors"), TEXT("Question"), TEXT("Core")), Text, plat::BoxType::YesNo) == plat::BoxAnswer::Yes;
}

void FUserFeedbackWindows::BeginSlowTask(const TCHAR*, UBOOL)
{
	++SlowTaskCount;
	GIsSlowTask = SlowTaskCount > 0;
}

void FUserFeedbackWindows::EndSlowTask()
{
	// More ends than begins must not leave the count negative.
	if (SlowTaskCount > 0) --SlowTaskCount;
	GIsSlowTask = SlowTaskCount > 0;
}

UBOOL FUserFeedbackWindows::StatusUpdateArgs(INT Numerator, INT Denominator, const TCHAR* Fmt, const FFormatArg* Args, INT NumArgs)
{
	TCHAR Text[4096];
	appFormatArgs(Text, ARRAY_COUNT(Text), Fmt, Args, NumArgs);
	if (GIsSlowTask)
		ProgressPercent = Denominator ? static_cast<INT>(static_cast<SQWORD>(Numerator) * 100 / Denominator) : 0;
	return 1;
}
