/*
 * Reads and rewrites the options file AURO.INI and tracks the supervisor switch and the debug
 * module it looks for. SND_fn_vSetSoftDirectory must run before SND_fn_vInitOptions, which builds
 * the file's path from that directory. No text is cached: each read or change loads the file
 * again, works on a list of lines through FindKey, and a change writes the whole list back.
 */
#include "sound/SndOptions.h"

#include "SndOptionsText.h"
#include "SndPaths.h"

#include "core/System/FileManager.h"
#include "sound/SndCore.h"
#include "sound/SndFile.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

namespace
{
char GSoftDirectory[256] = {};
char GOptionsPath[256] = {};
int32_t GSupervisor = 0;
// The debug module is only looked for, never run: the engine makes no call into
// it, so its handle is the path of the file found.
char GDebugModule[256] = {};
bool GDebugLoaded = false;

const char* const SND_C_OPTION_NONE = "None";

// The size is deduced from the array, so the bound always matches the buffer; longer text is cut
// at N - 1 characters and terminated.
template <size_t N> void CopyTruncated(char (&Out)[N], const std::string& Text)
{
	const size_t Count = Text.size() < N - 1 ? Text.size() : N - 1;
	std::memcpy(Out, Text.data(), Count);
	Out[Count] = 0;
}

std::string Trim(const std::string& S)
{
	size_t B = 0, E = S.size();
	while (B < E && (S[B] == ' ' || S[B] == '\t'))
		++B;
	while (E > B && (S[E - 1] == ' ' || S[E - 1] == '\t' || S[E - 1] == '\r'))
		--E;
	return S.substr(B, E - B);
}

std::vector<std::string> ReadLines(const char* Path)
{
	FILE* F = std::fopen(SND_fn_szHostPathSnd(Path).c_str(), "rb");
	// A file that cannot be opened reads as empty, so lookups find no key and a change starts from
	// an empty list.
	if (!F)
		return {};
	std::string Text;
	char Chunk[4096];
	size_t N;
	while ((N = std::fread(Chunk, 1, sizeof Chunk, F)) > 0)
		Text.append(Chunk, N);
	std::fclose(F);
	return SndSplitOptionLines(Text);
}

bool IsSection(const std::string& Line, const char* Section)
{
	const std::string T = Trim(Line);
	// Case and inner blanks are ignored: "[ Options ]" matches "options".
	return T.size() >= 2 && T.front() == '[' && T.back() == ']' && strcasecmp(Trim(T.substr(1, T.size() - 2)).c_str(), Section) == 0;
}

bool IsAnySection(const std::string& Line)
{
	const std::string T = Trim(Line);
	// An opening bracket is enough, so a header without its closing one still ends the section
	// before it.
	return !T.empty() && T.front() == '[';
}

// The index of Key's line in Section, or -1; Insert is where a new key would go.
int FindKey(const std::vector<std::string>& Lines, const char* Section, const char* Key, int& Insert)
{
	// Looking for B in "[Options]", "A=1", "", "[Other]": Insert becomes 1 after the header and 2
	// after A=1, the blank line leaves it, and the next header ends the search with -1. The new
	// key then lands before the blank line.
	Insert = -1;
	bool In = false;
	for (size_t i = 0; i < Lines.size(); ++i)
	{
		if (IsAnySection(Lines[i]))
		{
			// The search ends with the first section of that name; a later one with the same name
			// is not looked at.
			if (In)
				return -1;
			In = IsSection(Lines[i], Section);
			if (In)
				Insert = static_cast<int>(i) + 1;
			continue;
		}
		if (!In)
			continue;
		if (!Trim(Lines[i]).empty())
			Insert = static_cast<int>(i) + 1;
		const size_t Eq = Lines[i].find('=');
		if (Eq != std::string::npos && strcasecmp(Trim(Lines[i].substr(0, Eq)).c_str(), Key) == 0)
			return static_cast<int>(i);
	}
	return -1;
}

// Through the file manager's one atomic writer: a new file beside the options
// file, never opened through a link, takes its place whole once it and the
// folder are on the disk. A read-only options file stays as it is.
bool WriteLines(const char* Path, const std::vector<std::string>& Lines)
{
	if (!GFileManager)
		return false;
	std::string Text;
	for (const std::string& L : Lines)
		Text += L + "\r\n";
	// The size is handed over as an INT below, so a longer text would not fit the type.
	if (Text.size() > static_cast<size_t>(MAXINT))
		return false;
	std::unique_ptr<FArchive> Writer(GFileManager->CreateFileWriter(SND_fn_szWidePathSnd(Path).c_str(), FILEWRITE_Atomic, GNull));
	if (!Writer)
		return false;
	Writer->Serialize(Text.data(), static_cast<INT>(Text.size()));
	// Close comes first so that an error raised while finishing the file is still seen by IsError.
	return Writer->Close() && !Writer->IsError();
}
} // namespace

// Blank lines are kept, so a rewrite preserves the layout. A last line without a newline counts
// too: "A\r\nB" gives "A" and "B".
std::vector<std::string> SndSplitOptionLines(const std::string& Text)
{
	std::vector<std::string> Lines;
	std::string Line;
	for (char C : Text)
	{
		if (C == '\n')
		{
			if (!Line.empty() && Line.back() == '\r')
				Line.pop_back();
			Lines.push_back(Line);
			Line.clear();
		}
		else
			Line.push_back(C);
	}
	if (!Line.empty())
		Lines.push_back(Line);
	return Lines;
}

