/*
 * Decides when a vent opening can be entered or left, and keeps two co-operative players out of
 * the same duct. IsReachable does the geometry with probe boxes chosen by vent type, then raises
 * or lowers the priority to suit the direction of use. InitInteract repeats the partner check,
 * because the partner may have started in the meantime. Vent type, options and link live in script
 * variables read by name, and the vent itself is obtained through a script event.
 */
#include "gameplay/Interactions/VentInteraction.h"

#include "core/Object/NativeMembers.h"
#include "core/Object/ScriptMembers.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Controller.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "gameplay/Interactions/InteractionUsers.h"

#include <cmath>

IMPLEMENT_CLASS(AEVentInteraction)

namespace
{
	const UBOOL GVentInstalled = appInstallStaticClassAccessor(TEXT("AEVentInteraction"), &AEVentInteraction::StaticClass);

	const FName& VentState()
	{
		static const FName Name(TEXT("s_Vent"));
		return Name;
	}

	// Where the opening must be solid (a small box) and, in co-operative play, free (a large one), by type.
	struct FVentProbe
	{
		FVector Solid;
		FVector Free;
	};
	// Indexed by vent type, with offsets local to the interaction. A new type needs a row here in
	// the same position.
	const FVentProbe Probes[VENT_TypeCount] = {
		{FVector(-35.f, 0.f, -28.f), FVector(-35.f, 0.f, 0.f)},
		{FVector(-35.f, 0.f, -146.f), FVector(-35.f, 0.f, -100.f)},
		{FVector(-35.f, 0.f, -250.f), FVector(-35.f, 0.f, -220.f)},
	};
	const FVector SolidExtent(2.f, 2.f, 10.f);
	const FVector FreeExtent(25.f, 35.f, 20.f);
	const FVector LeaveExtent(30.f, 30.f, 20.f);

	UBOOL InCoopPlay(const AActor* A) { return A->LevelInfo && A->LevelInfo->IsCoopMap(); }

	// The reach height of the controller for a vent type, from its script's table.
	UBOOL ReachHeight(AController* C, INT Type, FLOAT& Out)
	{
		// The struct covers the whole table from its first element. On a missing table or an
		// unknown type the result is 0 and Out is left untouched.
		struct FHeights { FLOAT H[VENT_TypeCount]; };
		const FHeights* T = appScriptMemberSlot<FHeights>(C, TEXT("VentReachHeights"), UFloatProperty::StaticClass());
		if (!T || Type < 0 || Type >= VENT_TypeCount) return 0;
		Out = T->H[Type];
		return 1;
	}
}

