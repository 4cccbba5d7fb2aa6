#include "core/System/ConfigCache.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/System/Folders.h"
#include "core/System/FileManager.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/Parse.h"
#include "core/System/TextFiles.h"

// --- FConfigFile -----------------------------------------------------------------

UBOOL appIsConfigSectionName(const TCHAR* Name)
{
	if (!Name) return 0;
	for (const TCHAR* P = Name; *P; ++P)
		if (*P == '\r' || *P == '\n') return 0;
	return 1;
}

void FConfigFile::ParseText(const TCHAR* Text)
{
	FConfigSection* Current = nullptr;
	const TCHAR* P = Text;
	while (*P)
	{
		const TCHAR* LineStart = P;
		while (*P && *P != '\r' && *P != '\n') ++P;
		const INT Len = static_cast<INT>(P - LineStart);
		while (*P == '\r' || *P == '\n') ++P;
		if (Len == 0) continue;
		if (LineStart[0] == '[' && LineStart[Len - 1] == ']' && Len >= 2)
		{
			const FString Name(Len - 2, LineStart + 1);
			Current = Find(Name);
			if (!Current) Current = &Add(Name, FConfigSection());
			continue;
		}
		if (!Current) continue;
		INT Eq = 0;
		while (Eq < Len && LineStart[Eq] != '=') ++Eq;
		if (Eq == Len) continue;
		const FString Key(Eq, LineStart);
		INT ValueStart = Eq + 1, ValueLen = Len - Eq - 1;
		if (ValueLen >= 2 && LineStart[ValueStart] == '"' && LineStart[ValueStart + ValueLen - 1] == '"')
		{
			++ValueStart;
			ValueLen -= 2;
		}
		Current->Add(Key, FString(ValueLen, LineStart + ValueStart));
	}
}

void FConfigFile::Read(const TCHAR* Filename, FFileManager* FileManager)
{
	Empty();
	FString Text;
	if (!FileManager || !appLoadFileToString(Text, Filename, FileManager)) return;
	ParseText(*Text);
	// A zero character ends the text early: what follows it was never read, and
	// writing the file back would lose it.
	const INT Chars = Text.GetCharArray().Num() - 1;
	const INT Parsed = appStrlen(*Text);
	if (Chars > 0 && Parsed < Chars)
	{
		NoSave = 1;
		if (GLog)
			GLog->Logf(NAME_Warning, TEXT("The configuration file %s holds a zero character at %i: it is read up to there and never written back"),
				Filename, Parsed);
	}
}

FString FConfigFile::BuildText() const
{
	FString Text;
	for (const auto& Section : *this)
	{
		Text += FString::Printf(TEXT("[%s]\r\n"), *Section.Key);
		for (const auto& Line : Section.Value)
		{
			// Lines may be longer than one formatted text: they are joined piece by piece.
			Text += Line.Key;
			Text += TEXT("=");
			// The reader takes one pair of surrounding quotes away: a value that has
			// its own gets a second pair, so that it reads back as it is. A key that
			// starts with "[" and a value that ends in "]" would make a section line;
			// in quotes the line ends in a quote instead.
			const INT Len = Line.Value.Len();
			const UBOOL Quoted = (Len >= 2 && Line.Value[0] == '"' && Line.Value[Len - 1] == '"')
				|| (Line.Key.Len() && Line.Key[0] == '[' && Len && Line.Value[Len - 1] == ']');
			if (Quoted) Text += TEXT("\"");
			Text += Line.Value;
			if (Quoted) Text += TEXT("\"");
			Text += TEXT("\r\n");
		}
		Text += TEXT("\r\n");
	}
	return Text;
}

UBOOL FConfigFile::Write(const TCHAR* Filename, FFileManager* FileManager)
{
	if (!Dirty || NoSave) return 1;
	const FString Text = BuildText();
	if (FileManager && appSaveStringToFile(Text, Filename, FileManager))
	{
		Dirty = 0;
		return 1;
	}
	if (GLog) GLog->Logf(NAME_Warning, TEXT("Could not write the configuration file %s; it is tried again later"), Filename);
	return 0;
}

// --- FConfigCacheIni ------------------------------------------------------------

FConfigCache* FConfigCacheIni::Factory() { return new FConfigCacheIni(); }

FConfigCacheIni::~FConfigCacheIni()
{
	FlushFiles(1, nullptr, 1);
}

void FConfigCacheIni::Init(const TCHAR* InSystemIni, const TCHAR* InUserIni, UBOOL RequireConfig)
{
	(void)RequireConfig;
	SystemIni = InSystemIni ? InSystemIni : TEXT("");
	UserIni = InUserIni ? InUserIni : TEXT("");
}

void FConfigCacheIni::Exit()
{
	FlushFiles(1, nullptr, 1);
}

