/*
 * Works out the paths of the system and user ini files and creates missing ones from default
 * files. appResolveIniNames has to run first, because it fills the two static buffers that the
 * getters return and the seeding reads. Seeding places relative names under the program folder,
 * leaves existing files alone and ignores a failed copy.
 */
#include "IniSeeding.h"
#include "CharFunctions.h"
#include "CoreGlobals.h"
#include "CoreInit.h"
#include "Format.h"
#include "Parse.h"
#include "Win32Layer.h"

#include <vector>

namespace
{
	TCHAR GSystemIni[1024];
	TCHAR GUserIni[1024];
}

const TCHAR* appGetSystemIniName() { return GSystemIni; }
const TCHAR* appGetUserIniName() { return GUserIni; }

void appResolveIniNames(const TCHAR* CmdLine)
{
	TCHAR Folder[1024] = {};
	const UBOOL HaveFolder = appGetCommonDataFolder(Folder, ARRAY_COUNT(Folder));
	TCHAR Value[257];
	// A name on the command line wins, then the common data folder, then a bare file name. The
	// user ini follows the same order.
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

// ProgramFolder must end in a separator, since names are joined straight onto it. The keyboard
// setting in Settings.ini picks the default file, ignoring case.
const TCHAR* appGetDefaultUserIniNameIn(const TCHAR* ProgramFolder)
{
	TCHAR Settings[1024];
	appSnprintf(Settings, ARRAY_COUNT(Settings), TEXT("%sSettings.ini"), ProgramFolder);
	const plat::Text Keyboard = plat::GetProfileString(TEXT("Localization"), TEXT("Keyboard"), TEXT(""), Settings);
	return appStricmp(Keyboard.substr(0, 256).c_str(), TEXT("Azerty")) == 0
		? TEXT("Glasshollow3DefaultUser_azerty.ini") : TEXT("Glasshollow3DefaultUser.ini");
}

static UBOOL IsAbsolute(const TCHAR* Path)
{
	return Path[0] == '/' || Path[0] == '\\';
}

UBOOL appSeedIniFile(const TCHAR* Target, const TCHAR* DefaultName, const TCHAR* ProgramFolder)
{
	TCHAR Source[1024];
	if (IsAbsolute(DefaultName))
		appStrncpy(Source, DefaultName, ARRAY_COUNT(Source));
	else
		appSnprintf(Source, ARRAY_COUNT(Source), TEXT("%s%s"), ProgramFolder, DefaultName);
	plat::FileHandle* In = plat::OpenFile(Source, plat::OPEN_Read);
	if (!In) return 0;
	std::vector<BYTE> Bytes;
	const long long Size = plat::FileSize(In);
	// Sources that are empty or reach 16 MB are not read, which leaves Bytes empty and ends the
	// copy below.
	if (Size > 0 && Size < (16ll << 20))
	{
		Bytes.resize(static_cast<size_t>(Size));
		const long long Got = plat::ReadFile(In, Bytes.data(), Bytes.size());
		Bytes.resize(Got > 0 ? static_cast<size_t>(Got) : 0);
	}
	plat::CloseFile(In);
	// Target is opened only once the source bytes are in memory. Otherwise a missing or empty
	// default would leave an empty target, and the existence check would then skip it at every
	// later start.
	if (Bytes.empty()) return 0;
	plat::FileHandle* Out = plat::OpenFile(Target, plat::OPEN_Write);
	if (!Out) return 0;
	const UBOOL Ok = plat::WriteFile(Out, Bytes.data(), Bytes.size()) == static_cast<long long>(Bytes.size());
	// The close runs even after a failed write, and its result counts too, as buffered data may
	// fail to reach the disk only then.
	const UBOOL Closed = plat::CloseFile(Out);
	if (!(Ok && Closed))
	{
		// A half-written ini is worse than none: the next start seeds it again.
		plat::DeleteFile(Target);
		return 0;
	}
	return 1;
}

void appSeedIniFilesIn(const TCHAR* ProgramFolder)
{
	const TCHAR* SystemIni = appGetSystemIniName();
	const TCHAR* UserIni = appGetUserIniName();
	TCHAR Target[1024];
	appSnprintf(Target, ARRAY_COUNT(Target), TEXT("%s%s"), IsAbsolute(SystemIni) ? TEXT("") : ProgramFolder, SystemIni);
	if (!plat::FileExists(Target))
		appSeedIniFile(Target, TEXT("Default.ini"), ProgramFolder);
	appSnprintf(Target, ARRAY_COUNT(Target), TEXT("%s%s"), IsAbsolute(UserIni) ? TEXT("") : ProgramFolder, UserIni);
	if (!plat::FileExists(Target))
		appSeedIniFile(Target, appGetDefaultUserIniNameIn(ProgramFolder), ProgramFolder);
}
