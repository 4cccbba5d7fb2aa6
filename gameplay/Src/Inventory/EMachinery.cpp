/*
 * Blends a pawn's aiming poses toward a target. AimAt gets sideways and upward amounts from
 * AimParts, picks one animation for each direction and uses the amounts as blend weights on two
 * separate channels.
 */
#include "gameplay/Inventory/EMachinery.h"
#include "../ScriptMembers.h"

#include "core/Object/NativeMembers.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Pawn.h"

#include <cmath>

IMPLEMENT_CLASS(AEMachinery)

namespace
{
	const UBOOL GMachineryInstalled = appInstallStaticClassAccessor(TEXT("AEMachinery"), &AEMachinery::StaticClass);
}

void AEMachinery::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("AimLeft"), CPP_PROPERTY_OFFSET(AimSet.Left), NMK_Name},
		{TEXT("AimRight"), CPP_PROPERTY_OFFSET(AimSet.Right), NMK_Name},
		{TEXT("AimUp"), CPP_PROPERTY_OFFSET(AimSet.Up), NMK_Name},
		{TEXT("AimDown"), CPP_PROPERTY_OFFSET(AimSet.Down), NMK_Name},
		{TEXT("AltAimLeft"), CPP_PROPERTY_OFFSET(AlternateAimSet.Left), NMK_Name},
		{TEXT("AltAimRight"), CPP_PROPERTY_OFFSET(AlternateAimSet.Right), NMK_Name},
		{TEXT("AltAimUp"), CPP_PROPERTY_OFFSET(AlternateAimSet.Up), NMK_Name},
		{TEXT("AltAimDown"), CPP_PROPERTY_OFFSET(AlternateAimSet.Down), NMK_Name},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

// H is twice the sine of the sideways angle on level ground, so a target 30 degrees to the side
// gives 1, and one at 90 degrees gives 2. V runs from -1 to 1. A target at the pawn's own location
// gives 0 for both.
void AEMachinery::AimParts(const APawn* Pawn, const FVector& TargetLocation, FLOAT& H, FLOAT& V)
{
	const FVector D = (TargetLocation - Pawn->Location).SafeNormal();
	// A pawn stands upright: its frame is its yaw's.
	const FVector Side = FRotator(0, Pawn->Rotation.Yaw + 16384, 0).Vector();
	H = 2.f * (D | Side);
	V = D.Z;
}

void AEMachinery::AimAt(APawn* Pawn, AActor* Target)
{
	if (!Pawn || !Target) return;
	FLOAT H = 0.f, V = 0.f;
	AimParts(Pawn, Target->Location, H, V);
	const BYTE* Alternate = Pawn->Controller
		? appScriptMemberSlot<BYTE>(Pawn->Controller, TEXT("bAlternateAim"), UByteProperty::StaticClass())
		: nullptr;
	// Without a controller or that member, the normal set is used.
	const FMachineryAimSet& Set = Alternate && *Alternate ? AlternateAimSet : AimSet;
	const FName Wanted[2] = {H > 0.f ? Set.Right : Set.Left, V > 0.f ? Set.Up : Set.Down};
	const INT Channels[2] = {MACHINERY_SideChannel, MACHINERY_UpChannel};
	const FLOAT Alphas[2] = {std::fabs(H), std::fabs(V)};
	for (INT i = 0; i < 2; ++i)
	{
		// Playing the same animation on each call would keep restarting it, so just a change of
		// name starts one.
		if (AimSequence[i] != Wanted[i])
		{
			Pawn->PlayAnim(Channels[i], Wanted[i], 1.f, 0.f, 1);
			AimSequence[i] = Wanted[i];
		}
		// H can reach 2, and a blend weight must stop at 1.
		Pawn->AnimBlendToAlpha(Channels[i], std::fmin(1.f, Alphas[i]), 0.f);
	}
}
