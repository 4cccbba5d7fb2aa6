// The small native classes of the package "Core" that the rest of the system
// builds on: packages, languages, text buffers, enumerations, subsystems,
// commandlets and the system configuration object, plus the log channels.
#pragma once

#include "core/Object/UnClass.h"
#include "core/Base/Exec.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/Strings.h"

// The outermost object of every package.
class UPackage : public UObject
{
	DECLARE_BASE_CLASS(UPackage, UObject, 0, Core)

	// Everything is linked into the one program: every package binds to this handle.
	static void* const ProgramModuleHandle;

	void* CodeHandle;
	UBOOL BindAttempted;
	DWORD PackageFlags;
	// 1 once an edit changed something the package holds.
	DWORD bModified;

	// The in-place constructor: binds a top-level package and clears the further word.
	explicit UPackage(EInternal X);

	// Binds the package to its code module once, and enters native classes registered since.
	void Bind();
};

// The marker class of installed languages.
class ULanguage : public UObject
{
	DECLARE_CLASS(ULanguage, UObject, CLASS_Abstract | CLASS_Transient, Core)
};

// An object that is also a text sink: everything logged to it is appended to Text.
class UTextBuffer : public UObject, public FOutputDevice
{
	DECLARE_BASE_CLASS(UTextBuffer, UObject, 0, Core)

	INT Pos;
	INT Top;
	FString Text;

	explicit UTextBuffer(EInternal X) : UObject(X), Pos(0), Top(0) {}
	// Sets the text (the memory constructor form used by native code).
	void SetText(const TCHAR* InText);

	void Serialize(FArchive& Ar) override;
	void Serialize(const TCHAR* Data, EName Event) override;
};

// A script enumeration: enumerator i has value i.
class UEnum : public UField
{
	DECLARE_BASE_CLASS(UEnum, UField, 0, Core)
	DECLARE_WITHIN(UStruct)

	TArray<FName> Names;

	explicit UEnum(EInternal X) : UField(X) {}
	~UEnum() override;
	void Serialize(FArchive& Ar) override;
};


// The base of every engine subsystem.
class USubsystem : public UObject, public FExec
{
	DECLARE_CLASS(USubsystem, UObject, CLASS_Abstract | CLASS_Transient, Core)
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override { (void)Cmd; (void)Ar; return 0; }
};

// The base of command-line tools; its fields are declared by its script class.
class UCommandlet : public UObject
{
	DECLARE_CLASS(UCommandlet, UObject, CLASS_Abstract | CLASS_Transient | CLASS_Localized, Core)

	// Runs the commandlet on the command text: the class's script function
	// "Main" with that text, answering its integer (0 without one).
	virtual INT Main(const TCHAR* Parms);
};

// The system object keeps its configured values across its in-place construction.
class USystem;
template <> void appConstructInPlace<USystem>(void* Memory);

// The system configuration object: package paths, suppressed log events, cache and profiles.
class USystem : public USubsystem
{
	DECLARE_BASE_CLASS(USystem, USubsystem, CLASS_Config, Core)

	INT PurgeCacheDays;
	FString SavePath;
	FString CachePath;
	FString CacheExt;
	FString ProfileFolder;
	FString CurrentProfile;
	TArray<FString> Paths;
	TArray<FName> Suppress;

	explicit USystem(EInternal X);
	void StaticConstructor();
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override { (void)Cmd; (void)Ar; return 0; }
};

extern USystem* GSys;
extern DWORD GLogFlags;

// The channel bits of one log channel name ("LPAWN", "LLEVEL3", "LALL"...); 0 for any other token.
DWORD appLogChannelBits(const TCHAR* Token);
// ORs the bits of every blank-separated token of the text.
DWORD appParseLogFlags(const TCHAR* Text);

// Start-up steps of the system object (appPlatformInit) and of the object
// system (appInit); each is safe to call on its own in tests.
void appInitLanguageFromSettings();
void appInitLogFlagsFromIni();
void appInitSystemObject();
void appApplyPlatformPaths(const TCHAR* PlatformIni, const TCHAR* PlatformName);
void appApplySuppressedNames();
void appInitProfileAndCacheFolders();
// The language of Settings.ini when it is a plain token (letters, digits, "_", at most 8).
UBOOL appIsValidLanguageToken(const TCHAR* Language);

// Removes stale temporary and cache files from the cache folder.
void appCleanFileCache();
