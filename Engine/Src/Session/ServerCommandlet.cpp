/*
 * Creates the configured engine and ticks it until GMainLoopRunning is cleared or an exit is
 * requested. Main applies a valid configured language before it loads the engine class,
 * initialises the engine and then hands it to RunEngineLoop, which takes its time and its sleeps
 * from the clock it is given.
 */
#include "engine/Session/ServerCommandlet.h"

#include "engine/Session/UnEngine.h"

#include "core/Base/CoreGlobals.h"
#include "core/Object/CoreClasses.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/UnLinker.h"
#include "core/System/ConfigCache.h"
#include "core/System/Clock.h"

IMPLEMENT_CLASS(UServerCommandlet)

namespace
{
	const UBOOL InstalledServerCommandlet = appInstallStaticClassAccessor(TEXT("UServerCommandlet"), &UServerCommandlet::StaticClass);
}

DOUBLE FServerLoopClock::Seconds() { return appSeconds(); }
void FServerLoopClock::Sleep(FLOAT Seconds) { appSleep(Seconds); }

void UServerCommandlet::StaticConstructor()
{
}

INT UServerCommandlet::Main(const TCHAR* Parms)
{
	(void)Parms;
	TCHAR Language[256];
	if (GConfig && GConfig->GetString(TEXT("Engine.Engine"), TEXT("Language"), Language, ARRAY_COUNT(Language))
		&& appIsValidLanguageToken(Language))
		UObject::SetLanguage(Language);
	UClass* EngineClass = appLoadClass(UEngine::StaticClass(), nullptr, TEXT("ini:Engine.Engine.GameEngine"), nullptr, LOAD_None);
	if (!EngineClass) appErrorf(TEXT("The configured engine class could not be loaded"));
	UEngine* Engine = static_cast<UEngine*>(ConstructObject(EngineClass, GTransientPackage));
	if (!Engine) appErrorf(TEXT("The configured engine could not be created"));
	Engine->Init();
	FServerLoopClock Clock;
	RunEngineLoop(Engine, Clock);
	return 0;
}

void UServerCommandlet::RunEngineLoop(UEngine* Engine, FServerLoopClock& Clock)
{
	GMainLoopRunning = 1;
	DOUBLE OldTime = Clock.Seconds();
	DOUBLE SecondStart = OldTime;
	INT TickCount = 0;
	while (GMainLoopRunning && !GExitRequested)
	{
		// One reading ends this step and starts the next, so the deltas add up to the elapsed time
		// without gaps.
		const DOUBLE NewTime = Clock.Seconds();
		Engine->Tick(static_cast<FLOAT>(NewTime - OldTime));
		OldTime = NewTime;
		++TickCount;
		if (OldTime > SecondStart + 1.0)
		{
			// Divides by the real span, which is always longer than a second: 31 ticks in 1.24
			// seconds give a rate of 25.
			Engine->CurrentTickRate = static_cast<FLOAT>(TickCount / (OldTime - SecondStart));
			SecondStart = OldTime;
			TickCount = 0;
		}
		const FLOAT MaxRate = Engine->GetMaxFrameRate();
		if (MaxRate > 0.0f)
		{
			// The time the tick took counts towards the frame: at a maximum rate of 20, a tick of
			// 0.03 seconds leaves 0.02 to sleep.
			const DOUBLE Wait = 1.0 / MaxRate - (Clock.Seconds() - NewTime);
			Clock.Sleep(Wait > 0.0 ? static_cast<FLOAT>(Wait) : 0.0f);
		}
	}
	GMainLoopRunning = 0;
}
