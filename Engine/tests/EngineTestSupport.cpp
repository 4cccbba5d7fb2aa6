#include "EngineTestSupport.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/Names.h"
#include "core/Base/Parse.h"
#include "core/Object/UnObject.h"
#include "core/System/StartUp.h"

IMPLEMENT_CLASS(UEngineTestController)
IMPLEMENT_CLASS(UEngineTestInput)

void enginetest::StartObjectSystem()
{
	appInitCRCTable();
	// Names and objects start only if they are not up yet, so each environment may call this
	// again.
	if (!FName::GetInitialized()) FName::StaticInit();
	if (!UObject::IsObjectSystemReady()) UObject::StaticInit();
}

enginetest::FEngineEnvironment::FEngineEnvironment(const std::string& SystemIni)
{
	StartObjectSystem();
	WriteFile(Dir / "System.ini", SystemIni);
	WriteFile(Dir / "User.ini", "");
	SavedFiles = GFileManager;
	SavedConfig = GConfig;
	SavedDirectory = Files.GetDefaultDirectory();
	GFileManager = &Files;
	// Both ini files are already written and GFileManager already points at Files when the cache
	// reads them.
	Cache.Init(Wide(Dir / "System.ini").c_str(), Wide(Dir / "User.ini").c_str(), 1);
	GConfig = &Cache;
	SavedClient = GIsClient;
	SavedLazy = GLazyLoading;
	GIsClient = 1;
	GLazyLoading = 1;
	SetCommandLine("");
}

enginetest::FEngineEnvironment::~FEngineEnvironment()
{
	SetCommandLine("");
	GIsClient = SavedClient;
	GLazyLoading = SavedLazy;
	GIsEditor = 0;
	GMainLoopRunning = 0;
	GConfig = SavedConfig;
	GFileManager = SavedFiles;
	// A test may stand in the environment's folder, which goes with it: the tests after it in
	// the same process would find no current folder at all.
	Files.SetDefaultDirectory(*SavedDirectory);
}

void enginetest::FEngineEnvironment::SetCommandLine(const char* Text)
{
	appStrncpy(GCmdLine, Wide(Text).c_str(), CMDLINE_SIZE);
}

void UEngineTestController::SendMenuEvent(INT Code, INT Flag, const TCHAR* Text)
{
	(void)Flag;
	MenuEvents.push_back(Code);
	// A null text is recorded as an empty one, which keeps MenuTexts and MenuEvents the same
	// length.
	MenuTexts.push_back(enginetest::Narrow(Text ? Text : TEXT("")));
}

UBOOL UEngineTestController::ExecInWorld(const TCHAR* Cmd, FOutputDevice& Ar)
{
	(void)Ar;
	Commands.push_back(enginetest::Narrow(Cmd));
	// Only the first five characters count, in either case.
	return appStrnicmp(Cmd, TEXT("WORLD"), 5) == 0;
}

void UEngineTestController::WriteTravelData(FString& Out, UBOOL Items)
{
	Out += Items ? TEXT("TRAVELDATA=TRUE ") : TEXT("TRAVELDATA=FALSE ");
}

UBOOL UEngineTestInput::Exec(const TCHAR* Cmd, FOutputDevice& Ar)
{
	(void)Ar;
	Commands.push_back(enginetest::Narrow(Cmd));
	return appStrnicmp(Cmd, TEXT("INPUT"), 5) == 0;
}

UBOOL FEngineTestLevel::Exec(const TCHAR* Cmd, FOutputDevice& Ar)
{
	(void)Ar;
	Commands.push_back(enginetest::Narrow(Cmd));
	return appStrnicmp(Cmd, TEXT("LEVEL"), 5) == 0;
}
