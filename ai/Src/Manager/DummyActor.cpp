// The stand-in body passes the player's bumps on to the pawn it stands for.
#include "ai/Manager/DummyActor.h"

#include "core/Base/OutputDevice.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Pawn.h"

IMPLEMENT_CLASS(AEDummyActor)

namespace
{
	const UBOOL GEDummyActorInstalled = appInstallStaticClassAccessor(TEXT("AEDummyActor"), &AEDummyActor::StaticClass);
}

void AEDummyActor::ProcessBump(AActor* Other)
{
	AActor::ProcessBump(Other);
	APawn* Body = Cast<APawn>(Owner);
	if (Body && Other && Other->HasFlag2(AF2_IsPlayerPawn)) Body->ProcessBump(Other);
}
