#include "launch/RunningMarker.h"

#include "core/Base/CharFunctions.h"
#include "core/System/Folders.h"
#include "core/Base/Format.h"
#include "core/System/FileManagerLinux.h"
#include "core/System/TextFiles.h"
#include "platform/win32/Win32Layer.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32ProcessInfo.h"

#include <string>

namespace
{
	const TCHAR* const MARKER_NAME = TEXT("Running.ini");
	const TCHAR* const SYSTEM_INI_NAME = TEXT("Glasshollow3.ini");

	UBOOL JoinPath(TCHAR* Path, INT Count, UBOOL (*Folder)(TCHAR*, INT), const TCHAR* Name)
	{
		TCHAR Base[1024];
		if (!Path || Count <= 0 || !Folder(Base, ARRAY_COUNT(Base))) return 0;
		const INT Needed = appStrlen(Base) + 1 + appStrlen(Name);
		if (Needed >= Count) return 0;
		appSnprintf(Path, Count, TEXT("%s/%s"), Base, Name);
		return 1;
	}

	// The marker's recorded process, 0 when it has none (an older or damaged marker).
	long RecordedProcess(const TCHAR* Marker, plat::Text& Executable)
	{
		const long Pid = plat::GetProfileInt(u"Running", u"ProcessId", 0, Marker);
		Executable = plat::GetProfileString(u"Running", u"Executable", u"", Marker);
		return Pid > 0 ? Pid : 0;
	}

	// A live process under the recorded id that runs the recorded program: ids are
	// reused, so a live id alone running something else is not our instance.
	bool IsOurInstanceRunning(long Pid, const plat::Text& Executable)
	{
		if (!Pid || Pid == plat::CurrentProcessId() || !plat::ProcessIsRunning(Pid)) return false;
		if (Executable.empty()) return true;
		const plat::Text Actual = plat::ProcessExecutable(Pid);
		return Actual.empty() || Actual == Executable;
	}
}

UBOOL appGetRunningMarkerPath(TCHAR* Path, INT Count) { return JoinPath(Path, Count, appGetLocalDataFolder, MARKER_NAME); }
UBOOL appGetCrashResetIniPath(TCHAR* Path, INT Count) { return JoinPath(Path, Count, appGetCommonDataFolder, SYSTEM_INI_NAME); }

ERunningMarkerResult CheckRunningMarker(FFileManager& FileManager)
{
	FileManager.Init(1);
	FileManager.SetDefaultDirectory(appBaseDir());
	TCHAR Marker[1100];
	if (!appGetRunningMarkerPath(Marker, ARRAY_COUNT(Marker)) || !FileManager.FileExists(Marker))
		return MARKER_None;
	plat::Text Executable;
	const long Pid = RecordedProcess(Marker, Executable);
	if (IsOurInstanceRunning(Pid, Executable))
		return MARKER_OtherInstance;
	// The previous run did not end normally: its settings may be what crashed it.
	TCHAR Ini[1100];
	if (appGetCrashResetIniPath(Ini, ARRAY_COUNT(Ini)) && FileManager.FileExists(Ini))
		FileManager.Delete(Ini);
	return MARKER_StaleReset;
}

UBOOL WriteRunningMarker()
{
	TCHAR Marker[1100];
	if (!appGetRunningMarkerPath(Marker, ARRAY_COUNT(Marker))) return 0;
	// UTF-16 with its byte-order mark, so that any program path reads back exactly.
	const std::string Pid = std::to_string(plat::CurrentProcessId());
	const plat::Text Lines = u"[Running]\r\nProcessId=" + plat::Text(Pid.begin(), Pid.end())
		+ u"\r\nExecutable=" + plat::ExecutablePath() + u"\r\n";
	TArray<BYTE> Text;
	Text.AddItem(0xFF);
	Text.AddItem(0xFE);
	for (char16_t C : Lines)
	{
		Text.AddItem(static_cast<BYTE>(C & 0xFF));
		Text.AddItem(static_cast<BYTE>(C >> 8));
	}
	// The file manager's atomic writer, whichever manager the game has set up yet.
	FFileManagerWindows Files;
	return appSaveArrayToFile(Text, Marker, &Files);
}

UBOOL RemoveRunningMarker()
{
	TCHAR Marker[1100];
	if (!appGetRunningMarkerPath(Marker, ARRAY_COUNT(Marker)) || !plat::FsFileExists(Marker)) return 0;
	plat::Text Executable;
	// Another instance's marker stays: it still runs.
	if (RecordedProcess(Marker, Executable) != plat::CurrentProcessId()) return 0;
	return plat::FsDeleteFile(Marker);
}
