// Text sinks: every message of the system leaves through one of these, with
// an event name. The core's four devices are GLog, GError, GWarn and GNull.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/Format.h"
#include "core/Base/UnNames.h"

class FOutputDevice
{
public:
	virtual ~FOutputDevice() {}
	virtual void Serialize(const TCHAR* Text, EName Event) = 0;

	void Log(EName Event, const TCHAR* Text);
	void Log(const TCHAR* Text) { Log(NAME_Log, Text); }

	template <typename... T>
	void Logf(EName Event, const TCHAR* Fmt, const T&... Args)
	{
		GH_FORMAT_ARGS(Args);
		LogfArgs(Event, Fmt, FormatList_, FormatCount_);
	}
	template <typename... T>
	void Logf(const TCHAR* Fmt, const T&... Args)
	{
		GH_FORMAT_ARGS(Args);
		LogfArgs(NAME_Log, Fmt, FormatList_, FormatCount_);
	}
	void LogfArgs(EName Event, const TCHAR* Fmt, const FFormatArg* Args, INT NumArgs);
};

// Critical errors: Serialize records the first one and unwinds or ends the process.
class FOutputDeviceError : public FOutputDevice
{
public:
	virtual void HandleError() = 0;
};

// Talks to the user: prompts, yes/no questions and slow-task progress.
class FUserFeedback : public FOutputDevice
{
public:
	template <typename... T>
	UBOOL YesNof(const TCHAR* Fmt, const T&... Args)
	{
		GH_FORMAT_ARGS(Args);
		return YesNoArgs(Fmt, FormatList_, FormatCount_);
	}
	template <typename... T>
	UBOOL StatusUpdatef(INT Numerator, INT Denominator, const TCHAR* Fmt, const T&... Args)
	{
		GH_FORMAT_ARGS(Args);
		return StatusUpdateArgs(Numerator, Denominator, Fmt, FormatList_, FormatCount_);
	}
	virtual UBOOL YesNoArgs(const TCHAR* Fmt, const FFormatArg* Args, INT NumArgs) = 0;
	virtual void BeginSlowTask(const TCHAR* Task, UBOOL StatusWindow) = 0;
	virtual void EndSlowTask() = 0;
	virtual UBOOL StatusUpdateArgs(INT Numerator, INT Denominator, const TCHAR* Fmt, const FFormatArg* Args, INT NumArgs) = 0;
	virtual void SetContext(void* Context) { (void)Context; }
	virtual void ShowLog() {}
	virtual void HideLog() {}
	virtual void TakeFocus() {}
	virtual void SendProgress(INT A, INT B, const TCHAR* Text) { (void)A; (void)B; (void)Text; }
	// One entry of the editor's check list; devices without a list drop it.
	virtual void AddCheckMessage(INT Kind, class UObject* Object, const TCHAR* Message) { (void)Kind; (void)Object; (void)Message; }
};

// Discards everything; also the stand-in for every device until appInit sets them.
class FOutputDeviceNull : public FOutputDeviceError
{
public:
	void Serialize(const TCHAR*, EName) override {}
	void HandleError() override {}
};

class FUserFeedbackNull : public FUserFeedback
{
public:
	void Serialize(const TCHAR*, EName) override {}
	UBOOL YesNoArgs(const TCHAR*, const FFormatArg*, INT) override { return 0; }
	void BeginSlowTask(const TCHAR*, UBOOL) override {}
	void EndSlowTask() override {}
	UBOOL StatusUpdateArgs(INT, INT, const TCHAR*, const FFormatArg*, INT) override { return 1; }
};

// Thrown by a critical error to unwind the guarded call chain up to the entry's guard.
struct FCriticalErrorUnwind
{
};

// Guarded functions add their name to the error history while a critical error unwinds.
#define guard(func) { static const TCHAR GuardName_[] = TEXT(#func); try {
#define unguard } catch (const FCriticalErrorUnwind&) { appUnwindf(TEXT("%s"), GuardName_); throw; } }

void appUnwindArgs(const TCHAR* Fmt, const FFormatArg* Args, INT NumArgs);
template <typename... T>
inline void appUnwindf(const TCHAR* Fmt, const T&... Args)
{
	GH_FORMAT_ARGS(Args);
	appUnwindArgs(Fmt, FormatList_, FormatCount_);
}

// Keeps a recoverable error's text as the last recorded error; nothing is logged or shown.
void appRecordErrorArgs(const TCHAR* Fmt, const FFormatArg* Args, INT NumArgs);
template <typename... T>
inline void appRecordErrorf(const TCHAR* Fmt, const T&... Args)
{
	GH_FORMAT_ARGS(Args);
	appRecordErrorArgs(Fmt, FormatList_, FormatCount_);
}
const TCHAR* appGetLastRecordedError();

// Raises a critical error through GError with event Critical.
template <typename... T>
[[noreturn]] inline void appErrorf(const TCHAR* Fmt, const T&... Args);
[[noreturn]] void appErrorArgs(const TCHAR* Fmt, const FFormatArg* Args, INT NumArgs);
template <typename... T>
[[noreturn]] inline void appErrorf(const TCHAR* Fmt, const T&... Args)
{
	GH_FORMAT_ARGS(Args);
	appErrorArgs(Fmt, FormatList_, FormatCount_);
}
