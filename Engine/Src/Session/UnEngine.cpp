#include "engine/Session/UnEngine.h"

#include "engine/Audio/AudioSubsystem.h"
#include "engine/Client/RenderDevice.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Client/PlayerInterfaces.h"
#include "engine/Session/EngineEvents.h"
#include "engine/Session/GlobalTempObjects.h"
#include "engine/Session/Stats.h"
#include "engine/Session/URL.h"

#include "core/Base/Archive.h"
#include "core/Base/ChunkStack.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/MemoryCache.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/Parse.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/UnLinker.h"
#include "core/System/StartUp.h"
#include "core/System/Clock.h"

IMPLEMENT_CLASS(UEngine)

UEngine* GTheEngine = nullptr;
UObject* GGameOptions = nullptr;

namespace
{
	const UBOOL Installed = appInstallStaticClassAccessor(TEXT("UEngine"), &UEngine::StaticClass);

	DOUBLE GFrameSeconds = 0.0;

	enum { MEMORY_CACHE_ENTRIES = 4096, ENGINE_CHUNK_SIZE = 65536 };

	// A class of the static class table by name (the world's and the options' classes until their code exists).
	UClass* TableClass(const TCHAR* Name)
	{
		UClass* C = appGetStaticClass(Name);
		if (!C) appErrorf(TEXT("Class %s is not registered"), Name);
		return C;
	}
}

DOUBLE appFrameSeconds()
{
	return GIsEditor ? appSeconds() : GFrameSeconds;
}

void appAdvanceFrameSeconds(DOUBLE DeltaSeconds)
{
	GFrameSeconds += DeltaSeconds;
}

INT appEngineCacheMegabytes(INT CacheSizeMegs, UBOOL IsClient)
{
	if (!IsClient || CacheSizeMegs < 1) return 1;
	return CacheSizeMegs > 1024 ? 1024 : CacheSizeMegs;
}

UEngine::UEngine(EInternal X)
	: USubsystem(X), CollisionPrimitive(nullptr), Client(nullptr), Audio(nullptr), RenderDevice(nullptr), Stats(nullptr),
	  NetworkSession(0), CoopSession(0), SplitScreenOverlay(1), SplitLoadFlag(0), SessionRole(SESSION_None), ExtraLocalPlayer(0),
	  CurrentTickRate(0.0f), PendingSave(0), PendingLoad(0), DrawKeyCheck(1)
{
}

UEngine::~UEngine()
{
	DestroyOnce();
}

void UEngine::StaticConstructor()
{
	// Prepended by the class: the last member goes first.
	UClass* C = GetClass();
	appRegisterNativeProperty<UBoolProperty>(C, TEXT("UseSound"), CPP_PROPERTY_OFFSET(UseSound), TEXT("Settings"), CPF_Config);
	appRegisterNativeProperty<UIntProperty>(C, TEXT("CacheSizeMegs"), CPP_PROPERTY_OFFSET(CacheSizeMegs), TEXT("Settings"), CPF_Config);
}

void UEngine::Init()
{
	GTheEngine = this;
	appInitEngineEventNames();
	FURL::InitDefaults();
	// The core's scratch stack is the engine's chunk allocator; one that holds chunks already stays as it is.
	if (!GMem.TopChunk) GMem.Init(ENGINE_CHUNK_SIZE);
	PostInitHook();
	if (!GMemoryCache.IsInitialized())
		GMemoryCache.Init(appEngineCacheMegabytes(CacheSizeMegs, GIsClient) * 1024 * 1024, MEMORY_CACHE_ENTRIES);
	CollisionPrimitive = ConstructObject(TableClass(TEXT("UPrimitive")), GTransientPackage);
	if (!Stats) Stats = new FStats;
	AddToRootSet();
	GGlobalTempObjects = static_cast<UGlobalTempObjects*>(ConstructObject(UGlobalTempObjects::StaticClass(), GTransientPackage));
	if (!GLazyLoading)
	{
		// Every class that no package reader has attached yet loads from its package,
		// quietly: a class without a package file stays as it is.
		TArray<UClass*> Classes;
		for (INT i = 0; i < GObjectTable.Num(); ++i)
		{
			UObject* Object = GObjectTable(i);
			if (Object && Object->GetClass() == UClass::StaticClass() && !Object->GetLinker())
				Classes.AddItem(static_cast<UClass*>(Object));
		}
		for (INT i = 0; i < Classes.Num(); ++i)
			appLoadClass(UObject::StaticClass(), Classes(i)->GetOuter(), Classes(i)->GetName(), nullptr, LOAD_QuietMissing);
	}
	if (!GGameOptions)
		GGameOptions = ConstructObject(TableClass(TEXT("UEPCGameOptions")), GTransientPackage);
}

void UEngine::Exit()
{
	if (Audio)
	{
		Audio->StopAllSounds();
		delete Audio;
		Audio = nullptr;
	}
}

