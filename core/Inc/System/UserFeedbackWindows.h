// Talks to the user through message boxes; slow tasks keep their nesting count.
#pragma once

#include "core/Base/OutputDevice.h"

class FUserFeedbackWindows : public FUserFeedback
{
public:
	void Serialize(const TCHAR* Text, EName Event) override;
	UBOOL YesNoArgs(const TCHAR* Fmt, const FFormatArg* Args, INT NumArgs) override;
	void BeginSlowTask(const TCHAR* Task, UBOOL StatusWindow) override;
	void EndSlowTask() override;
	UBOOL StatusUpdateArgs(INT Numerator, INT Denominator, const TCHAR* Fmt, const FFormatArg* Args, INT NumArgs) override;

	INT GetSlowTaskCount() const { return SlowTaskCount; }
	// The progress the last status update set (0..100).
	INT GetProgressPercent() const { return ProgressPercent; }

private:
	INT SlowTaskCount = 0;
	INT ProgressPercent = 0;
};
