/*
 * Turns a cooperative volume into a concrete move: it finds a starting place, spawns the class the
 * volume names, and hands the player's start over to it. IsReachable runs the place checks
 * beforehand and records on the user's dispatch interaction whether the start is allowed, while
 * its return value says whether the offer applies at all. InitInteract either spawns a move or
 * joins the one the partner already has, and keeps it in DispatchedInteraction. The place helpers
 * expect a valid pawn and volume, which their callers check first.
 */
#include "gameplay/Interactions/CoopInteractDispatch.h"

#include "../GameplayNatives.h"
#include "../ScriptMembers.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "gameplay/Interactions/CoopRappelInteractions.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Interactions/PlayerLedges.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS(AECoopInteractDispatch)

namespace
{
	const UBOOL GCoopDispatchInstalled = appInstallStaticClassAccessor(TEXT("AECoopInteractDispatch"), &AECoopInteractDispatch::StaticClass);

	constexpr DWORD CCF_Busy = CCF_BusyA | CCF_BusyB;
	// A turn of half a circle in rotation units.
	constexpr INT HALF_TURN = 32768;
	// A pawn facing within these cosines of the volume's facing may start there.
	constexpr FLOAT RAPPEL_FACING_AGREEMENT = 0.8f;
	// As angles, 0.8 allows about 37 degrees between the two facings and 0.7 about 46.
	constexpr FLOAT HACKROPE_FACING_AGREEMENT = 0.7f;
	// A side test near the dividing line counts as the wrong side.
	constexpr FLOAT SIDE_MARGIN = 0.25f;
	// Added to the pawn's standing-to-crouching difference when two players' heights are compared
	// at the rope.
	constexpr FLOAT HACKROPE_HEIGHT_SLACK = 10.f;
	constexpr FLOAT SHOULDERS_CHECK_INSET = 3.f;

	// Reads a script member by name and falls back to Default when it is absent. T has to be the
	// storage type of the property class given as Kind.
	template <class T> T MemberOf(AActor* A, const TCHAR* Name, UClass* Kind, T Default)
	{
		const T* Slot = appScriptMemberSlot<T>(A, Name, Kind);
		return Slot ? *Slot : Default;
	}

	FLOAT CrouchOffset(APawn* P) { return P->StandHeight - P->CrouchHeight; }

	// The offset of Point from the volume, measured at the pawn's height.
	FVector FlatOffset(const FVector& Point, AActor* Volume, const APawn* P)
	{
		// For the pawn's own location the vertical part becomes 0, so only the horizontal distance
		// is left.
		return Point - FVector(Volume->Location.X, Volume->Location.Y, P->Location.Z);
	}

	// How far D lies off the line through the volume along its facing F.
	FLOAT LateralOffset(const FVector& D, const FVector& F)
	{
		// The clamp keeps rounding from pushing the cosine past 1, which would put a negative
		// number under the root. For D = (30, 40, 0) and F = (1, 0, 0) the cosine is 0.6 and the
		// result 50 * 0.8 = 40.
		const FLOAT Cosine = std::clamp(D.SafeNormal() | F, -1.f, 1.f);
		return D.Size() * std::sqrt(std::max(0.f, 1.f - Cosine * Cosine));
	}

	FRotator HalfTurned(FRotator R)
	{
		R.Yaw += HALF_TURN;
		return R;
	}

	UBOOL PartnerBusy(AController* Partner) { return (appCoopFlagsOf(Partner) & CCF_Busy) != 0; }

	UBOOL FreeFor(APawn* P, const FVector& Point, const FVector& Extent) { return P->PointCheck(Point, Extent, 1, 0); }
}

FCoopVolumeView FCoopVolumeView::Of(AActor* Volume)
{
	FCoopVolumeView V;
	if (!Volume) return V;
	// A volume without a CoopKind member counts as a rappel.
	V.Kind = MemberOf<BYTE>(Volume, TEXT("CoopKind"), UByteProperty::StaticClass(), CVK_Rappel);
	V.Width = MemberOf<FLOAT>(Volume, TEXT("CoopWidth"), UFloatProperty::StaticClass(), 0.f);
	V.Value = MemberOf<INT>(Volume, TEXT("CoopValue"), UIntProperty::StaticClass(), 0);
	V.Flags = MemberOf<DWORD>(Volume, TEXT("CoopVolumeFlags"), UIntProperty::StaticClass(), 0);
	// The position of a name is its CVK kind, since SpawnCoopInteraction indexes Classes by kind.
	// A new kind needs its name at the matching place.
	static const TCHAR* const ClassNames[CVK_Count] = {TEXT("RappelClass"), TEXT("RappelFinishClass"), TEXT("HackRopeClass"), TEXT("ShouldersClass")};
	for (INT i = 0; i < CVK_Count; ++i)
		V.Classes[i] = Cast<UClass>(MemberOf<UObject*>(Volume, ClassNames[i], UClassProperty::StaticClass(), nullptr));
	return V;
}

