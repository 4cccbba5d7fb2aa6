#include "ContentToolStartup.h"

#include "core/Core.h"
#include "core/Object/NativeTables.h"
#include "core/Package/PackageFormat.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/StartUp.h"
#include "platform/win32/Win32Layer.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

FContentToolStartup::~FContentToolStartup()
{
	if (Scratch.empty()) return;
	std::error_code Ignored;
	std::filesystem::remove_all(Scratch, Ignored);
}

bool FContentToolStartup::Start(int argc, char** argv, FString& Error)
{
	if (argc < 2 || !argv[1] || !*argv[1])
	{
		Error = TEXT("no game folder given");
		return false;
	}
	std::error_code E;
	std::filesystem::create_directories(std::filesystem::path(argv[1]) / "System", E);
	if (E)
	{
		Error = FString(TEXT("cannot create the game folder ")) + plat::FromUtf8(argv[1]).c_str();
		return false;
	}
	Game = plat::FromUtf8(std::filesystem::absolute(argv[1]).lexically_normal().string().c_str()).c_str();

	char Pattern[] = "/tmp/gh3contentXXXXXX";
	if (!mkdtemp(Pattern))
	{
		Error = TEXT("cannot create a scratch folder");
		return false;
	}
	Scratch = Pattern;
	// The configuration starts empty: class defaults come from the tool's
	// code alone, never from whatever ini happens to lie around.
	for (const char* Name : {"/System.ini", "/User.ini"}) std::ofstream(Scratch + Name, std::ios::binary);

	GFileManager = &Files;
	appInitCRCTable();
	if (!FName::GetInitialized()) FName::StaticInit();
	if (!UObject::IsObjectSystemReady()) UObject::StaticInit();
	Config.Init(plat::FromUtf8((Scratch + "/System.ini").c_str()).c_str(),
		plat::FromUtf8((Scratch + "/User.ini").c_str()).c_str(), 1);
	GConfig = &Config;
	GIsEditor = 1;
	GIsScriptable = 1;
	// Every package the tool saves carries the same neutral stamp, not this machine's user, folder and time.
	appSetFixedSaveStamp(TEXT("User"), TEXT("Computer"), TEXT("..\\System\\"), TEXT("01/01/00 00:00:00"));
	appInstallNativeSymbolLookups();
	appRegisterNativePlaceholders();
	appRegisterStaticClasses();
	return true;
}