namespace
{
	// The file part of Name (after its last folder) ends in an extension of more than four letters.
	UBOOL HasLongExtension(const FString& Name)
	{
		INT FilePart = 0;
		INT Dot = INDEX_NONE;
		for (INT i = 0; i < Name.Len(); ++i)
		{
			if (Name[i] == '\\' || Name[i] == '/')
			{
				FilePart = i + 1;
				Dot = INDEX_NONE;
			}
			else if (Name[i] == '.' && i > FilePart)
				Dot = i;
		}
		return Dot != INDEX_NONE && Name.Len() - Dot - 1 > 4;
	}
}

FString FConfigCacheIni::ResolveName(const TCHAR* Filename) const
{
	if (!Filename) return SystemIni;
	FString Name(Filename);
	const INT Len = Name.Len();
	// A short name is a settings file ("User" is "User.ini"); a file with an extension of its own,
	// a long one included (a link file's), is read as it is named and never as "<name>.ini".
	if ((Len < 5 || (Name[Len - 4] != '.' && Name[Len - 5] != '.')) && !HasLongExtension(Name))
		Name += TEXT(".ini");
	if (Name == TEXT("User.ini")) return UserIni;
	if (Name == TEXT("System.ini")) return SystemIni;
	if (Name == TEXT("VelAccounts.ini"))
	{
		TCHAR Folder[1024] = {};
		appGetCommonDataFolder(Folder, ARRAY_COUNT(Folder));
		return FString::Printf(TEXT("%s\\%s"), Folder, TEXT("VelAccounts.ini"));
	}
	return Name;
}

FFileManager* FConfigCacheIni::FilesForWriting() const
{
	return Files ? Files : GFileManager;
}

FConfigFile* FConfigCacheIni::Find(const TCHAR* Filename, UBOOL CreateIfNotFound)
{
	const FString Name = ResolveName(Filename);
	if (Name.IsEmpty()) return nullptr;
	if (FConfigFile* Cached = TMap<FString, FConfigFile>::Find(Name)) return Cached;
	FFileManager* Real = FilesForWriting();
	FFileManager* Packed = PackedFiles ? PackedFiles : Real;
	if (CreateIfNotFound)
	{
		FConfigFile& File = Add(Name, FConfigFile());
		File.Read(*Name, Real);
		return &File;
	}
	FFileManager* Source = nullptr;
	if (Packed && Packed->FileSize(*Name) != INDEX_NONE) Source = Packed;
	else if (Real && Real->FileSize(*Name) != INDEX_NONE) Source = Real;
	if (!Source) return nullptr;
	FConfigFile& File = Add(Name, FConfigFile());
	File.Read(*Name, Source);
	return &File;
}

UBOOL FConfigCacheIni::GetString(const TCHAR* Section, const TCHAR* Key, TCHAR* Value, INT Size, const TCHAR* Filename)
{
	if (Value && Size > 0) Value[0] = 0;
	if (!Value || Size <= 0 || !Section || !Key) return 0;
	FConfigFile* File = Find(Filename, 0);
	if (!File) return 0;
	FConfigSection* Sec = File->Find(FString(Section));
	if (!Sec) return 0;
	const FString* Found = Sec->Find(FString(Key));
	if (!Found) return 0;
	appStrncpy(Value, **Found, Size);
	return 1;
}

UBOOL FConfigCacheIni::GetFString(const TCHAR* Section, const TCHAR* Key, FString& Value, const TCHAR* Filename)
{
	Value = TEXT("");
	if (!Section || !Key) return 0;
	FConfigFile* File = Find(Filename, 0);
	FConfigSection* Sec = File ? File->Find(FString(Section)) : nullptr;
	const FString* Found = Sec ? Sec->Find(FString(Key)) : nullptr;
	if (!Found) return 0;
	Value = *Found;
	return 1;
}

const TCHAR* FConfigCacheIni::GetStr(const TCHAR* Section, const TCHAR* Key, const TCHAR* Filename)
{
	TCHAR* Result = appTextRingBuffer();
	GetString(Section, Key, Result, TEXT_RING_CHARS, Filename);
	return Result;
}

UBOOL FConfigCacheIni::GetBool(const TCHAR* Section, const TCHAR* Key, UBOOL& Value, const TCHAR* Filename)
{
	TCHAR Text[80];
	if (!GetString(Section, Key, Text, ARRAY_COUNT(Text), Filename)) return 0;
	Value = appStricmp(Text, TEXT("True")) == 0 || appAtoi(Text) == 1;
	return 1;
}

UBOOL FConfigCacheIni::GetInt(const TCHAR* Section, const TCHAR* Key, INT& Value, const TCHAR* Filename)
{
	TCHAR Text[80];
	if (!GetString(Section, Key, Text, ARRAY_COUNT(Text), Filename)) return 0;
	Value = appAtoi(Text);
	return 1;
}

UBOOL FConfigCacheIni::GetFloat(const TCHAR* Section, const TCHAR* Key, FLOAT& Value, const TCHAR* Filename)
{
	TCHAR Text[80];
	if (!GetString(Section, Key, Text, ARRAY_COUNT(Text), Filename)) return 0;
	Value = appAtof(Text);
	return 1;
}

