/*
 * Decides what thrown or launched ammunition does when it touches something, and how some of it is
 * seen. The dart halves its target's health and is destroyed, the camera sticks to a surface or
 * drops off, and the ring knocks pawns and shatters flagged objects in flight. The flash grenade
 * turns viewing angle and distance into a blinding strength for players, and the smoke grenade
 * answers visibility queries by sampling points around itself. Effects on other actors mostly
 * travel as named events with a parameter block.
 */
#include "gameplay/Inventory/EThrownAmmo.h"
#include "gameplay/Objects/PawnState.h"

#include "core/Base/Hashes.h"
#include "core/Math/CheckResult.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Audio/ActorSound.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/Level/PlayerController.h"
#include "engine/World/Model.h"
#include "game/Pawns/EPawn.h"
#include "game/Volumes/EVolume.h"
#include "gameplay/Inventory/EWeapon.h"
#include "gameplay/Inventory/EWeaponAttachment.h"
#include "gameplay/Objects/EGameplayObject.h"

#include <cmath>

IMPLEMENT_CLASS(AEShockDart)
IMPLEMENT_CLASS(AEStickyCamera)
IMPLEMENT_CLASS(AEImpactRing)
IMPLEMENT_CLASS(AEGazGrenade)
IMPLEMENT_CLASS(AEFlashGrenade)
IMPLEMENT_CLASS(AEFragGrenade)
IMPLEMENT_CLASS(AESmokeGrenade)

namespace
{
	const UBOOL GThrownAmmoInstalled = appInstallStaticClassAccessor(TEXT("AEShockDart"), &AEShockDart::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEStickyCamera"), &AEStickyCamera::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEImpactRing"), &AEImpactRing::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEGazGrenade"), &AEGazGrenade::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEFlashGrenade"), &AEFlashGrenade::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEFragGrenade"), &AEFragGrenade::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AESmokeGrenade"), &AESmokeGrenade::StaticClass);

	// Actors that take no sticky camera (the second flag word), and the bit of
	// the third that marks a place a camera sits oddly on.
	constexpr DWORD RefusesCameraB = 1u << 2;
	constexpr DWORD OddPlaceC = 1u << 19;
	// A gameplay object's flag that keeps cameras off it.
	constexpr DWORD NoCameraObject = 1u << 1;
	// The camera's trace back onto the surface: the world and what blocks.
	constexpr DWORD CameraTraceFlags = 0x17;
	// A camera falls off a surface hit against its facing by more than this.
	constexpr FLOAT FallOffDot = -0.5f;
	// Set in RingFlags once the hit sound has played, so later bumps stay silent.
	constexpr DWORD HitSoundPlayed = 0x1;

	// Handed to RaiseEvent by raw address, so the layout must agree with what the event expects.
	struct FTakeHitParms { INT Damage; };
	struct FFlashBlindParms
	{
		FLOAT Strength;
		FLOAT Factor;
	};

	// The damage event names bones, not bone codes: a code travels as no bone.
	FShotDamageParms Damage(INT Amount, APawn* Instigator, const FVector& At, const FVector& Normal, const FVector& Momentum, BYTE Type)
	{
		FShotDamageParms P;
		P.Damage = Amount;
		P.Instigator = Instigator;
		P.HitLocation = At;
		P.HitNormal = Normal;
		P.Momentum = Momentum;
		P.DamageType = Type;
		return P;
	}

	APawn* HolderPawnOf(const AEInventoryItem* Item) { return Item->HolderController ? Item->HolderController->Pawn : nullptr; }

	UBOOL OnPawnChain(AActor* A)
	{
		// Following Base makes anything attached to a pawn count as that pawn. The limit of 64
		// ends the walk if the links ever form a loop.
		for (INT Depth = 0; A && Depth < 64; A = A->Base, ++Depth)
			if (A->IsPawnActor() || A->IsA(APawn::StaticClass())) return 1;
		return 0;
	}
}

UBOOL AESecondaryAmmo::HandleContact(const FVector& Direction, const FVector& HitNormal, UBOOL bMissed, AActor* HitActor)
{
	(void)Direction; (void)HitNormal; (void)bMissed; (void)HitActor;
	// Makes the item visible on contact; the dart and the camera call this before their own
	// handling.
	ActorFlags3 &= ~static_cast<DWORD>(AF3_Hidden);
	return 0;
}

// --- Shock dart ---------------------------------------------------------------------------------

