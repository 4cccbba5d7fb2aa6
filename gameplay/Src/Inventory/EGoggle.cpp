/*
 * Keeps a list of vision actors for a pair of goggles and turns one of them on at a time.
 * CurrentVision is the index of the one that is on, or -1 for none, and LastVision is the index
 * the next toggle tries first. Turning a vision on forces its zone active and turning it off
 * releases that zone, so the two must stay paired. Script code reaches the class through numbered
 * natives at the end, while the floor pick-up is answered by a native found by name.
 */
#include "gameplay/Inventory/EGoggle.h"

#include "../GameplayNatives.h"
#include "core/Object/NativeMembers.h"
#include "core/Object/NativeRegistry.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/ActiveZones.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EPlayerController.h"
#include "gameplay/Interactions/PickupInteractions.h"

IMPLEMENT_CLASS(AEGoggle)

namespace
{
	const UBOOL GGoggleInstalled = appInstallStaticClassAccessor(TEXT("AEGoggle"), &AEGoggle::StaticClass);

	// The goggles' state once they ride on the pawn.
	constexpr BYTE GOGGLE_ReadyState = 5;

	// The zone is forced active and marked for refresh before the actor hears BeginEvent.
	// SwitchVision undoes the forcing.
	void GoggleVisionOn(AActor* Vision)
	{
		if (!Vision) return;
		appAddForcedActiveZone(Vision->Region.Zone);
		appMarkActiveZonesDirty();
		Vision->RaiseEvent(FName(TEXT("BeginEvent")));
	}
}

