// A text log of service messages and texts, one line each, in a file that is
// rotated every 12 hours (path.1 to path.5 keep the older ones) and optionally
// echoed to standard output. A level threshold and a set of message types
// decide what is written. The caller serialises its calls.
#pragma once

#include "online/ExtAlloc.h"

#include <cstdint>
#include <cstdio>

class clDataList;
class clMessage;

enum : uint32_t
{
	KVLOG_PATH_SIZE = 256,
	KVLOG_ROTATION_SECONDS = 43200,
	KVLOG_KEPT_FILES = 5,
};

class clMessageLog : public virtual ExtAlloc::OverrideAllocOperators
{
public:
	clMessageLog();
	// Open mode 0 appends, 1 starts the file empty. A level above 0 is the
	// threshold with echo off; 0 or below is the threshold's absolute value with echo on.
	clMessageLog(const char* Path, int32_t Level, int32_t OpenMode);
	// The filter text lists message types in decimal, separated by ",".
	clMessageLog(const char* Path, int32_t Level, int32_t OpenMode, const char* FilterText);
	~clMessageLog();
	clMessageLog(const clMessageLog&) = delete;
	clMessageLog& operator=(const clMessageLog&) = delete;

	// False only when the level is below the threshold; a message the filter
	// skips still counts as handled.
	bool KVMessageLog(int32_t Level, const char* Name, const char* FallbackName, const char* Tag, uint8_t Type,
	                  uint8_t Module, const clDataList* Body);
	bool LogMessage(int32_t Level, const char* Name, const char* FallbackName, const char* Tag,
	                const clMessage& Message);
	bool LogText(int32_t Level, const char* Name, const char* FallbackName, const char* Tag, const char* Text);

	bool HasFile() const { return File != nullptr; }
	bool Echoes() const { return Echo; }
	int32_t GetThreshold() const { return Threshold; }
	bool Passes(uint8_t Type, const clDataList* Body) const;

private:
	void Open();
	void RotateIfDue();
	void Write(const ExtAlloc::string& Line);
	static void AppendStamp(ExtAlloc::string& Out);
	// The dump of a service message, with the secrets of the account
	// requests replaced, so that no password ever reaches the file.
	static void AppendServiceDump(ExtAlloc::string& Out, uint8_t Type, const clDataList* Body);

	char Path[KVLOG_PATH_SIZE] = {};
	uint32_t NextRotation = 0;
	ExtAlloc::vector<uint32_t> Filter;
	int32_t Threshold = 0;
	int32_t OpenMode = 0;
	FILE* File = nullptr;
	bool Echo = true;
};