INT AEShockDart::DamageFor(AActor* HitActor)
{
	// Half of the current value in whole numbers: 75 gives 37, and 1 gives 0.
	if (APawn* Pawn = Cast<APawn>(HitActor)) return Pawn->Health / 2;
	if (AEGameplayObject* O = Cast<AEGameplayObject>(HitActor)) return O->HitPoints / 2;
	return 0;
}

UBOOL AEShockDart::HandleContact(const FVector& Direction, const FVector& HitNormal, UBOOL bMissed, AActor* HitActor)
{
	AESecondaryAmmo::HandleContact(Direction, HitNormal, bMissed, HitActor);
	// The volume around the dart reacts whatever was struck, even when HitActor is null.
	if (AEVolume* Volume = Cast<AEVolume>(PhysicsVolume)) Volume->DamageTouchingActors(Location);
	const INT D = DamageFor(HitActor);
	// The sound needs a nonzero amount, but the event below reaches any struck actor, even with 0.
	if (D != 0) appActorPlaySound(this, ShockSound, 0);
	if (HitActor)
	{
		FShotDamageParms P = Damage(D, HolderPawnOf(this), Location, HitNormal, Direction * 50.f, DAMAGE_Shock);
		HitActor->RaiseEvent(FName(TEXT("TakeDamage")), &P);
	}
	// Destruction comes last because the damage block above reads the dart's holder and location.
	if (Level) Level->DestroyActor(this);
	return 1;
}

// --- Sticky camera -----------------------------------------------------------------------------

UBOOL AEStickyCamera::CanStickTo(AActor* HitActor)
{
	// Null is refused here, which lets HandleContact use HitActor freely once this has agreed.
	// Things riding on a pawn are refused like the pawn itself.
	if (!HitActor || OnPawnChain(HitActor) || HitActor->HasFlag2(RefusesCameraB) || HitActor->IsA(AEStickyCamera::StaticClass())) return 0;
	const AEGameplayObject* O = Cast<AEGameplayObject>(HitActor);
	return !O || !(O->ObjectFlags & NoCameraObject);
}

UBOOL AEStickyCamera::HandleContact(const FVector& Direction, const FVector& HitNormal, UBOOL bMissed, AActor* HitActor)
{
	AESecondaryAmmo::HandleContact(Direction, HitNormal, bMissed, HitActor);
	if (!CanStickTo(HitActor))
	{
		ProcessHitWall(HitNormal, HitActor);
		return 1;
	}
	SetBase(HitActor, FVector(0, 0, 1), 1);
	const UBOOL bOdd = bMissed || HitActor->HasFlag3(OddPlaceC) || (PhysicsVolume && PhysicsVolume->HasFlag3(OddPlaceC));
	if (bOdd) CameraFlags |= SCAM_OddPlacement;
	else CameraFlags &= ~static_cast<DWORD>(SCAM_OddPlacement);
	if (Level)
	{
		FCheckResult Hit(1.f);
		// Starting three radii back along the flight lets the trace meet the surface from outside
		// even if the camera has sunk into it. With a unit Direction and radius 4 it begins 12
		// units back.
		const FVector From = Location - Direction * (3.f * CollisionRadius);
		Level->SingleLineCheck(Hit, this, Location, From, CameraTraceFlags, FVector(CollisionRadius, CollisionRadius, CollisionHeight));
		if (Hit.Time < 1.f)
		{
			// A time below 1 means the trace was stopped. The camera is set one radius off the
			// surface and turned along its normal, the facing that ProcessHitWall later compares
			// with.
			Level->FarMoveActor(this, Hit.Location + Hit.Normal * CollisionRadius, 0, 1);
			SetRotation(Hit.Normal.Rotation());
		}
	}
	SetCollision(1);
	ActorFlags1 |= (1u << 21) | (1u << 22);
	return 0;
}

