/*
 * Answers a level's questions about the running program by forwarding them to the engine, its
 * client, the network service or global state. Nothing is cached here, so an answer holds for the
 * moment of the call. The engine pointer and its client may be null, and the queries that go
 * through them then give zero, null or false.
 */
#include "engine/Session/GameLevelServices.h"

#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Input/Interactions.h"
#include "engine/Session/EngineServices.h"
#include "engine/Session/GameEngine.h"
#include "engine/World/Primitive.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/Parse.h"
#include "core/System/StartUp.h"

UBOOL FGameLevelServices::IsEditor()
{
	return GIsEditor;
}

INT FGameLevelServices::NumViewports()
{
	return Engine && Engine->Client ? Engine->Client->Viewports.Num() : 0;
}

UViewport* FGameLevelServices::GetViewport(INT Index)
{
	// NumViewports is 0 without an engine or a client, so the range test also guards the two
	// dereferences after it.
	return Index >= 0 && Index < NumViewports() ? Engine->Client->Viewports(Index) : nullptr;
}

void FGameLevelServices::ReadViewportInput(UViewport* Viewport, FLOAT DeltaSeconds)
{
	if (Viewport) Viewport->ReadInput(DeltaSeconds);
}

UPrimitive* FGameLevelServices::GetDefaultPrimitive()
{
	return Engine ? Cast<UPrimitive>(Engine->CollisionPrimitive) : nullptr;
}

void FGameLevelServices::TickInteractionMaster(FLOAT DeltaSeconds)
{
	if (UInteractionMaster* Master = Engine && Engine->Client ? Cast<UInteractionMaster>(Engine->Client->InteractionMaster) : nullptr)
		Master->Tick(DeltaSeconds);
}

UBOOL FGameLevelServices::InLockStepGame()
{
	// The network service is asked only once both sessions are set, so a game without them never
	// reaches it.
	return Engine && Engine->CoopSession && Engine->NetworkSession && appEngineServices().Network->IsNetworkInitialized();
}

UBOOL FGameLevelServices::LockStepRunning()
{
	return appEngineServices().Network->IsInSession();
}

void FGameLevelServices::PostSyncEvent(INT Event)
{
	appEngineServices().Network->PostSyncEvent(Event);
}

QWORD FGameLevelServices::FrameCounter()
{
	return GFrameCounter;
}

UBOOL FGameLevelServices::HasSwitch(const TCHAR* Switch)
{
	return appParseParam(appCmdLine(), Switch);
}

UAudioSubsystem* FGameLevelServices::GetAudio()
{
	return Engine ? Engine->Audio : nullptr;
}

UBOOL FGameLevelServices::IsSplitScreen()
{
	return Engine && Engine->IsLocalCoop();
}