// Searches for a ledge from a point at foot level, ahead of the pawn or behind it. A result equal
// to the probe point is taken to mean that no ledge was found, so Point is only useful when this
// returns 1.
UBOOL AECoopInteractDispatch::ProbeLedge(BYTE Kind, UBOOL bAhead, const FRotator& Rotation, AController* User, FVector& Point)
{
	APawn* P = User ? User->Pawn : nullptr;
	if (!P || (Kind != CVK_Rappel && Kind != CVK_HackRope)) return 0;
	const FVector Probe = P->LocalToWorld(FVector(bAhead ? COOP_PROBE_DISTANCE : -COOP_PROBE_DISTANCE, 0.f, -P->CollisionHeight));
	appFindLedgeNear(User, Probe, Rotation, Point, Kind == CVK_HackRope);
	return Point != Probe;
}

UBOOL AECoopInteractDispatch::RappelPlace(AController* User, const FCoopVolumeView& View, FVector& Location)
{
	APawn* P = User->Pawn;
	const FVector F = CoopVolume->Rotation.Vector().SafeNormal();
	// The pawn may stand at most half the width off the volume's centre line: with a width of 200,
	// up to 100 units to either side.
	if (LateralOffset(FlatOffset(P->Location, CoopVolume, P), F) > View.Width * 0.5f) return 0;
	FVector Ledge;
	// The probe behind the pawn is tried only after the one ahead has failed.
	if (!ProbeLedge(CVK_Rappel, 1, CoopVolume->Rotation, User, Ledge) && !ProbeLedge(CVK_Rappel, 0, CoopVolume->Rotation, User, Ledge))
		return 0;
	// Steps back from the ledge, against the volume's facing, by three pawn radii, which is 120
	// units for a radius of 40.
	Location = FVector(Ledge.X, Ledge.Y, P->Location.Z) - F * (3.f * P->CollisionRadius);
	return 1;
}

UBOOL AECoopInteractDispatch::HackRopePlace(AController* User, FVector& Location)
{
	APawn* P = User->Pawn;
	// The rope's ledge is searched with the volume's facing reversed, unlike the rappel's.
	const FRotator Probe = HalfTurned(CoopVolume->Rotation);
	FVector Ledge;
	if (!ProbeLedge(CVK_HackRope, 1, Probe, User, Ledge) && !ProbeLedge(CVK_HackRope, 0, Probe, User, Ledge)) return 0;
	Location = Ledge + CoopVolume->Rotation.Vector().SafeNormal() * P->CollisionRadius;
	// The place is for a crouched pawn: a standing one is lowered by the height difference, a
	// crouched one keeps its height. With heights of 80 and 50 the standing pawn's place is 30
	// units lower.
	Location.Z = P->Location.Z - (P->IsCrouched() ? 0.f : CrouchOffset(P));
	return 1;
}

// Looks for a wall ahead of the pawn, or of the volume if its flags say so, and stands the move
// off from it along the wall's normal. With bNoPawnHit a pawn in the way does not count as a wall;
// IsReachable asks for that, the spawn does not.
UBOOL AECoopInteractDispatch::ShouldersPlace(AController* User, const FCoopVolumeView& View, FVector& Location, UBOOL bNoPawnHit)
{
	APawn* P = User->Pawn;
	const UBOOL bFromVolume = (View.Flags & CVF_ShouldersFromVolume) != 0;
	AActor* From = bFromVolume ? CoopVolume : static_cast<AActor*>(P);
	FVector HitLocation, HitNormal;
	AActor* Hit = P->Trace(HitLocation, HitNormal, From->LocalToWorld(FVector(COOP_PROBE_DISTANCE, 0.f, 0.f)), From->Location, FVector(0, 0, 0),
		nullptr, 1, 1);
	if (!Hit || (bNoPawnHit && Hit->IsPawnActor())) return 0;
	Location = HitLocation + HitNormal * COOP_SHOULDERS_STANDOFF;
	if (bFromVolume) Location.Z = P->Location.Z;
	// Comes after the height was taken from the pawn, so the correction to standing height applies
	// in both cases.
	if (P->IsCrouched()) Location.Z += CrouchOffset(P);
	return 1;
}

