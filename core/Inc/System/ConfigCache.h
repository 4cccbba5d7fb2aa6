// The configuration cache: every setting of the system lives in ini files read
// and written through GConfig. Files are loaded on first use and kept; changed
// files are written back when the cache is flushed, at the latest at exit.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/Strings.h"
#include "core/Base/HashMap.h"

class FOutputDevice;
class FFileManager;

// The lines of one section: repeated keys are kept, in file order.
class FConfigSection : public TMultiMap<FString, FString>
{
};

// One ini file: sections in file order.
// Whether a section of that name writes as one header line (no line break).
UBOOL appIsConfigSectionName(const TCHAR* Name);

class FConfigFile : public TMap<FString, FConfigSection>
{
public:
	// Changed since it was read or last written successfully.
	UBOOL Dirty = 0;
	// Never written.
	UBOOL NoSave = 0;

	// Replaces the sections with the parsed text of the file; a missing file leaves
	// it empty. A file that does not parse to its end (a zero character in it) is
	// marked NoSave, so that what could not be read is never written over.
	void Read(const TCHAR* Filename, FFileManager* FileManager);
	// Adds the lines of Text: "[Name]" opens a section, "Key=Value" adds a line to it.
	void ParseText(const TCHAR* Text);
	// The file's text: "[%s]\r\n", then "%s=%s\r\n" per line, then "\r\n" per section;
	// a value in quotes of its own is written in a second pair, which the parser takes away.
	FString BuildText() const;
	// Writes a dirty file; it stays dirty unless the save succeeded.
	UBOOL Write(const TCHAR* Filename, FFileManager* FileManager);
};

class FConfigCache
{
public:
	virtual ~FConfigCache() {}
	virtual UBOOL GetBool(const TCHAR* Section, const TCHAR* Key, UBOOL& Value, const TCHAR* Filename = nullptr) = 0;
	virtual UBOOL GetInt(const TCHAR* Section, const TCHAR* Key, INT& Value, const TCHAR* Filename = nullptr) = 0;
	virtual UBOOL GetFloat(const TCHAR* Section, const TCHAR* Key, FLOAT& Value, const TCHAR* Filename = nullptr) = 0;
	virtual UBOOL GetFString(const TCHAR* Section, const TCHAR* Key, FString& Value, const TCHAR* Filename = nullptr) = 0;
	virtual UBOOL GetString(const TCHAR* Section, const TCHAR* Key, TCHAR* Value, INT Size, const TCHAR* Filename = nullptr) = 0;
	virtual const TCHAR* GetStr(const TCHAR* Section, const TCHAR* Key, const TCHAR* Filename = nullptr) = 0;
	virtual UBOOL GetSection(const TCHAR* Section, TCHAR* Result, INT Size, const TCHAR* Filename = nullptr) = 0;
	virtual FConfigSection* GetSectionPrivate(const TCHAR* Section, UBOOL Force, UBOOL Const, const TCHAR* Filename = nullptr) = 0;
	virtual void EmptySection(const TCHAR* Section, const TCHAR* Filename = nullptr) = 0;
	virtual void SetBool(const TCHAR* Section, const TCHAR* Key, UBOOL Value, const TCHAR* Filename = nullptr) = 0;
	virtual void SetInt(const TCHAR* Section, const TCHAR* Key, INT Value, const TCHAR* Filename = nullptr) = 0;
	virtual void SetFloat(const TCHAR* Section, const TCHAR* Key, FLOAT Value, const TCHAR* Filename = nullptr) = 0;
	virtual void SetString(const TCHAR* Section, const TCHAR* Key, const TCHAR* Value, const TCHAR* Filename = nullptr) = 0;
	virtual void Flush(UBOOL Read, const TCHAR* Filename = nullptr) = 0;
	virtual void Detach(const TCHAR* Filename) = 0;
	virtual void Init(const TCHAR* InSystemIni, const TCHAR* InUserIni, UBOOL RequireConfig) = 0;
	virtual void Exit() = 0;
	virtual void Dump(FOutputDevice& Ar) = 0;
	// Where the files are read and written: start-up hands over the program's
	// file manager and, when there is one, the packed archive that is asked
	// first. Until then the program's file manager serves both.
	virtual void SetFileManagers(FFileManager* Files, FFileManager* Packed) { (void)Files; (void)Packed; }
};

