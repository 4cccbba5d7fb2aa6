/*
 * Formats messages and plain texts into stamped lines and writes them to a file, to standard
 * output or to both. The three logging calls first compare the level with Threshold, and the two
 * that take messages also apply the type filter. Service bodies pass through AppendServiceDump,
 * which masks secret texts before they are printed. Write is the common end of the path: it
 * rotates the files when due, writes and flushes the line, and reopens the file after a failed
 * write.
 */
#include "online/clMessageLog.h"

#include "ServiceBody.h"
#include "online/KVClock.h"
#include "online/KVMessageTypes.h"
#include "online/clDataList.h"
#include "online/clKVMessage.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// The fixed length also keeps the length of the secret out of the log.
constexpr char Redacted[] = "********";

// Which items of a body carry a secret: the password of LOGIN, every text
// after the empty first one of MODIFYUSER (the new password comes first), and
// the texts after the user name of NEWUSERREQUEST.
bool IsSecretItem(uint8_t Type, uint32_t Index)
{
	switch (Type)
	{
	case KV_LOGIN: return Index == 1;
	case KV_MODIFYUSER: return Index >= 1;
	case KV_NEWUSERREQUEST: return Index >= 2;
	default: return false;
	}
}

// AppendServiceDump asks this before it looks at single items, so a type added to IsSecretItem
// must be added here too or its secrets are printed.
bool HasSecrets(uint8_t Type) { return Type == KV_LOGIN || Type == KV_MODIFYUSER || Type == KV_NEWUSERREQUEST; }

const char* OrFallback(const char* Name, const char* Fallback)
{
	return Name && *Name ? Name : TextOr(Fallback);
}
} // namespace

clMessageLog::clMessageLog() : NextRotation(KVNow() + KVLOG_ROTATION_SECONDS) {}

// The sign of Level selects the output and its size the threshold. Level 3 logs from 3 upward to
// the file only, -3 does the same and echoes to standard output, and 0 echoes with threshold 0.
clMessageLog::clMessageLog(const char* InPath, int32_t Level, int32_t InOpenMode)
	: NextRotation(KVNow() + KVLOG_ROTATION_SECONDS), OpenMode(InOpenMode)
{
	KVCopyTextCut(Path, sizeof(Path), InPath);
	if (Level > 0)
	{
		Threshold = Level;
		Echo = false;
	}
	else
	{
		// Negating the lowest level would overflow; it stays the lowest.
		Threshold = Level == INT32_MIN ? INT32_MAX : -Level;
		Echo = true;
	}
	if (Path[0])
		Open();
}

// Reads comma-separated numbers up to the end of the first line: "12,7" followed by a line break
// and "9" gives 12 and 7. An empty text leaves the filter empty, which lets all types through.
clMessageLog::clMessageLog(const char* InPath, int32_t Level, int32_t InOpenMode, const char* FilterText)
	: clMessageLog(InPath, Level, InOpenMode)
{
	const char* Cursor = TextOr(FilterText);
	while (*Cursor && *Cursor != '\n' && *Cursor != '\r')
	{
		const char* End = Cursor;
		while (*End && *End != ',' && *End != '\n' && *End != '\r')
			++End;
		char Token[16] = {};
		const size_t Length = static_cast<size_t>(End - Cursor) < sizeof(Token) - 1 ? End - Cursor : sizeof(Token) - 1;
		std::memcpy(Token, Cursor, Length);
		Filter.push_back(static_cast<uint32_t>(KVParseDecimal(Token)));
		// Without a comma the cursor rests on the terminator or line break, and that ends the
		// outer loop.
		Cursor = *End == ',' ? End + 1 : End;
	}
}

clMessageLog::~clMessageLog()
{
	if (File)
		std::fclose(File);
}

// OpenMode 1 empties an existing file and other values append. If opening fails, File stays null
// and Write skips the file until a later Open succeeds.
void clMessageLog::Open()
{
	if (File)
		std::fclose(File);
	File = nullptr;
	// The lines may show who talked to whom: only the user reads them.
	const int Flags = O_WRONLY | O_CREAT | (OpenMode == 1 ? O_TRUNC : O_APPEND);
	const int Handle = ::open(Path, Flags, 0600);
	if (Handle < 0)
		return;
	File = ::fdopen(Handle, OpenMode == 1 ? "w" : "a");
	// fdopen takes over the handle only when it succeeds, so a failure has to close it here.
	if (!File)
		::close(Handle);
}

void clMessageLog::RotateIfDue()
{
	const uint32_t Now = KVNow();
	// The signed difference survives a wrap of the 32-bit clock: with NextRotation at 0xFFFFFFFE
	// and Now at 5 it is 7, so rotation is due.
	if (static_cast<int32_t>(Now - NextRotation) <= 0)
		return;
	if (Path[0])
	{
		if (File)
			std::fclose(File);
		File = nullptr;
		char From[KVLOG_PATH_SIZE + 8];
		char To[KVLOG_PATH_SIZE + 8];
		std::snprintf(To, sizeof(To), "%s.%i", Path, static_cast<int>(KVLOG_KEPT_FILES));
		std::remove(To);
		// Runs from the highest number down so that no rename lands on a file still to be moved.
		// With three kept files, .3 is removed, .2 becomes .3, .1 becomes .2 and the current file
		// becomes .1.
		for (int I = KVLOG_KEPT_FILES - 1; I >= 1; --I)
		{
			std::snprintf(From, sizeof(From), "%s.%i", Path, I);
			std::snprintf(To, sizeof(To), "%s.%i", Path, I + 1);
			std::rename(From, To);
		}
		std::snprintf(To, sizeof(To), "%s.%i", Path, 1);
		std::rename(Path, To);
		const int32_t Mode = OpenMode;
		// Opened for appending whatever the configured mode, so a log whose rename failed is not
		// emptied.
		OpenMode = 0;
		Open();
		OpenMode = Mode;
	}
	// Counted from now, not from the missed deadline, so a long silence causes one rotation and
	// not several in a row.
	NextRotation = Now + KVLOG_ROTATION_SECONDS;
}