void AEGoggle::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("OwnerController"), CPP_PROPERTY_OFFSET(OwnerController), NMK_Object, 1, AEPlayerController::StaticClass()},
		{TEXT("GoggleState"), CPP_PROPERTY_OFFSET(GoggleState), NMK_Byte},
		{TEXT("Visions"), CPP_PROPERTY_OFFSET(Visions), NMK_ObjectArray, 1, AActor::StaticClass()},
		{TEXT("CurrentVision"), CPP_PROPERTY_OFFSET(CurrentVision), NMK_Int},
		{TEXT("LastVision"), CPP_PROPERTY_OFFSET(LastVision), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEGoggle::PostBeginPlay()
{
	AActor::PostBeginPlay();
	OwnerController = Cast<AEPlayerController>(Owner);
	if (OwnerController && OwnerController->Pawn) SetBase(OwnerController->Pawn, FVector(0.f, 0.f, 1.f), 1);
	GoggleState = GOGGLE_ReadyState;
	// No vision is on at the start; index 0 would mean the first one.
	CurrentVision = -1;
}

UBOOL AEGoggle::PutOn(AController* Taker)
{
	AEPlayerController* Wearer = Cast<AEPlayerController>(Taker);
	// A taker who is no player controller or has no pawn is refused before anything changes.
	if (!Wearer || !Wearer->Pawn) return 0;
	SetOwner(Wearer);
	OwnerController = Wearer;
	// Collision goes off before the move, so the goggles are not stopped by the pawn they are
	// moved into. The base is set last, at the pawn's position.
	SetCollision(0);
	ActorFlags3 |= AF3_Hidden;
	SetLocation(Wearer->Pawn->Location, 1);
	SetBase(Wearer->Pawn, FVector(0.f, 0.f, 1.f), 1);
	GoggleState = GOGGLE_ReadyState;
	return 1;
}

void AEGoggle::AddVision(AActor* Vision)
{
	if (!Vision) return;
	// The newest vision becomes the one that the next toggle turns on.
	LastVision = Visions.AddItem(Vision);
	Vision->AddToPriorityList(GOGGLE_VisionPriority);
}

void AEGoggle::RemoveVision(AActor* Vision)
{
	const INT Index = Visions.FindItemIndex(Vision);
	if (!Vision || Index == INDEX_NONE) return;
	// The running vision is remembered as an actor, because removal shifts the indices. With A, B,
	// C listed and C on at index 2, removing A leaves C at index 1, and the search below finds it
	// there.
	AActor* On = VisionAt(CurrentVision);
	Visions.Remove(Index);
	if (On && On != Vision) CurrentVision = Visions.FindItemIndex(On);
	if (CurrentVision >= Visions.Num()) CurrentVision = 0;
	if (Visions.Num() == 0) CurrentVision = -1;
	// With nothing on but visions remaining, the next toggle starts from the first; otherwise
	// LastVision follows CurrentVision.
	LastVision = CurrentVision == -1 && Visions.Num() > 0 ? 0 : CurrentVision;
	Vision->RemoveFromPriorityList(0);
}

void AEGoggle::SwitchVision(BYTE Command)
{
	if (Command == GOGGLE_Toggle)
	{
		if (AActor* On = VisionAt(CurrentVision))
		{
			appRemoveForcedActiveZone(On->Region.Zone);
			appMarkActiveZonesDirty();
			On->RaiseEvent(FName(TEXT("EndEvent")));
			// LastVision is kept, so a later toggle can return to it.
			CurrentVision = -1;
		}
		else if (Visions.Num() > 0)
		{
			// A stored index past the list turns on the first mode.
			CurrentVision = VisionAt(LastVision) ? LastVision : 0;
			GoggleVisionOn(Visions(CurrentVision));
		}
		return;
	}
	if (Command != GOGGLE_Previous && Command != GOGGLE_Next) return;
	AActor* On = VisionAt(CurrentVision);
	// Stepping needs a vision that is on and another to go to; switched-off goggles ignore it.
	if (Visions.Num() < 2 || !On) return;
	UBOOL bHud = 0;
	On->RaiseEvent(FName(TEXT("HudView")), &bHud);
	// The old zone is released while On still refers to the vision being left. The refresh mark
	// follows from GoggleVisionOn.
	appRemoveForcedActiveZone(On->Region.Zone);
	const INT Last = Visions.Num() - 1;
	// Wraps at both ends: with three visions, previous from 0 gives 2 and next from 2 gives 0.
	if (Command == GOGGLE_Previous) CurrentVision = CurrentVision == 0 ? Last : CurrentVision - 1;
	else CurrentVision = CurrentVision == Last ? 0 : CurrentVision + 1;
	LastVision = CurrentVision;
	GoggleVisionOn(Visions(CurrentVision));
}

namespace
{
	// Laid over the script function's locals, so the order and sizes of the fields must match its
	// parameter and return value.
	struct FGogglesPickupParms { AController* User; INT ReturnValue; };

	// The laid-out goggles' answer to their pick-up: they go on the taker, and
	// what offered them on the floor goes, so the spot offers nothing more.
	void intAGHGogglesexecNotifyPickup(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Result;
		FGogglesPickupParms* P = reinterpret_cast<FGogglesPickupParms*>(Stack.Locals);
		AEGoggle* G = Cast<AEGoggle>(Self);
		// The assignment inside the test also stores the script's return value. If PutOn refuses,
		// the pick-up actors stay and the goggles can still be offered.
		if (!G || !P || !(P->ReturnValue = G->PutOn(P->User)) || !G->Level) return;
		for (INT i = 0; i < G->Level->Actors.Num(); ++i)
		{
			AEPickupInteraction* Pickup = Cast<AEPickupInteraction>(G->Level->Actors(i));
			if (Pickup && Pickup->Owner == G && !Pickup->IsPendingDelete()) G->Level->DestroyActor(Pickup);
		}
	}

	// The null pair ends the table for the lookup.
	FNativeSymbol GGoggleSymbols[] = {
		{TEXT("intAGHGogglesexecNotifyPickup"), &intAGHGogglesexecNotifyPickup},
		{nullptr, nullptr},
	};

	void* FindGoggleSymbol(const TCHAR* Symbol) { return appFindNativeSymbolIn(GGoggleSymbols, Symbol); }

	const UBOOL GGoggleSymbolsInstalled = appInstallNativeSymbolLookup(&FindGoggleSymbol);
}

static void intAEGoggleexecAddVision(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Arrives as a plain object. The cast turns anything that is not an actor into null, which
	// AddVision ignores.
	P_GET(UObject*, Vision)
	P_FINISH
	if (AEGoggle* G = GameplayNativeSelf<AEGoggle>(Self, Stack)) G->AddVision(Cast<AActor>(Vision));
}
IMPLEMENT_NATIVE_FUNCTION(intAEGoggleexecAddVision, 1030)

static void intAEGoggleexecRemoveVision(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// RemoveVision likewise drops a null left by the cast.
	P_GET(UObject*, Vision)
	P_FINISH
	if (AEGoggle* G = GameplayNativeSelf<AEGoggle>(Self, Stack)) G->RemoveVision(Cast<AActor>(Vision));
}
IMPLEMENT_NATIVE_FUNCTION(intAEGoggleexecRemoveVision, 1031)

static void intAEGoggleexecSwitchVision(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(BYTE, Command)
	P_FINISH
	if (AEGoggle* G = GameplayNativeSelf<AEGoggle>(Self, Stack)) G->SwitchVision(Command);
}
IMPLEMENT_NATIVE_FUNCTION(intAEGoggleexecSwitchVision, 1032)

static void intAEGoggleexecIsVisionOn(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AEGoggle* G = GameplayNativeSelf<AEGoggle>(Self, Stack);
	// Without goggles the script gets false, as it does from HasVisions below.
	P_RESULT(UBOOL, G && G->IsVisionOn())
}
IMPLEMENT_NATIVE_FUNCTION(intAEGoggleexecIsVisionOn, 1033)

static void intAEGoggleexecHasVisions(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AEGoggle* G = GameplayNativeSelf<AEGoggle>(Self, Stack);
	P_RESULT(UBOOL, G && G->HasVisions())
}
IMPLEMENT_NATIVE_FUNCTION(intAEGoggleexecHasVisions, 1034)
