/*
 * Makes four small level objects known to the engine and decides when the mine and the flare go
 * unnoticed. For those two, a pawn as viewer is sent to IsUnseenByPawn, which tries CanSeePoint,
 * then line of sight, then light, and answers at the first test that settles it. Any other viewer
 * gets the inventory item's own test. The chair and the bed bind their options for scripts and
 * report a seat kind.
 */
#include "gameplay/Objects/SmallObjects.h"

#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Render/Particles/EmitterActor.h"
#include "engine/Render/Particles/ParticleEmitter.h"
#include "gameplay/Rules/TesseraLevelInfo.h"

IMPLEMENT_CLASS(AEWallMine)
IMPLEMENT_CLASS(AEFlare)
IMPLEMENT_CLASS(AEChair)
IMPLEMENT_CLASS(AEBed)

namespace
{
	// The accessors are chained with &&, so one that fails to install keeps those after it from
	// being tried.
	const UBOOL GSmallObjectsInstalled = appInstallStaticClassAccessor(TEXT("AEWallMine"), &AEWallMine::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEFlare"), &AEFlare::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEChair"), &AEChair::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEBed"), &AEBed::StaticClass);

	// Seat kinds the NPCs know furniture by.
	constexpr INT SeatChair = 1;
	constexpr INT SeatBed = 2;

	const FName& SelectedState()
	{
		// Built on the first call and then kept, so the name is not looked up again each time a
		// flare is tested.
		static const FName Name(TEXT("s_Selected"));
		return Name;
	}

	// The first player's pawn: a held flare is not hidden by its own carrier.
	APawn* MainPlayerPawn(ALevelInfo* Info)
	{
		const ATesseraLevelInfo* Tessera = Cast<ATesseraLevelInfo>(Info);
		return Tessera ? Tessera->FirstPlayerPawn() : nullptr;
	}
}

void AEWallMine::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("MineFlags"), CPP_PROPERTY_OFFSET(MineFlags), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

// Returns 1 for unseen, also when there is no pawn. A mine in view at a visibility of 0 is unseen
// unless WMF_SeenInDarkness is set; with that flag the light no longer matters.
UBOOL AEWallMine::IsUnseenByPawn(APawn* Pawn)
{
	if (!Pawn) return 1;
	if (!Pawn->CanSeePoint(Location)) return 1;
	if (!Pawn->HasLineOfSight(Location, this)) return 1;
	return !((MineFlags & WMF_SeenInDarkness) || GetVisibilityAt(Location) > 0.f);
}

INT AEWallMine::IsUnseenBy(AActor* Viewer, INT Sample, UBOOL bCheckLight)
{
	// For a pawn the sample number and bCheckLight play no part: the single point at Location
	// decides.
	if (APawn* Pawn = Cast<APawn>(Viewer)) return IsUnseenByPawn(Pawn) ? 1 : 0;
	return AEInventoryItem::IsUnseenBy(Viewer, Sample, bCheckLight);
}

void AEFlare::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("FlareEmitter"), CPP_PROPERTY_OFFSET(FlareEmitter), NMK_Object, 1, AEmitter::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

// Looks at the first two emitters at most, and one that is present and not disabled is enough. A
// flare without an emitter actor is not burning.
UBOOL AEFlare::IsBurning() const
{
	if (!FlareEmitter) return 0;
	for (INT i = 0; i < 2 && i < FlareEmitter->Emitters.Num(); ++i)
		if (const UParticleEmitter* E = FlareEmitter->Emitters(i); E && !(E->EmitterFlags & EMITTER_Disabled)) return 1;
	return 0;
}

UBOOL AEFlare::IsHeld() const { return IsInState(SelectedState()); }

UBOOL AEFlare::IsUnseenByPawn(APawn* Pawn)
{
	if (!Pawn) return 1;
	// On a co-op map a flare is unseen by every pawn, even while it burns.
	if (LevelInfo && LevelInfo->IsCoopMap()) return 1;
	if (!Pawn->CanSeePoint(Location)) return 1;
	const UBOOL bHeld = IsHeld();
	// Held, it is seen past its carrier; lying, only past itself.
	if (bHeld ? !Pawn->HasLineOfSight(Location, MainPlayerPawn(LevelInfo)) : !Pawn->HasLineOfSight(Location, this)) return 1;
	// A burning flare gives itself away whatever the light around it, so this comes before the
	// visibility test but after the sight tests, which still hide it.
	if (IsBurning()) return 0;
	return GetVisibilityAt(Location) > 0.f ? 0 : 1;
}

INT AEFlare::IsUnseenBy(AActor* Viewer, INT Sample, UBOOL bCheckLight)
{
	if (APawn* Pawn = Cast<APawn>(Viewer)) return IsUnseenByPawn(Pawn) ? 1 : 0;
	return AEInventoryItem::IsUnseenBy(Viewer, Sample, bCheckLight);
}

void AEChair::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("FurnitureOptions"), CPP_PROPERTY_OFFSET(FurnitureOptions), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

INT AEChair::GetSeatKind() { return SeatChair; }

void AEBed::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("FurnitureOptions"), CPP_PROPERTY_OFFSET(FurnitureOptions), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

INT AEBed::GetSeatKind() { return SeatBed; }