void AEStickyCamera::ProcessHitWall(const FVector& HitNormal, AActor* Wall)
{
	// Still in flight: striking a pawn, or something carried by one, gets the base handling, and
	// anything else destroys the camera.
	if (Physics == PM_Falling)
	{
		if (OnPawnChain(Wall)) AESecondaryAmmo::ProcessHitWall(HitNormal, Wall);
		else RaiseEvent(FName(TEXT("DestroyObject")));
		return;
	}
	const FVector Facing = Rotation.Vector();
	// A dot of -0.5 is an angle of 120 degrees, so only a normal pointing well against the
	// camera's facing destroys it; at 90 degrees it is knocked loose below.
	if (Base && (HitNormal | Facing) < FallOffDot)
	{
		RaiseEvent(FName(TEXT("DestroyObject")));
		return;
	}
	ObjectFlags |= GOF_HurtOnImpact;
	AESecondaryAmmo::ProcessHitWall(HitNormal, Wall);
	// Set after the base handling so that this velocity is the one that stays. The factor runs
	// from 5 to 80, and a normal parallel to the facing doubles it, giving speeds of 10 to 160.
	Velocity = (HitNormal + Facing) * (5.f + 75.f * appFrand());
	FTakeHitParms P{0};
	RaiseEvent(FName(TEXT("TakeHit")), &P);
}

// --- Impact ring -------------------------------------------------------------------------------

void AEImpactRing::KnockOf(INT BoneCode, BYTE& DamageType, INT& Bone)
{
	// Five codes collapse into a knock on bone 1 and the rest pass through with type 0: code 16
	// gives bone 1, code 7 stays 7.
	switch (BoneCode)
	{
	case 1: case 2: case 9: case 16: case 17:
		DamageType = DAMAGE_Knock;
		Bone = 1;
		return;
	default:
		DamageType = 0;
		Bone = BoneCode;
	}
}

void AEImpactRing::ProcessBump(AActor* Other)
{
	if (Physics != PM_Falling)
	{
		AESecondaryAmmo::ProcessBump(Other);
		return;
	}
	APawn* Thrower = HolderPawnOf(this);
	// Returning without a state change lets the ring fly on past its thrower.
	if (!Other || Other == Thrower) return;
	// A pawn bumped at or below the knock speed gets no knock and goes on to the object test.
	if (Other->IsA(APawn::StaticClass()) && Velocity.Size() > IMPACTRING_KnockSpeed)
	{
		BYTE Type = 0;
		INT Bone = 0;
		KnockOf(0, Type, Bone);
		if (!(RingFlags & HitSoundPlayed))
		{
			appActorPlaySound(this, HitSound, 0);
			RingFlags |= HitSoundPlayed;
		}
		FShotDamageParms P = Damage(0, Thrower, Location, Velocity, Velocity, Type);
		Other->RaiseEvent(FName(TEXT("TakeDamage")), &P);
		if (AEPawn* Knocked = Cast<AEPawn>(Other)) Knocked->PlayHitReaction(Type, Velocity, static_cast<BYTE>(Bone));
	}
	else if (AEGameplayObject* O = Cast<AEGameplayObject>(Other))
	{
		// The damage equals all the object's remaining hit points, so one blow covers them
		// whatever their number.
		if (O->DamageFlags & GDF_ShatterOnImpact) O->ProcessDamage(O->HitPoints, 0, O->Location, Velocity);
	}
	// A bump in flight ends the ring whether or not it had an effect, unless it met the thrower or
	// nothing.
	appGotoStateSafe(this, TEXT("s_Dying"));
}

// --- Flash grenade -----------------------------------------------------------------------------

void AEFlashGrenade::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("FlashCloseRange"), CPP_PROPERTY_OFFSET(FlashCloseRange), NMK_Float},
		{TEXT("FlashCone"), CPP_PROPERTY_OFFSET(FlashCone), NMK_Float},
		{TEXT("FlashMin"), CPP_PROPERTY_OFFSET(FlashMin), NMK_Float},
		{TEXT("FlashMax"), CPP_PROPERTY_OFFSET(FlashMax), NMK_Float},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

FLOAT AEFlashGrenade::StrengthAt(FLOAT Angle, FLOAT Distance) const
{
	const FLOAT Half = FlashCone / 2.f;
	// Falls evenly from FlashMax dead ahead to FlashMin at the cone's edge, and is 0 outside. With
	// a cone of 90, a minimum of 2 and a maximum of 10, an angle of 22.5 gives 2 + 0.5 * 8 = 6.
	// Testing Half first avoids a division by zero.
	FLOAT S = Half > 0.f && Angle < Half ? FlashMin + (1.f - Angle / Half) * (FlashMax - FlashMin) : 0.f;
	// Close to the blast, looking away does not help: the strength is raised to at least FlashMin.
	if (Distance <= FlashCloseRange && S < FlashMin) S = FlashMin;
	return S;
}