// Works out how far the player can move to each side within the volume's width. With a width of
// 400, a radius of 40 and a start 50 units right of centre, Room is 180, so 230 is free on the
// left and 130 on the right.
void AECoopInteractDispatch::SetRappelRooms(AECoopRplBtmInit* Rappel, AController* User, const FCoopVolumeView& View)
{
	APawn* P = User->Pawn;
	const FVector F = CoopVolume->Rotation.Vector().SafeNormal();
	const FVector D = FlatOffset(Rappel->Location, CoopVolume, P);
	const FLOAT Lateral = LateralOffset(D, F);
	const FLOAT HalfWidth = View.Width * 0.5f;
	const FLOAT Room = HalfWidth - P->CollisionRadius * 0.5f;
	// Within one radius of the border the near side gets exactly 0. At 170 units off centre with a
	// half width of 200 and a radius of 40, the remaining 30 count as none.
	const UBOOL bAtEdge = std::fabs(HalfWidth - Lateral) < P->CollisionRadius;
	// The volume's Y axis points to its right: a move on that side has the whole room to its left.
	if (D.Y * F.X - D.X * F.Y > 0.f)
	{
		Rappel->RoomLeft = Room + Lateral;
		Rappel->RoomRight = bAtEdge ? 0.f : Room - Lateral;
	}
	else
	{
		Rappel->RoomRight = Room + Lateral;
		Rappel->RoomLeft = bAtEdge ? 0.f : Room - Lateral;
	}
	DWORD Flags = appCoopFlagsOf(User);
	// The exact comparison works because the edge case assigns a literal 0. The bits are only
	// added here, on top of the flags the user already has.
	if (Rappel->RoomLeft == 0.f) Flags |= CCF_NoRoomLeft;
	if (Rappel->RoomRight == 0.f) Flags |= CCF_NoRoomRight;
	appSetCoopFlags(User, Flags);
}

// Returns null, leaving DispatchedInteraction as it was, if the place cannot be found or the
// volume names no class for the kind. Kind may differ from the volume's own kind: a rappel volume
// also makes the finishing half.
AECoopInteractObject* AECoopInteractDispatch::SpawnCoopInteraction(BYTE Kind, AController* User)
{
	APawn* P = User ? User->Pawn : nullptr;
	if (!P || !CoopVolume || !Level || Kind >= CVK_Count) return nullptr;
	const FCoopVolumeView View = FCoopVolumeView::Of(CoopVolume);
	FVector Location;
	FRotator Rotation = CoopVolume->Rotation;
	switch (Kind)
	{
	case CVK_Rappel:
		if (!RappelPlace(User, View, Location)) return nullptr;
		break;
	case CVK_RappelFinish:
	{
		AController* Partner = appOtherPlayer(User);
		APawn* PartnerPawn = Partner ? Partner->Pawn : nullptr;
		AECoopRplBtmInit* Theirs = Partner ? Cast<AECoopRplBtmInit>(appCurrentInteractionOf(Partner)) : nullptr;
		// The finishing half depends on a partner who already holds the bottom half and is not
		// busy.
		if (!PartnerPawn || !Theirs || PartnerBusy(Partner)) return nullptr;
		// The ledge is looked for ahead of the partner's feet, not the user's, and with the
		// direction of the partner's move.
		const FVector Probe = PartnerPawn->LocalToWorld(FVector(COOP_PROBE_DISTANCE, 0.f, -PartnerPawn->CollisionHeight));
		FVector Ledge;
		appFindLedgeNear(Partner, Probe, Theirs->Rotation, Ledge, 0);
		if (Ledge == Probe) return nullptr;
		const FVector Along = Theirs->Rotation.Vector().SafeNormal() * P->CollisionRadius;
		// Far apart in height, the user starts one radius past the ledge along the partner's move;
		// at similar heights, one radius short of it.
		const UBOOL bApart = std::fabs(PartnerPawn->Location.Z - P->Location.Z) >= COOP_HEIGHT_APART;
		Location = bApart ? Ledge + Along : Ledge - Along;
		Location.Z = P->Location.Z;
		// A rappel volume faces the way of the first half, so the finishing half is turned round.
		// A volume of the finishing kind keeps its facing.
		if (View.Kind == CVK_Rappel) Rotation = HalfTurned(Rotation);
		break;
	}
	case CVK_HackRope:
		if (!HackRopePlace(User, Location)) return nullptr;
		break;
	default:
		if (!ShouldersPlace(User, View, Location, 0)) return nullptr;
		break;
	}
	if (!View.Classes[Kind]) return nullptr;
	AECoopInteractObject* Made = Cast<AECoopInteractObject>(Level->SpawnActor(View.Classes[Kind], NAME_None, Location, Rotation, nullptr, 0, 0, LevelInfo));
	DispatchedInteraction = Made;
	if (AECoopRplBtmInit* Rappel = Kind == CVK_Rappel ? Cast<AECoopRplBtmInit>(Made) : nullptr) SetRappelRooms(Rappel, User, View);
	return Made;
}

