/*
 * Routes a player's console commands and ties its lifetime to its actor's. Exec offers a command
 * to the controller, the actor, the pawn and last the engine, and stops at the first that takes
 * it. Destroy and Serialize settle how the actor and the interactions are let go or kept
 * referenced.
 */
#include "engine/Client/UnPlayer.h"

#include "engine/Client/ClientEngine.h"
#include "engine/Client/PlayerInterfaces.h"
#include "engine/Level/PlayerCommands.h"

#include "core/Base/Archive.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(UPlayer)

namespace
{
	const UBOOL InstalledPlayer = appInstallStaticClassAccessor(TEXT("UPlayer"), &UPlayer::StaticClass);
}

FEngineController* UPlayer::GetController() const
{
	return appInterfaceOf<FEngineController>(Actor);
}

UBOOL UPlayer::Exec(const TCHAR* Cmd, FOutputDevice& Ar)
{
	if (!Actor) return 0;
	FEngineController* Controller = GetController();
	UObject* Pawn = Controller ? Controller->GetPawn() : nullptr;
	if (Controller && Controller->ExecInWorld(Cmd, Ar)) return 1;
	if (Actor->ExecAsScriptFunction(Cmd, Ar, Pawn)) return 1;
	if (Pawn)
	{
		if (appExecPlayFace(Pawn, Cmd) || Pawn->ExecAsScriptFunction(Cmd, Ar, Pawn)) return 1;
		// No answer is taken here, so the command still goes on to the engine below.
		appExecPawnIKSwitches(Actor, Cmd);
	}
	FClientEngine* Engine = GetClientEngine();
	FExec* EngineExec = Engine ? Engine->GetEngineExec() : nullptr;
	return EngineExec ? EngineExec->Exec(Cmd, Ar) : 0;
}

void UPlayer::Destroy()
{
	if (GMainLoopRunning && Actor)
	{
		if (FEngineController* Controller = GetController())
		{
			// The link back is cut first, so the controller no longer refers to this player while
			// it is being destroyed.
			Controller->SetPlayer(nullptr);
			Controller->DestroyWithPlayer();
		}
		Actor = nullptr;
	}
	LocalInteractions.Empty();
	UObject::Destroy();
}

void UPlayer::Serialize(FArchive& Ar)
{
	UObject::Serialize(Ar);
	Ar << Actor;
	// The player's interactions are nobody else's: without these references a collection frees them.
	Ar << Console << InteractionMaster;
	for (INT i = 0; i < LocalInteractions.Num(); ++i) Ar << LocalInteractions(i);
}
