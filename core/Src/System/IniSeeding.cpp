/*
 * Settles the paths of the system and user ini files and creates those that are missing from
 * default files. appResolveIniNames has to run first, because the seeding functions read the two
 * names it stores. A default is taken from the archive or the program folder, and the copy is
 * written through the real file manager.
 */
#include "core/System/IniSeeding.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/System/Folders.h"
#include "core/System/FileManagerArchive.h"
#include "core/System/FileManagerLinux.h"
#include "core/Base/Format.h"
#include "core/Base/Strings.h"
#include "core/System/TextFiles.h"
#include "core/Base/Parse.h"
#include "platform/win32/Win32Layer.h"


namespace
{
	// The getters return pointers to these buffers, so a later appResolveIniNames changes the text
	// behind a pointer already handed out.
	TCHAR GSystemIni[1024];
	TCHAR GUserIni[1024];
}

const TCHAR* appGetSystemIniName() { return GSystemIni; }
const TCHAR* appGetUserIniName() { return GUserIni; }

// For each name the command line wins, then the common data folder, then a bare file name. The
// seeding code later puts the program folder in front of a name that is not absolute.
void appResolveIniNames(const TCHAR* CmdLine)
{
	TCHAR Folder[1024] = {};
	const UBOOL HaveFolder = appGetCommonDataFolder(Folder, ARRAY_COUNT(Folder));
	TCHAR Value[257];
	if (appParseBuffer(CmdLine, TEXT("INI="), Value, ARRAY_COUNT(Value)))
		appStrncpy(GSystemIni, Value, ARRAY_COUNT(GSystemIni));
	else if (HaveFolder)
		appSnprintf(GSystemIni, ARRAY_COUNT(GSystemIni), TEXT("%s\\%s.ini"), Folder, appGetAppName());
	else
		appSnprintf(GSystemIni, ARRAY_COUNT(GSystemIni), TEXT("%s.ini"), appGetAppName());
	if (appParseBuffer(CmdLine, TEXT("USERINI="), Value, ARRAY_COUNT(Value)))
		appStrncpy(GUserIni, Value, ARRAY_COUNT(GUserIni));
	else if (HaveFolder)
		appSnprintf(GUserIni, ARRAY_COUNT(GUserIni), TEXT("%s\\%s"), Folder, TEXT("Glasshollow3User.ini"));
	else
		appStrncpy(GUserIni, TEXT("Glasshollow3User.ini"), ARRAY_COUNT(GUserIni));
}

const TCHAR* appGetDefaultUserIniName() { return appGetDefaultUserIniNameIn(appBaseDir()); }
void appSeedIniFiles() { appSeedIniFilesIn(appBaseDir()); }

const TCHAR* appGetDefaultUserIniNameIn(const TCHAR* ProgramFolder)
{
	TCHAR Settings[1024];
	// ProgramFolder must end in a separator because the name is joined on directly: "/game/" gives
	// "/game/Settings.ini".
	appSnprintf(Settings, ARRAY_COUNT(Settings), TEXT("%sSettings.ini"), ProgramFolder);
	const plat::Text Keyboard = plat::GetProfileString(TEXT("Localization"), TEXT("Keyboard"), TEXT(""), Settings);
	// The comparison ignores case and looks at no more than 256 characters. A value other than
	// Azerty selects the standard default file.
	return appStricmp(Keyboard.substr(0, 256).c_str(), TEXT("Azerty")) == 0
		? TEXT("Glasshollow3DefaultUser_azerty.ini") : TEXT("Glasshollow3DefaultUser.ini");
}

static UBOOL IsAbsolute(const TCHAR* Path)
{
	return Path[0] == '/' || Path[0] == '\\';
}

// The real file manager of the running program, or one of our own before start-up.
static FFileManager* RealFileManager()
{
	static FFileManagerWindows Fallback;
	return GFileManager ? GFileManager : &Fallback;
}

// Missing when no file manager (the archive's first) knows a size for it.
static UBOOL IniIsMissing(const TCHAR* Target)
{
	FFileManager* Packed = GArchiveFileManager ? static_cast<FFileManager*>(GArchiveFileManager) : RealFileManager();
	// A size of 0 counts as present, so an ini that was emptied is not seeded again.
	return Packed->FileSize(Target) == INDEX_NONE;
}

// Returns 1 only when the whole text was saved. It does not look whether Target exists already, so
// callers check with IniIsMissing first or the user's settings would be overwritten.
UBOOL appSeedIniFile(const TCHAR* Target, const TCHAR* DefaultName, const TCHAR* ProgramFolder)
{
	FFileManager* Real = RealFileManager();
	FString Text;
	// The default comes from the archive when it holds one, else from the program's folder.
	if (!(GArchiveFileManager && !IsAbsolute(DefaultName) && GArchiveFileManager->FindEntry(DefaultName)
		&& appLoadFileToString(Text, DefaultName, GArchiveFileManager)))
	{
		TCHAR Source[1024];
		if (IsAbsolute(DefaultName))
			appStrncpy(Source, DefaultName, ARRAY_COUNT(Source));
		else
			appSnprintf(Source, ARRAY_COUNT(Source), TEXT("%s%s"), ProgramFolder, DefaultName);
		// Clears whatever a failed load from the archive may have left before the file in the
		// program folder is tried.
		Text.Empty();
		if (!appLoadFileToString(Text, Source, Real)) return 0;
	}
	// An empty default writes nothing, so the target stays missing and is tried again at the next
	// seeding.
	if (Text.IsEmpty()) return 0;
	if (!appSaveStringToFile(Text, Target, Real))
	{
		// A half-written ini is worse than none: the next start seeds it again.
		Real->Delete(Target, 0, 1);
		return 0;
	}
	return 1;
}

// The two files are handled independently: a failed system ini does not stop the user ini from
// being seeded, and neither result is reported.
void appSeedIniFilesIn(const TCHAR* ProgramFolder)
{
	const TCHAR* SystemIni = appGetSystemIniName();
	const TCHAR* UserIni = appGetUserIniName();
	TCHAR Target[1024];
	// An absolute name is used as it is. With the program folder "/game/", the name "User.ini"
	// becomes "/game/User.ini", while "/data/User.ini" stays unchanged.
	appSnprintf(Target, ARRAY_COUNT(Target), TEXT("%s%s"), IsAbsolute(SystemIni) ? TEXT("") : ProgramFolder, SystemIni);
	if (IniIsMissing(Target))
		appSeedIniFile(Target, TEXT("Default.ini"), ProgramFolder);
	appSnprintf(Target, ARRAY_COUNT(Target), TEXT("%s%s"), IsAbsolute(UserIni) ? TEXT("") : ProgramFolder, UserIni);
	if (IniIsMissing(Target))
		appSeedIniFile(Target, appGetDefaultUserIniNameIn(ProgramFolder), ProgramFolder);
}