void AECoopInteractDispatch::InitInteract(AController* User, BYTE Kind)
{
	AController* Partner = appOtherPlayer(User);
	AEInteractObject* Theirs = Partner ? appCurrentInteractionOf(Partner) : nullptr;
	// A move that is already there, for instance one spawned through the script native, is used as
	// it is.
	if (!DispatchedInteraction && CoopVolume)
	{
		const FCoopVolumeView View = FCoopVolumeView::Of(CoopVolume);
		switch (View.Kind)
		{
		case CVK_Rappel:
		{
			// The partner already waits at the bottom: this start is the finishing half.
			const BYTE Made = Cast<AECoopRplBtmInit>(Theirs) ? CVK_RappelFinish : CVK_Rappel;
			AECoopInteractObject* I = SpawnCoopInteraction(Made, User);
			if (AECoopRplBtmInit* Rappel = Made == CVK_Rappel ? Cast<AECoopRplBtmInit>(I) : nullptr) Rappel->VolumeValue = View.Value;
			break;
		}
		case CVK_RappelFinish:
			SpawnCoopInteraction(CVK_RappelFinish, User);
			break;
		case CVK_HackRope:
			// For the rope, and likewise for the shoulders below, both players share one object:
			// the second joins the partner's instead of spawning another.
			if (AECoopHackRope* Rope = Cast<AECoopHackRope>(Theirs)) DispatchedInteraction = Rope;
			else if (AECoopHackRope* Made = Cast<AECoopHackRope>(SpawnCoopInteraction(CVK_HackRope, User))) Made->VolumeValue = View.Value;
			break;
		case CVK_Shoulders:
			if (AECoopTeammateShoulders* Boost = Cast<AECoopTeammateShoulders>(Theirs)) DispatchedInteraction = Boost;
			else SpawnCoopInteraction(CVK_Shoulders, User);
			break;
		default:
			break;
		}
	}
	if (DispatchedInteraction)
	{
		// The move becomes the user's current interaction before its own start runs. The base
		// start at the end runs even when nothing was dispatched.
		appSetCurrentInteraction(User, DispatchedInteraction);
		DispatchedInteraction->InitInteract(User, Kind);
		DispatchFlags |= CDF_Dispatched;
	}
	AEInteractObject::InitInteract(User, Kind);
}

// Writes to the user's own dispatch interaction, which need not be this object. A refused place
// sets a flag there and does not by itself make IsReachable return 0.
void AECoopInteractDispatch::MarkPlace(AController* User, UBOOL bAllowed)
{
	AECoopInteractDispatch* Own = appDispatchInteractionOf(User);
	if (!Own) return;
	if (bAllowed) Own->InteractFlags &= ~IF_UnavailableInCoop;
	else Own->InteractFlags |= IF_UnavailableInCoop;
}

// The user's pawn and Theirs must not be null. Being on the wanted side is not enough: a cosine of
// 0.1 is too near the dividing line and fails.
UBOOL AECoopInteractDispatch::JoinTest(AController* User, AEInteractObject* Theirs, INT WantedSide)
{
	INT Side = 0;
	FLOAT Cosine = 0.f;
	appClassifySide(User->Pawn->Location - Theirs->Location, Theirs->Rotation, Side, Cosine);
	return Side == WantedSide && std::fabs(Cosine) >= SIDE_MARGIN;
}

