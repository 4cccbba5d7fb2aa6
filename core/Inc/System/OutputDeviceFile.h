// The log device: one 8-bit line per message in the log file, flushed per line.
#pragma once

#include "core/Base/OutputDevice.h"
#include <mutex>

class FArchive;

class FOutputDeviceFile : public FOutputDevice
{
public:
	// With no name, the name comes from the command line (LOG=, ABSLOG=, -i=) on the first line.
	// The file is written through GFileManager; lines before it exists reach only GLogHook.
	explicit FOutputDeviceFile(const TCHAR* InFilename = nullptr);
	~FOutputDeviceFile() override;
	void Serialize(const TCHAR* Text, EName Event) override;
	// Closes the file, logging the closing line; a later line reopens it for appending.
	void Close();
	const TCHAR* GetFilename() const { return Filename; }
	UBOOL IsOpen() const { return File != nullptr; }

	// The log file name for a command line: the program folder followed by LOG=
	// (a file name, never a path), else ABSLOG= whole, else "<App>_<n>.log" with
	// n from -i=. Returns false when LOG= names a path.
	static UBOOL BuildFilename(const TCHAR* CmdLine, const TCHAR* BaseDir, const TCHAR* AppName, TCHAR* Out, INT OutCount);
	// The main log's file for this run: BuildFilename over the command line and the
	// program folder, moved to the local data folder when the program folder cannot be written.
	static UBOOL ResolveFilename(TCHAR* Out, INT OutCount);
	// The folder the main log goes to, ending in its separator (empty for the
	// working folder), where the other logs of the game go too.
	static UBOOL GetLogFolder(TCHAR* Out, INT OutCount);

private:
	void Open();
	void WriteLine(const TCHAR* Text, EName Event);

	std::recursive_mutex Lock;
	FArchive* File = nullptr;
	TCHAR Filename[1024];
	UBOOL Opened = 0;
	UBOOL Failed = 0;
	UBOOL InCrashWrite = 0;
	// The file manager may log while it opens the file: those lines do not open it again.
	UBOOL InOpen = 0;
};