// The cache over ini files. Short names resolve as: null = the system ini;
// a name without a 3-letter extension gets ".ini"; "User.ini" and "System.ini"
// are the user and system ini; "VelAccounts.ini" lives in the common data folder.
class FConfigCacheIni : public FConfigCache, public TMap<FString, FConfigFile>
{
public:
	FConfigCacheIni() = default;
	~FConfigCacheIni() override;

	UBOOL GetBool(const TCHAR* Section, const TCHAR* Key, UBOOL& Value, const TCHAR* Filename = nullptr) override;
	UBOOL GetInt(const TCHAR* Section, const TCHAR* Key, INT& Value, const TCHAR* Filename = nullptr) override;
	UBOOL GetFloat(const TCHAR* Section, const TCHAR* Key, FLOAT& Value, const TCHAR* Filename = nullptr) override;
	UBOOL GetFString(const TCHAR* Section, const TCHAR* Key, FString& Value, const TCHAR* Filename = nullptr) override;
	UBOOL GetString(const TCHAR* Section, const TCHAR* Key, TCHAR* Value, INT Size, const TCHAR* Filename = nullptr) override;
	const TCHAR* GetStr(const TCHAR* Section, const TCHAR* Key, const TCHAR* Filename = nullptr) override;
	// False, with the entries that fit, when the whole section does not fit in Size.
	UBOOL GetSection(const TCHAR* Section, TCHAR* Result, INT Size, const TCHAR* Filename = nullptr) override;
	FConfigSection* GetSectionPrivate(const TCHAR* Section, UBOOL Force, UBOOL Const, const TCHAR* Filename = nullptr) override;
	void EmptySection(const TCHAR* Section, const TCHAR* Filename = nullptr) override;
	void SetBool(const TCHAR* Section, const TCHAR* Key, UBOOL Value, const TCHAR* Filename = nullptr) override;
	void SetInt(const TCHAR* Section, const TCHAR* Key, INT Value, const TCHAR* Filename = nullptr) override;
	void SetFloat(const TCHAR* Section, const TCHAR* Key, FLOAT Value, const TCHAR* Filename = nullptr) override;
	// A value holding a carriage return or line feed is refused: it would add lines to the file.
	void SetString(const TCHAR* Section, const TCHAR* Key, const TCHAR* Value, const TCHAR* Filename = nullptr) override;
	void Flush(UBOOL Read, const TCHAR* Filename = nullptr) override;
	void Detach(const TCHAR* Filename) override;
	void Init(const TCHAR* InSystemIni, const TCHAR* InUserIni, UBOOL RequireConfig) override;
	void Exit() override;
	void Dump(FOutputDevice& Ar) override { (void)Ar; }
	void SetFileManagers(FFileManager* InFiles, FFileManager* InPacked) override { Files = InFiles; PackedFiles = InPacked; }

	// The cache name a caller's file name stands for.
	FString ResolveName(const TCHAR* Filename) const;
	// The cached file, read on first use; null when it exists nowhere (unless CreateIfNotFound).
	FConfigFile* Find(const TCHAR* Filename, UBOOL CreateIfNotFound);

	static FConfigCache* Factory();

	FString SystemIni;
	FString UserIni;

private:
	void FlushFiles(UBOOL Read, const TCHAR* Filename, UBOOL AtExit);
	FFileManager* FilesForWriting() const;
	FFileManager* Files = nullptr;
	FFileManager* PackedFiles = nullptr;
};