UBOOL AECoopInteractDispatch::IsReachable()
{
	AController* User = UserController;
	AController* Partner = User ? appOtherPlayer(User) : nullptr;
	APawn* P = User ? User->Pawn : nullptr;
	// A dispatch that is already running is not offered again, and without a partner no kind of
	// volume is.
	if (IsDispatched() || !P || !CoopVolume || !Partner || !appDispatchInteractionOf(User)) return 0;
	AECoopInteractDispatch* PartnerDispatch = appDispatchInteractionOf(Partner);
	// While the partner's dispatch is running in another volume, this one is not offered.
	if (PartnerDispatch && PartnerDispatch->IsDispatched() && PartnerDispatch->CoopVolume != CoopVolume) return 0;
	APawn* PartnerPawn = Partner->Pawn;
	AEInteractObject* Theirs = appCurrentInteractionOf(Partner);
	const FCoopVolumeView View = FCoopVolumeView::Of(CoopVolume);
	const FVector PawnFacing = P->Rotation.Vector().SafeNormal();
	const FVector VolumeFacing = CoopVolume->Rotation.Vector().SafeNormal();
	const FVector Cylinder(P->CollisionRadius, P->CollisionRadius, P->CollisionHeight);
	switch (View.Kind)
	{
	case CVK_Rappel:
		if (Theirs && Theirs->CoopType == CT_RappelBottom && PartnerDispatch && PartnerPawn)
		{
			if (PartnerBusy(Partner)) return 0;
			MarkPlace(User, 1);
			AECoopRplBtmInit* Rappel = Cast<AECoopRplBtmInit>(Theirs);
			// With enough height between the players the side does not matter, so the place stays
			// allowed. At similar heights the side test below decides.
			if (std::fabs(P->Location.Z - PartnerPawn->Location.Z) > COOP_HEIGHT_APART)
			{
				if (Rappel) Rappel->RappelFlags &= ~CRF_HeightsClose;
				return 1;
			}
			if (Rappel) Rappel->RappelFlags |= CRF_HeightsClose;
			MarkPlace(User, JoinTest(User, Theirs, 0));
			return 1;
		}
		else
		{
			if (P->Location.Z <= CoopVolume->Location.Z) return 0;
			FVector Ledge;
			// The order of the terms matters: ProbeLedge fills Ledge, which the free-space check
			// then reads. The checked point is the same one RappelPlace computes.
			const UBOOL bAllowed = (VolumeFacing | PawnFacing) > RAPPEL_FACING_AGREEMENT &&
				ProbeLedge(CVK_Rappel, 1, CoopVolume->Rotation, User, Ledge) &&
				FreeFor(P, FVector(Ledge.X, Ledge.Y, P->Location.Z) - VolumeFacing * (3.f * P->CollisionRadius), Cylinder);
			MarkPlace(User, bAllowed);
			return 1;
		}
	case CVK_RappelFinish:
		return 1;
	case CVK_HackRope:
		if (Cast<AECoopHackRope>(Theirs) && PartnerDispatch && PartnerPawn)
		{
			// With a standing-to-crouching difference of 30 the players may be up to 40 units
			// apart in height.
			if (std::fabs(P->Location.Z - PartnerPawn->Location.Z) > CrouchOffset(P) + HACKROPE_HEIGHT_SLACK || PartnerBusy(Partner)) return 0;
			MarkPlace(User, JoinTest(User, Theirs, 0));
			return 1;
		}
		else
		{
			if (P->Location.Z <= CoopVolume->Location.Z) return 0;
			FVector Place;
			// HackRopePlace has to succeed before FreeFor, since it fills Place.
			const UBOOL bAllowed = (VolumeFacing | PawnFacing) > HACKROPE_FACING_AGREEMENT && HackRopePlace(User, Place) &&
				FreeFor(P, Place, Cylinder);
			MarkPlace(User, bAllowed);
			return 1;
		}
	case CVK_Shoulders:
		if (Cast<AECoopTeammateShoulders>(Theirs) && PartnerDispatch)
		{
			if (PartnerBusy(Partner)) return 0;
			// The boosted player stands on the other side of the one who lifts.
			MarkPlace(User, JoinTest(User, Theirs, 1));
			return 1;
		}
		else
		{
			FVector Place;
			// The checked box is slightly narrower than the pawn, because the place lies close to
			// a wall. The lower limit keeps a very small radius from giving a negative extent.
			const FLOAT Inset = std::max(0.f, P->CollisionRadius - SHOULDERS_CHECK_INSET);
			const UBOOL bAllowed = ShouldersPlace(User, View, Place, 1) && FreeFor(P, Place, FVector(Inset, Inset, P->CollisionHeight));
			MarkPlace(User, bAllowed);
			return 1;
		}
	default:
		return 0;
	}
}

static void intAECoopInteractDispatchexecSpawnCoopInteraction(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The parameters are read in the order the script passes them, and reading has to be finished
	// before the call is made.
	P_GET(BYTE, Kind)
	P_GET(UObject*, User)
	P_FINISH
	if (AECoopInteractDispatch* D = GameplayNativeSelf<AECoopInteractDispatch>(Self, Stack)) D->SpawnCoopInteraction(Kind, Cast<AController>(User));
}
// The number links this function to its script declaration, so both have to carry the same one.
IMPLEMENT_NATIVE_FUNCTION(intAECoopInteractDispatchexecSpawnCoopInteraction, 2508)