void UEngine::Destroy()
{
	RemoveFromRootSet();
	delete Stats;
	Stats = nullptr;
	if (GGameOptions)
	{
		delete GGameOptions;
		GGameOptions = nullptr;
	}
	// The program entry deletes the audio subsystem and the client.
	Audio = nullptr;
	// The client outlives the engine: it must not reach the engine any more.
	if (Client && Client->Engine == this) Client->Engine = nullptr;
	Client = nullptr;
	FURL::ClearDefaults();
	FChunkStack::FreeAllChunks();
	GMemoryCache.Exit(1);
	USubsystem::Destroy();
	if (GTheEngine == this) GTheEngine = nullptr;
}

void UEngine::Serialize(FArchive& Ar)
{
	USubsystem::Serialize(Ar);
	Ar << CollisionPrimitive;
	Ar << *reinterpret_cast<UObject**>(&Client);
	Ar << *reinterpret_cast<UObject**>(&Audio);
	Ar << *reinterpret_cast<UObject**>(&RenderDevice);
	Ar << GGameOptions;
}

UBOOL UEngine::Exec(const TCHAR* Cmd, FOutputDevice& Ar)
{
	if (GSys && GSys->Exec(Cmd, Ar)) return 1;
	if (GExecHook && GExecHook != this && GExecHook->Exec(Cmd, Ar)) return 1;
	if (Client && Client->Exec(Cmd, Ar)) return 1;
	if (Audio && Audio->Exec(Cmd, Ar)) return 1;
	return StatSwitches.Exec(Cmd, GIsEditor);
}

void UEngine::Flush(UBOOL AllowPrecache)
{
	GMemoryCache.Flush();
	if (Client) Client->Flush(AllowPrecache);
}

void UEngine::ApplyViewportGamma()
{
	if (Client) Client->ApplyViewportGamma();
}

void UEngine::ResetViewportGamma()
{
	if (Client) Client->ResetViewportGamma();
}

UBOOL UEngine::Key(UViewport* Viewport, INT KeyCode)
{
	if (!GMainLoopRunning || !Client) return 0;
	FEngineInteractionMaster* Master = appInterfaceOf<FEngineInteractionMaster>(Client->InteractionMaster);
	return Master ? Master->Key(Viewport, KeyCode) : 0;
}

UBOOL UEngine::InputEvent(UViewport* Viewport, INT KeyCode, INT Action, FLOAT Delta)
{
	if (!GMainLoopRunning || !Viewport) return 0;
	FEngineInput* Input = Viewport->GetEngineInput();
	if (!Input || !Input->RecordInputEvent(KeyCode, Action, Delta)) return 0;
	FEngineInteractionMaster* Master = Client ? appInterfaceOf<FEngineInteractionMaster>(Client->InteractionMaster) : nullptr;
	if (Master && Master->InputEvent(Viewport, KeyCode, Action, Delta)) return 1;
	return Input->ProcessBindings(KeyCode, Action, Delta, *GLog);
}

void UEngine::ReleaseAudioViewport(UViewport* Viewport)
{
	if (Audio && Viewport && Audio->GetViewport() == Viewport) Audio->SetViewport(nullptr);
}

FLOAT UEngine::GetMaxFrameRate()
{
	return GIsEditor ? 30.0f : 0.0f;
}

UViewport* UEngine::GetCurrentViewport()
{
	if (!Client) return nullptr;
	for (INT i = 0; i < Client->Viewports.Num(); ++i)
		if (Client->Viewports(i) && Client->Viewports(i)->Current) return Client->Viewports(i);
	return Client->ChooseCurrentViewport();
}

DOUBLE UEngine::GetCurrentTime()
{
	// Lock-step partners and time demos run on the millisecond clock that both sides share.
	if ((CoopSession && NetworkSession) || IsTimeDemoActive())
		return appGameSeconds();
	return appHighResSeconds();
}

void UEngine::InitAudio(UViewport* Viewport)
{
	if (!UseSound || !GIsClient) return;
	const TCHAR* Cmd = appCmdLine();
	// The time demos replay input against the clock; sound would make them drift,
	// unless it is recorded, which paces the sound by the demo's frames.
	const UBOOL Demo = appCmdLineRunsTimeDemo(Cmd);
	if (appParseParam(Cmd, TEXT("NOSOUND")) || (Demo && !appParseFindKey(Cmd, TEXT("AUDIORECORD=")))) return;
	// The ini only chooses among the audio classes the program has: no package is opened for it.
	UClass* AudioClass = appLoadClass(UAudioSubsystem::StaticClass(), nullptr, TEXT("ini:Engine.Engine.AudioDevice"), nullptr, LOAD_NoOpenFiles);
	if (!AudioClass || !(AudioClass->GetFlags() & OF_Native))
	{
		if (AudioClass && GLog) GLog->Logf(NAME_Warning, TEXT("%s is no audio class of the program: the game runs silent"), AudioClass->GetPath());
		return;
	}
	Audio = static_cast<UAudioSubsystem*>(ConstructObject(AudioClass, GTransientPackage));
	if (Audio && !Audio->Init(Viewport))
	{
		delete Audio;
		Audio = nullptr;
	}
}