void AEFlashGrenade::AffectBlastVictim(AActor* Victim, FLOAT Distance, const FVector& Direction)
{
	APawn* Pawn = Cast<APawn>(Victim);
	APlayerController* C = Pawn ? Cast<APlayerController>(Pawn->Controller) : nullptr;
	if (!C || !Pawn->IsPlayerPawn()) return;
	// Direction is negated so that angle 0 means looking straight against it and 180 means looking
	// along it.
	const double Dot = static_cast<double>(-Direction | Pawn->Rotation.Vector());
	// Rounding can push the dot of two unit vectors just past 1, where acos returns NaN, hence the
	// clamp.
	const FLOAT Angle = static_cast<FLOAT>(std::acos(Dot < -1.0 ? -1.0 : (Dot > 1.0 ? 1.0 : Dot)) * 180.0 / 3.14159265358979323846);
	const FLOAT S = StrengthAt(Angle, Distance);
	if (S <= 0.f) return;
	// The controller has no flash blinding of its own yet: its script is told.
	FFlashBlindParms P{S, 1.f - Angle / 180.f};
	// The second value runs from 1 at angle 0 to 0 at 180, so 45 degrees sends 0.75.
	C->RaiseEvent(FName(TEXT("StartFlashBlind")), &P);
}

INT AEStickyCamera::IsUnseenBy(AActor* Viewer, INT Sample, UBOOL bCheckLight)
{
	if (AESecondaryAmmo::IsUnseenBy(Viewer, Sample, bCheckLight)) return 1;
	// This can only add reasons to be unseen, as a yes from the base has already returned. Squared
	// lengths spare the square root.
	if (PriorityByte == STICKYCAM_FarHiddenPriority && Viewer &&
		(Viewer->Location - Location).SizeSquared() > STICKYCAM_HiddenBeyond * STICKYCAM_HiddenBeyond)
		return 1;
	return 0;
}

FVector AESmokeGrenade::TestPoint(INT Point) const
{
	const FLOAT H = SmokeRadius * SmokeRadiusScale;
	static const FLOAT Signs[SMOKE_TestPoints][3] = {
		{0, 0, 1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {1, 1, 1}, {1, -1, 1}, {-1, 1, 1}, {-1, -1, 1}};
	// Out-of-range points use the first or last row. Point 0 is above, 1 to 4 are at the sides and
	// 5 to 8 at the upper corners: with H at 100, point 5 is offset by (100, 100, 100).
	const INT i = Point < 0 ? 0 : (Point >= SMOKE_TestPoints ? SMOKE_TestPoints - 1 : Point);
	return Location + FVector(Signs[i][0] * H, Signs[i][1] * H, Signs[i][2] * H);
}

// Outside the plain priority the answer has three values: 0 for seen, 1 for unseen, and 2 for
// hidden at this point with further points left to try.
INT AESmokeGrenade::IsUnseenBy(AActor* Viewer, INT Point, UBOOL bCheckLight)
{
	if (PriorityByte == SMOKE_PlainTestPriority) return AEInventoryItem::IsUnseenBy(Viewer, Point, bCheckLight);
	if (!Viewer || !Level) return 1;
	// Zones that cannot see each other hide the smoke whatever the points say.
	if (!appZoneSeesZone(this, Viewer)) return 1;
	// The centre is tried only with the first point, and with the smoke's blocker still answering
	// traces.
	if (Point == 0 && Viewer->HasLineOfSight(Location, this)) return 0;
	if (SmokeRadius <= 0.f) return 1;
	FVector At = TestPoint(Point);
	FCheckResult Hit;
	// A zero result means something stopped the trace from the centre. The point is pulled back to
	// that hit, so no sample lies beyond a wall.
	if (!Level->SingleLineCheck(Hit, this, At, Location, SMOKE_PointTraceFlags)) At = Hit.Location;
	// The smoke's own blocker must not stand between the viewer and the point it tests:
	// it answers no trace for the test, and then as it did before.
	BYTE Saved[8] = {};
	if (SmokeBlocker)
		for (INT c = 0; c < 8; ++c) Saved[c] = SmokeBlocker->ChannelResponse[c], SmokeBlocker->ChannelResponse[c] = 0;
	// The answer is held in a local so that the blocker's responses are restored before either
	// return.
	const UBOOL bSeen = Viewer->HasLineOfSight(At, this) != 0;
	if (SmokeBlocker)
		for (INT c = 0; c < 8; ++c) SmokeBlocker->ChannelResponse[c] = Saved[c];
	if (bSeen) return 0;
	return Point < SMOKE_TestPoints - 1 ? 2 : 1;
}