void AEVentInteraction::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("Vent"), CPP_PROPERTY_OFFSET(Vent), NMK_Object, 1, AActor::StaticClass()},
		{TEXT("ScriptWords"), CPP_PROPERTY_OFFSET(ScriptWords), NMK_Int, 2},
		{TEXT("VentFlags"), CPP_PROPERTY_OFFSET(VentFlags), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

AActor* AEVentInteraction::BoundVent()
{
	// The script event is expected to fill Vent. While it stays null, later calls ask again.
	if (!Vent) RaiseEvent(FName(TEXT("GetVent")));
	return Vent;
}

INT AEVentInteraction::VentType(AActor* V)
{
	const BYTE* T = appScriptMemberSlot<BYTE>(V, TEXT("VentType"), UByteProperty::StaticClass());
	// A vent without the variable counts as type 0, so the first probe row applies to it.
	return T ? *T : 0;
}

UBOOL AEVentInteraction::IsVentClosed(AActor* V)
{
	const DWORD* F = appScriptMemberSlot<DWORD>(V, TEXT("VentOptions"), UIntProperty::StaticClass());
	// Bit 0 marks the vent closed; a vent without the variable counts as open.
	return F && (*F & 0x1);
}

AActor* AEVentInteraction::LinkedVent(AActor* V)
{
	AActor* const* L = appScriptMemberSlot<AActor*>(V, TEXT("LinkedVent"), UObjectProperty::StaticClass());
	return L ? *L : nullptr;
}

UBOOL AEVentInteraction::PartnerInSameDuct(AController* Partner, UBOOL bNeedVentState)
{
	AEVentInteraction* Theirs = Cast<AEVentInteraction>(appCurrentInteractionOf(Partner));
	// IsReachable asks for the vent state, so there a partner blocks once inside. InitInteract
	// does not, so a partner who has merely begun using the duct blocks as well.
	if (!Theirs || Theirs == this || (bNeedVentState && !Partner->IsInState(VentState()))) return 0;
	AActor* Their = Theirs->BoundVent();
	if (!Their || !Vent) return 0;
	// The same opening counts as the same duct whether or not it has a far end.
	return Their == Vent || LinkedVent(Their) == Vent;
}

void AEVentInteraction::WantPriority(INT Wanted)
{
	if (Priority != Wanted) SetPriority(Wanted);
}

UBOOL AEVentInteraction::IsReachable()
{
	AController* C = UserController;
	if (!C) return 0;
	BoundVent();
	if (!AEInteractObject::IsReachable()) return 0;
	APawn* P = C->Pawn;
	if (!P || !Vent) return 0;
	// A vent of a type the probes do not know has no opening to climb through.
	const INT Type = VentType(Vent);
	if (Type < 0 || Type >= VENT_TypeCount) return 0;
	// PointCheck answers true for free space, so this rejects an opening whose small box meets
	// nothing solid. The larger box below must be free instead.
	if (P->PointCheck(LocalToWorld(Probes[Type].Solid), SolidExtent, 1, 1)) return 0;
	const UBOOL bCoop = InCoopPlay(this);
	if (bCoop && !P->PointCheck(LocalToWorld(Probes[Type].Free), FreeExtent, 1, 0)) return 0;
	if (bCoop)
		if (AController* Partner = appOtherPlayer(C))
			if (PartnerInSameDuct(Partner, 1)) return 0;

	const FVector F = Vent->Rotation.Vector();
	if (C->IsInState(VentState()))
	{
		const FLOAT Facing = F | P->Rotation.Vector();
		// The vent's direction points into the duct, as the side test near the end shows. A pawn
		// facing along it has the opening behind, so the room to leave is probed 75 units back;
		// otherwise it is probed 75 units ahead.
		if (bCoop && !P->PointCheck(P->LocalToWorld(FVector(Facing > 0.f ? -75.f : 75.f, 0.f, 0.f)), LeaveExtent, 1, 0)) return 0;
		const FLOAT DX = P->Location.X - Vent->Location.X, DY = P->Location.Y - Vent->Location.Y;
		// Measured in the horizontal plane; a height difference does not count.
		if (!(DX * DX + DY * DY < VENT_LeaveReach * VENT_LeaveReach)) return 0;
		WantPriority(Facing > 0.f ? VENT_AlongPriority : VENT_EnterPriority);
		return 1;
	}
	if (!C->IsInState(FName(TEXT("s_PlayerWalking"))) && !C->IsInState(FName(TEXT("s_SideToWall")))) return 0;
	if (IsVentClosed(Vent)) return 0;
	FLOAT R = 0.f;
	if (!ReachHeight(C, Type, R)) return 0;
	// Height of the vent above the pawn's feet. With the vent at 180, the pawn at 120 and a
	// collision height of 40, the feet are at 80 and H is 100. It must lie strictly below the
	// reach height and within VENT_ReachWindow of it.
	const FLOAT H = Vent->Location.Z - (P->Location.Z - P->CollisionHeight);
	if (!(R - VENT_ReachWindow < H && H < R)) return 0;
	// The pawn must be on the outer side of the opening. Exactly level with it the product is 0,
	// which is refused.
	if (!(((P->Location - Vent->Location).SafeNormal() | F) < 0.f)) return 0;
	WantPriority(VENT_EnterPriority);
	return 1;
}

void AEVentInteraction::InitInteract(AController* User, BYTE Kind)
{
	BoundVent();
	if (UserController && UserController->IsInState(VentState()))
		VentFlags |= VF_FromInside;
	else
	{
		VentFlags &= ~VF_FromInside;
		// Checked for entry from outside. A clash clears the user's current interaction and skips
		// the parent call, so the use does not begin.
		if (User && InCoopPlay(this))
			if (AController* Partner = appOtherPlayer(User))
				if (PartnerInSameDuct(Partner, 0))
				{
					appSetCurrentInteraction(User, nullptr);
					return;
				}
	}
	AEInteractObject::InitInteract(User, Kind);
}