bool SndFindOptionValue(const std::vector<std::string>& Lines, const char* Section, const char* Key, std::string& Out)
{
	int Insert = 0;
	const int Line = FindKey(Lines, Section, Key, Insert);
	if (Line < 0)
		return false;
	// FindKey returns only lines that hold '=', so the find succeeds. The cut is at the first one:
	// "A=b=c" yields "b=c".
	Out = Trim(Lines[Line].substr(Lines[Line].find('=') + 1));
	return true;
}

void SndSetOptionLine(std::vector<std::string>& Lines, const char* Section, const char* Key, const char* Value)
{
	int Insert = -1;
	const int Line = FindKey(Lines, Section, Key, Insert);
	const std::string Entry = std::string(Key) + "=" + Value;
	// The whole line is replaced, so the key takes the caller's spelling and any text after the
	// old value goes.
	if (Line >= 0)
		Lines[Line] = Entry;
	else if (Insert >= 0)
		Lines.insert(Lines.begin() + Insert, Entry);
	else
	{
		Lines.push_back(std::string("[") + Section + "]");
		Lines.push_back(Entry);
	}
}

void SND_fn_vSetSoftDirectory(const char* Directory)
{
	std::snprintf(GSoftDirectory, sizeof GSoftDirectory, "%s", Directory ? Directory : "");
}

const char* SND_fn_szGetSoftDirectory() { return GSoftDirectory; }
const char* SND_fn_szGetOptionsPath() { return GOptionsPath; }

bool SND_fn_bGetOptions(const char* Section, const char* Key, char* Out, uint32_t Size)
{
	if (!Out || Size == 0)
		return false;
	// SndFindOptionValue leaves Value alone on a miss, so "None" survives as the answer. A key
	// stored as "None" therefore reads the same as a missing one: Out is filled and the result is
	// false.
	std::string Value = SND_C_OPTION_NONE;
	if (GOptionsPath[0] && Section && Key)
	{
		SndFindOptionValue(ReadLines(GOptionsPath), Section, Key, Value);
	}
	std::snprintf(Out, Size, "%s", Value.c_str());
	return strcasecmp(Out, SND_C_OPTION_NONE) != 0;
}

void SND_fn_vSetOptions(const char* Section, const char* Key, const char* Value)
{
	bool Ok = GOptionsPath[0] && Section && Key && Value;
	if (Ok)
	{
		// The file is read afresh just before the change, so the other lines are written back as
		// they now stand.
		std::vector<std::string> Lines = ReadLines(GOptionsPath);
		SndSetOptionLine(Lines, Section, Key, Value);
		Ok = WriteLines(GOptionsPath, Lines);
	}
	if (!Ok)
		SND_fn_vDisplayError(SND_ERR_WARNING, "Cannot change options in AURO.INI (check if file has write access).");
}

int32_t SND_fn_lGetOptionsIntWithDefault(const char* Section, const char* Key, int32_t Default)
{
	char Text[256] = {};
	// Text is read up to its first non-digit: "12abc" gives 12, and text without a number gives 0.
	if (SND_fn_bGetOptions(Section, Key, Text, sizeof Text))
		return static_cast<int32_t>(std::strtol(Text, nullptr, 10));
	char Written[256] = {};
	std::snprintf(Written, sizeof Written, "%d", Default);
	// A missing key is written back with its default, so after a successful write the next call
	// finds it in the file.
	SND_fn_vSetOptions(Section, Key, Written);
	return Default;
}

void SND_fn_vInitOptions()
{
	CopyTruncated(GOptionsPath, std::string(GSoftDirectory) + "\\AURO.INI");
	char Value[256] = {};
	SND_fn_bGetOptions("Options", "SUPERVISOR_ON_OFF", Value, sizeof Value);
	// The switch is only raised here, never lowered; SND_fn_vClearSupervisorSwitch does that.
	if (strcasecmp(Value, "ON") == 0)
		GSupervisor = 1;
	if (!GSupervisor)
		return;
	CopyTruncated(GDebugModule, std::string(GSoftDirectory) + "\\SNDdbgV.DLL");
	GDebugLoaded = SND_fn_bTestFileExistSnd(GDebugModule);
	if (!GDebugLoaded)
		SND_fn_vDisplayError(SND_ERR_LOAD_DLL, GDebugModule);
}

void SND_fn_vDesInitOptions() { GDebugLoaded = false; }

void SND_fn_vClearSupervisorSwitch() { GSupervisor = 0; }

// The handle points at the static path buffer, so it must not be freed.
void* SND_fn_vGetHModuleDbg() { return GDebugLoaded ? GDebugModule : nullptr; }

// Asks the file each time, so the answer can differ from GSupervisor after a clear or an edit.
bool SND_fn_bIsSupervisorOn()
{
	char Value[256] = {};
	SND_fn_bGetOptions("Options", "SUPERVISOR_ON_OFF", Value, sizeof Value);
	return strcasecmp(Value, "ON") == 0;
}
