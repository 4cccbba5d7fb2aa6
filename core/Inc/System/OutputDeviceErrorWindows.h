// The critical-error device: records the first error in the error history,
// unwinds the guarded call chain, and shows the history once it is handled.
#pragma once

#include "core/Base/OutputDevice.h"

class FOutputDeviceErrorWindows : public FOutputDeviceError
{
public:
	void Serialize(const TCHAR* Message, EName Event) override;
	void HandleError() override;

	// Shows the crash box; replaceable so that the launcher's dialog can take over.
	typedef UBOOL (*FCrashBoxHook)(const TCHAR* Caption, const TCHAR* Text);
	static FCrashBoxHook CrashBoxHook;

	EName GetFirstEvent() const { return FirstEvent; }

private:
	INT MessageLength = 0;
	EName FirstEvent = NAME_None;
};

// Resets the history for a fresh start (the entry and tests use it).
void appResetErrorHistory();
// Fills the history for a fatal signal, writes it to the log and ends the process with exit code 1.
void appInstallFatalSignalHandler();