void clMessageLog::Write(const ExtAlloc::string& Line)
{
	RotateIfDue();
	if (File)
	{
		const int Written = std::fprintf(File, "%s", Line.c_str());
		std::fflush(File);
		if (Written <= 0)
		{
			const int32_t Mode = OpenMode;
			OpenMode = 0;
			Open();
			OpenMode = Mode;
		}
	}
	if (Echo)
		std::printf("%s", Line.c_str());
}

void clMessageLog::AppendStamp(ExtAlloc::string& Out)
{
	const std::time_t Now = static_cast<std::time_t>(KVNow());
	std::tm Utc{};
	::gmtime_r(&Now, &Utc);
	// tm_mon counts from 0 and tm_year from 1900, so 0 prints as 01 and 100 as 2000.
	KVAppendFormat(Out, "[%.2d/%.2d/%.2d, %.2d:%.2d:%.2d]", Utc.tm_mday, Utc.tm_mon + 1, Utc.tm_year + 1900,
	               Utc.tm_hour, Utc.tm_min, Utc.tm_sec);
}

// For KV_LOBBY_MSG both the type and the subtype must be in the list. The subtype is item 0 of the
// body or, failing that, item 0 of the list in item 1; a message with neither is held back.
bool clMessageLog::Passes(uint8_t Type, const clDataList* Body) const
{
	if (Filter.empty())
		return true;
	auto Listed = [this](uint32_t Value) {
		for (uint32_t Entry : Filter)
			if (Entry == Value)
				return true;
		return false;
	};
	if (!Listed(Type))
		return false;
	if (Type != KV_LOBBY_MSG)
		return true;
	uint16_t SubType = 0;
	const clDataList* Inner = nullptr;
	if (!Body)
		return false;
	if (!Body->GetShort(SubType, 0) && !(Body->GetList(Inner, 1) && Inner->GetShort(SubType, 0)))
		return false;
	return Listed(SubType);
}

void clMessageLog::AppendServiceDump(ExtAlloc::string& Out, uint8_t Type, const clDataList* Body)
{
	clDataList Shown;
	// Masking works on a copy, because the caller's body is const and still in use.
	if (Body)
		Shown = *Body;
	if (HasSecrets(Type))
		for (uint32_t I = 0; I < Shown.GetCount(); ++I)
		{
			clDataStr* Text = nullptr;
			if (IsSecretItem(Type, I) && Shown.GetStringItem(Text, I))
			{
				// Wiped first because assign overwrites only the start of the buffer and would
				// leave the tail of a longer secret in memory.
				KVWipeBytes(Text->data(), Text->size());
				Text->assign(Redacted);
			}
		}
	const clKVMessage Message(nullptr, Type, 0, 0, 0, &Shown);
	Message.Dump(Out);
}

bool clMessageLog::KVMessageLog(int32_t Level, const char* Name, const char* FallbackName, const char* Tag,
                                uint8_t Type, uint8_t Module, const clDataList* Body)
{
	// The result tells only whether the level was high enough: a message stopped by the filter
	// below still returns true.
	if (Level < Threshold)
		return false;
	if (!Passes(Type, Body))
		return true;
	ExtAlloc::string Line;
	AppendStamp(Line);
	Line += " [";
	Line += TextOr(Tag);
	Line += "] [";
	if (const char* ModuleName = KVModuleName(Module))
		Line += ModuleName;
	Line += "] [";
	Line += OrFallback(Name, FallbackName);
	Line += "] ";
	AppendServiceDump(Line, Type, Body);
	Write(Line);
	return true;
}

bool clMessageLog::LogMessage(int32_t Level, const char* Name, const char* FallbackName, const char* Tag,
                              const clMessage& Message)
{
	if (Level < Threshold)
		return false;
	// Only service messages have a body that can be filtered by subtype and masked; others print
	// themselves.
	const clKVMessage* Service = dynamic_cast<const clKVMessage*>(&Message);
	if (!Passes(Message.GetType(), Service ? Service->GetBody() : nullptr))
		return true;
	ExtAlloc::string Line;
	AppendStamp(Line);
	Line += " [";
	Line += TextOr(Tag);
	Line += "] [";
	Line += OrFallback(Name, FallbackName);
	Line += "] ";
	if (Service)
		AppendServiceDump(Line, Service->GetType(), Service->GetBody());
	else
		Message.Dump(Line);
	Write(Line);
	return true;
}

// Plain text has no message type, so the filter does not apply. The line end is added here because
// Write adds none.
bool clMessageLog::LogText(int32_t Level, const char* Name, const char* FallbackName, const char* Tag,
                           const char* Text)
{
	if (Level < Threshold)
		return false;
	ExtAlloc::string Line;
	AppendStamp(Line);
	Line += " [";
	Line += TextOr(Tag);
	Line += "] [";
	Line += OrFallback(Name, FallbackName);
	Line += "] [";
	Line += TextOr(Text);
	Line += "]\n";
	Write(Line);
	return true;
}