UBOOL FConfigCacheIni::GetSection(const TCHAR* Section, TCHAR* Result, INT Size, const TCHAR* Filename)
{
	if (!Result || Size <= 0) return 0;
	Result[0] = 0;
	FConfigFile* File = Find(Filename, 0);
	FConfigSection* Sec = File ? File->Find(FString(Section)) : nullptr;
	if (!Sec) return 0;
	INT Used = 0;
	for (const auto& Line : *Sec)
	{
		const INT Len = Line.Key.Len() + 1 + Line.Value.Len();
		// The entry, its zero and the final zero must fit.
		if (Used + Len + 2 > Size)
		{
			Result[Used] = 0;
			return 0;
		}
		appSnprintf(Result + Used, Size - Used, TEXT("%s=%s"), *Line.Key, *Line.Value);
		Used += Len + 1;
		Result[Used - 1] = 0;
	}
	Result[Used] = 0;
	return 1;
}

FConfigSection* FConfigCacheIni::GetSectionPrivate(const TCHAR* Section, UBOOL Force, UBOOL Const, const TCHAR* Filename)
{
	if (Force && Section && !appIsConfigSectionName(Section)) return nullptr;
	FConfigFile* File = Find(Filename, Force);
	if (!File || !Section) return nullptr;
	FConfigSection* Sec = File->Find(FString(Section));
	if (!Sec && Force) Sec = &File->Add(FString(Section), FConfigSection());
	if (!Sec) return nullptr;
	if (Force || !Const) File->Dirty = 1;
	return Sec;
}

void FConfigCacheIni::EmptySection(const TCHAR* Section, const TCHAR* Filename)
{
	FConfigFile* File = Find(Filename, 0);
	FConfigSection* Sec = File && Section ? File->Find(FString(Section)) : nullptr;
	if (Sec && Sec->Num())
	{
		Sec->Empty();
		File->Dirty = 1;
	}
}

void FConfigCacheIni::SetString(const TCHAR* Section, const TCHAR* Key, const TCHAR* Value, const TCHAR* Filename)
{
	if (!Section || !Key || !Value) return;
	for (const TCHAR* P = Value; *P; ++P)
		if (*P == '\r' || *P == '\n')
		{
			if (GLog) GLog->Logf(NAME_Warning, TEXT("Refused a line break in the value of [%s] %s"), Section, Key);
			return;
		}
	// What is set must read back unchanged: a key with a line break or "=" would
	// split into other lines or another key. A key starting with "[" is kept: the
	// writer quotes a value that would close its line as a section.
	UBOOL BadKey = 0;
	for (const TCHAR* P = Key; *P; ++P)
		if (*P == '\r' || *P == '\n' || *P == '=') BadKey = 1;
	if (BadKey || !appIsConfigSectionName(Section))
	{
		if (GLog) GLog->Logf(NAME_Warning, TEXT("Refused the configuration key [%s] %s"), Section, Key);
		return;
	}
	FConfigFile* File = Find(Filename, 1);
	if (!File) return;
	FConfigSection* Sec = File->Find(FString(Section));
	if (!Sec) Sec = &File->Add(FString(Section), FConfigSection());
	if (FString* Old = Sec->Find(FString(Key)))
	{
		// A change of letter case only is not a change.
		if (appStricmp(**Old, Value) != 0)
		{
			*Old = Value;
			File->Dirty = 1;
		}
		return;
	}
	Sec->Add(FString(Key), FString(Value));
	File->Dirty = 1;
}

void FConfigCacheIni::SetBool(const TCHAR* Section, const TCHAR* Key, UBOOL Value, const TCHAR* Filename)
{
	SetString(Section, Key, Value ? TEXT("True") : TEXT("False"), Filename);
}

void FConfigCacheIni::SetInt(const TCHAR* Section, const TCHAR* Key, INT Value, const TCHAR* Filename)
{
	TCHAR Text[32];
	appSprintf(Text, TEXT("%i"), Value);
	SetString(Section, Key, Text, Filename);
}

void FConfigCacheIni::SetFloat(const TCHAR* Section, const TCHAR* Key, FLOAT Value, const TCHAR* Filename)
{
	TCHAR Text[96];
	appSprintf(Text, TEXT("%f"), Value);
	SetString(Section, Key, Text, Filename);
}

void FConfigCacheIni::Detach(const TCHAR* Filename)
{
	if (FConfigFile* File = Find(Filename, 1)) File->NoSave = 1;
}

void FConfigCacheIni::Flush(UBOOL Read, const TCHAR* Filename)
{
	FlushFiles(Read, Filename, 0);
}

void FConfigCacheIni::FlushFiles(UBOOL Read, const TCHAR* Filename, UBOOL AtExit)
{
	const FString Wanted = Filename ? ResolveName(Filename) : FString();
	for (INT i = Num() - 1; i >= 0; --i)
	{
		auto& Pair = PairAt(i);
		if (Filename && !(Pair.Key == Wanted || Pair.Key == Filename)) continue;
		const UBOOL Written = Pair.Value.Write(*Pair.Key, FilesForWriting());
		// A file whose write failed keeps its changes for the next flush, until exit.
		if (Read && (Written || AtExit)) Remove(FString(Pair.Key));
	}
}
