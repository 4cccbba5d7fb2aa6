/*
 * Gives an AI-driven pawn its body side: what it sees, how it turns its head and flashlight hand,
 * when it may be culled, how it answers hits and bumps, and how its hat is worn and lost.
 * Decisions that depend on the NPC's mind are asked of ControllerLink, which SetAIController
 * stores together with AIController; without a link the queries fall back to neutral answers and
 * the notifications do nothing. Sight runs from CheckSight through IsPointInViewCone to
 * GetViewPoint, whose eye is cached behind a bit in AIPawnFlags. HandAimRotation is shared by the
 * two flashlight methods: aiming writes it and relaxing fades out from it.
 */
#include "game/Pawns/EAIPawn.h"
#include "game/Pawns/NpcControllerLink.h"
#include "game/Pawns/PawnVisibility.h"
#include "../Rules/GameNativeMembers.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/SafeArith.h"
#include "core/Object/NativeRegistry.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Package/UnLinker.h"
#include "core/Script/CoreNatives.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Level/ActiveZones.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/Mesh/BoneFrames.h"
#include "engine/Mesh/SkeletalMesh.h"
#include "engine/Mesh/StaticMesh.h"
#include "core/Math/MathFunctions.h"

#include <cmath>
#include <cstring>

IMPLEMENT_CLASS(AEAIPawn)

namespace
{
	// The constant exists for its initializer, which installs the accessor while the program's
	// globals are being set up.
	const UBOOL GEAIPawnInstalled = appInstallStaticClassAccessor(TEXT("AEAIPawn"), &AEAIPawn::StaticClass);

	// Within this distance of the eye, an NPC whose link grants near sight notices whatever lies
	// in its front half-space, whatever the cone's angles.
	constexpr FLOAT NearSightDistance = 200.f;
	// An aware NPC beyond this share of its squared sight radius tells the group where its enemy is.
	constexpr FLOAT OuterSightShare = 0.8f;
	// Inclusive: awareness 121 still needs the view cone, 122 no longer does.
	constexpr BYTE UnawareLimit = 121;
	// Degrees; the pitch partner of WideLookYawLimit, used by LookAtPoint in the alternate armed
	// set.
	constexpr FLOAT WidePitchLimit = 80.f;

	// A frame looking along Direction from Origin: the third axis is the view, the
	// first points up. The side axis is made unit: from a pitched view the cross
	// product alone is shorter by the pitch's cosine, which would widen the cone.
	FCoords LookFrame(const FVector& Origin, const FVector& Direction)
	{
		FCoords F;
		F.Origin = Origin;
		F.ZAxis = Direction.SafeNormal();
		// Within about 8 degrees of vertical the world's up axis is nearly parallel to the view
		// and their cross product nearly vanishes, so the Y axis stands in as the helper.
		F.XAxis = std::fabs(F.ZAxis.Z) > 0.99f ? FVector(0, 1, 0) : FVector(0, 0, 1);
		F.YAxis = (F.ZAxis ^ F.XAxis).SafeNormal();
		// The helper was only roughly perpendicular to the view; crossing the two finished axes
		// gives the true up. For a level view along +X the side comes out as -Y and up as +Z.
		F.XAxis = F.YAxis ^ F.ZAxis;
		return F;
	}
}

// Registers the members by name with the class and then fills in the defaults that a script class
// may override.
void AEAIPawn::StaticConstructor()
{
	// A third value in an entry is the array length and must match the member's declaration; the
	// object array also names the class of its elements.
	const FGameMember Members[] = {
		{GAME_MEMBER(AIPawnFlags), GMK_Int}, {GAME_MEMBER(AIController), GMK_Object}, {GAME_MEMBER(HandAimRotation), GMK_Rotator},
		{GAME_MEMBER(PairPartner), GMK_Object}, {GAME_MEMBER(PairTimer), GMK_Float}, {GAME_MEMBER(HatActor), GMK_Object},
		{GAME_MEMBER(HatMesh), GMK_Object}, {GAME_MEMBER(HatBone), GMK_Name},
		{GAME_MEMBER(NPCSightHalfAngleV), GMK_Float}, {GAME_MEMBER(NPCSightHalfAngleH), GMK_Float}, {GAME_MEMBER(NPCSightRadius), GMK_Float},
		{GAME_MEMBER(HitReactionAnim), GMK_Name}, {GAME_MEMBER(HitReactionAnims), GMK_Name, 5},
		{GAME_MEMBER(LookLimit), GMK_Float}, {GAME_MEMBER(WideLookYawLimit), GMK_Float},
		{GAME_MEMBER(InitialGoalType), GMK_Byte}, {GAME_MEMBER(InitialGoalTag), GMK_Name}, {GAME_MEMBER(InitialGoalTarget), GMK_Object},
		{GAME_MEMBER(InitialGoalWait), GMK_Byte}, {GAME_MEMBER(InitialGoalFocus), GMK_Object}, {GAME_MEMBER(InitialGoalAnim), GMK_Name},
		{GAME_MEMBER(RestartGoalType), GMK_Byte}, {GAME_MEMBER(RestartGoalTag), GMK_Name}, {GAME_MEMBER(RestartGoalTarget), GMK_Object},
		{GAME_MEMBER(RestartGoalWait), GMK_Byte}, {GAME_MEMBER(RestartGoalFocus), GMK_Object}, {GAME_MEMBER(RestartGoalAnim), GMK_Name},
		{GAME_MEMBER(StartGroup), GMK_Object}, {GAME_MEMBER(StartTeam), GMK_Byte},
		{GAME_MEMBER(GroupObject), GMK_Object}, {GAME_MEMBER(TeamByte), GMK_Byte}, {GAME_MEMBER(ActiveCount), GMK_Int}, {GAME_MEMBER(AlarmSearchFlags), GMK_Int}, {GAME_MEMBER(TransitionAnim), GMK_Name},
		{GAME_MEMBER(CrouchTransitionAnim), GMK_Name}, {GAME_MEMBER(TransitionAnimB), GMK_Name}, {GAME_MEMBER(TransitionParam), GMK_Int},
		{GAME_MEMBER(ArmedItem), GMK_Object}, {GAME_MEMBER(PatternClass), GMK_Object}, {GAME_MEMBER(AIFlagWord), GMK_Int},
		{GAME_MEMBER(ReactTurnAnims), GMK_Name, 2}, {GAME_MEMBER(ReactLookTurnAnims), GMK_Name, 2},
		{GAME_MEMBER(ReactLargeTurnAnim), GMK_Name}, {GAME_MEMBER(ReactTurnAroundAnim), GMK_Name},
		{GAME_MEMBER(ReactAlertAnims), GMK_Name, 2}, {GAME_MEMBER(ReactAlertFallbackAnim), GMK_Name},
		{GAME_MEMBER(ReactWeaponAnims), GMK_Name, 2},
		{GAME_MEMBER(SearchActors), NMK_ObjectArray, 1, AActor::StaticClass()},
		{GAME_MEMBER(bLit), GMK_Int}, {GAME_MEMBER(bExposed), GMK_Int},
	};
	appRegisterGameMembers(GetClass(), Members, appGameMemberCount(Members));
	// Every NPC is an AI pawn: the sight, collision and culling code tell it by this bit.
	ActorFlags2 |= PawnAIActorBit;
	ActorFlags2 &= ~static_cast<DWORD>(AF2_IsPlayerPawn);
	// Half angles in degrees, so the default cone is 70 degrees high and 140 wide, reaching
	// NPCSightRadius units.
	NPCSightHalfAngleV = 35.f;
	NPCSightHalfAngleH = 70.f;
	NPCSightRadius = 2500.f;
	LookLimit = 70.f;
	WideLookYawLimit = 100.f;
	GroundSpeed = 206.f;
	// The stock body's reaction set; a script class with a body of its own names its own.
	ReactTurnAnims[0] = FName(TEXT("ReacStNmLt0"));
	ReactTurnAnims[1] = FName(TEXT("ReacStNmRt0"));
	// In the paired reaction arrays index 0 holds the Lt sequence and index 1 the Rt one, except
	// for the weapon pair, which is Out and In.
	ReactLookTurnAnims[0] = FName(TEXT("ReacStNmLt1"));
	ReactLookTurnAnims[1] = FName(TEXT("ReacStNmRt1"));
	ReactLargeTurnAnim = FName(TEXT("ReacStNmBk0"));
	ReactTurnAroundAnim = FName(TEXT("ReacStAlBk0"));
	ReactAlertAnims[0] = FName(TEXT("ReacStAlLt0"));
	ReactAlertAnims[1] = FName(TEXT("ReacStAlRt0"));
	ReactAlertFallbackAnim = FName(TEXT("ReacStAlFd0"));
	ReactWeaponAnims[0] = FName(TEXT("WeapStNmOut0"));
	ReactWeaponAnims[1] = FName(TEXT("WeapStNmIn0"));
}

// Sets both pointers together: a null controller also drops the link, even if one was passed in.
void AEAIPawn::SetAIController(AController* InController, FNpcControllerLink* InLink)
{
	AIController = InController;
	ControllerLink = InController ? InLink : nullptr;
}

// The transition is aborted first, while the mesh and its instance are still there for the link to
// work on.
void AEAIPawn::ReleaseMesh()
{
	if (FNpcControllerLink* Link = GetNpcLink()) Link->AbortTransition();
	AEPawn::ReleaseMesh();
}

void AEAIPawn::PostLoad()
{
	AEPawn::PostLoad();
	// Walks from the end because Remove shifts later entries down; going forward, the second of
	// two adjacent nulls would be skipped.
	for (INT i = ListedActors.Num() - 1; i >= 0; --i)
		if (!ListedActors(i)) ListedActors.Remove(i);
}

// Outside the editor this returns null even when the pawn has a mesh. In the editor a pawn without
// one gets the stock mesh and an instance for it; if the quiet load finds nothing, the result is
// still null.
UMesh* AEAIPawn::EnsureEditorMesh()
{
	if (!GIsEditor) return nullptr;
	if (!Mesh)
		if (UMesh* Stock = Cast<USkeletalMesh>(appLoadObjectByPath(USkeletalMesh::StaticClass(), nullptr, TEXT("NPC.NPCA"), nullptr, LOAD_QuietMissing)))
		{
			Mesh = Stock;
			MeshInstance = Mesh->MeshGetInstance(this);
		}
	return Mesh;
}

void AEAIPawn::ClearKeyedReference(QWORD Key)
{
	// The key is split over two 32-bit halves, so high 5 and low 7 match 0x0000000500000007. The
	// cast precedes the shift to keep it in 64 bits. Matching records stay in the list with their
	// high half zeroed, and the loop goes on so that duplicates are cleared too.
	for (FKeyedVolumeRecord& R : VolumeRecords)
		if ((static_cast<QWORD>(R.KeyHigh) << 32 | R.KeyLow) == Key) R.KeyHigh = 0;
}

void AEAIPawn::SwapListedActors(INT I, INT J)
{
	if (!ListedActors.IsValidIndex(I) || !ListedActors.IsValidIndex(J)) return;
	UObject* Held = ListedActors(I);
	ListedActors(I) = ListedActors(J);
	ListedActors(J) = Held;
}

// Returns the new entry's index. Nulls and duplicates are not filtered here; PostLoad drops the
// nulls.
INT AEAIPawn::AddListedActor(UObject* Object)
{
	return ListedActors.AddItem(Object);
}

// An index out of range is ignored. Entries after the removed one move down, so indices held for
// them go stale.
void AEAIPawn::RemoveListedActorAt(INT Index)
{
	if (ListedActors.IsValidIndex(Index)) ListedActors.Remove(Index);
}

// Answers whether the pawn may be put to sleep. The two vetoes come first, since root motion or
// the link's refusal must hold even for a body nobody has seen.
UBOOL AEAIPawn::AgreesToCull()
{
	if (Physics == PM_RootMotion) return 0;
	if (AIController && ControllerLink && ControllerLink->ForbidsCulling()) return 0;
	const FLOAT Now = LevelInfo ? LevelInfo->LevelTime : 0.f;
	// A LastRenderTime of 0 counts as not drawn yet. At level time 12.4 a body last drawn at 11.0
	// may sleep, one drawn at 11.9 goes on to the navigation test.
	if (LastRenderTime == 0.f || Now - LastRenderTime > 1.f) return 1;
	// Seen within the last second, only a body with nowhere to walk may sleep.
	return AIController && ControllerLink && !ControllerLink->HasNavMesh();
}

// A quiet alert skips a culled NPC; a loud one reaches it all the same.
void AEAIPawn::AlertPattern(UBOOL bQuiet)
{
	if (!AIController || !ControllerLink) return;
	if (bQuiet && IsCulled()) return;
	ControllerLink->RaisePatternAlert();
}

void AEAIPawn::OnPatternNotify()
{
	if (AIController && ControllerLink) ControllerLink->ReplayPatternTriggers();
}

void AEAIPawn::ForwardToPattern(INT A, INT B)
{
	if (AIController && ControllerLink) ControllerLink->NotifyPattern(A, B);
}

void AEAIPawn::DrawDebug(TArray<FNpcDebugLine>& Out)
{
	TArray<FNavDebugTriangle> Triangles;
	if (!AIController || !ControllerLink || !ControllerLink->GetNavMeshTriangles(Triangles)) return;
	const auto Edges = [&Out](const FNavDebugTriangle& T, const FColor& Color)
	{
		// The modulo closes the triangle: corners 0-1, 1-2, 2-0.
		for (INT k = 0; k < 3; ++k) Out.AddItem(FNpcDebugLine{T.Corners[k], T.Corners[(k + 1) % 3], Color});
	};
	for (const FNavDebugTriangle& T : Triangles) Edges(T, FColor(255, 255, 0, 255));
	// A second pass, so the special colours are appended after the yellow of every triangle,
	// including neighbours that share an edge. Disabled triangles get blue, darker if crouch-only;
	// enabled crouch ones get cyan; enabled standing ones stay yellow.
	for (const FNavDebugTriangle& T : Triangles)
	{
		if (!T.bEnabled) Edges(T, T.bCrouch ? FColor(0, 64, 128, 255) : FColor(0, 0, 255, 255));
		else if (T.bCrouch) Edges(T, FColor(0, 255, 255, 255));
	}
}

// Yields the eye, the unit view direction and, if asked, the view frame. A pawn without a mesh is
// computed afresh on each call and bypasses the cache.
void AEAIPawn::GetViewPoint(FVector& OutLocation, FVector& OutDirection, FCoords* OutFrame)
{
	if (!Mesh)
	{
		OutLocation = Location;
		OutDirection = Rotation.Vector();
		if (OutFrame) *OutFrame = LookFrame(Location, OutDirection);
		return;
	}
	// While this bit stays set, later calls return the stored eye even if the pawn has moved or
	// turned since, so whatever needs a fresh eye must have the bit cleared first.
	if (!(AIPawnFlags & AIPF_EyeCacheValid))
	{
		AIPawnFlags |= AIPF_EyeCacheValid;
		FCoords Frame;
		// A skeleton's bone axes are the modeller's: only an animation that asks
		// for it (its sequence bit) vouches that the view bone's third axis is where
		// the face looks; a body merely walking or idling looks along its rotation.
		if (AnimationAsksForViewBone() && GetViewBoneFrame(Frame))
		{
			// The bone's own frame is cached whole, not rebuilt by LookFrame, so the cone test
			// then takes the bone's first axis as its vertical one.
			EyeCache.Location = Frame.Origin;
			EyeCache.Direction = Frame.ZAxis.SafeNormal();
			EyeCache.Frame = Frame;
		}
		else
		{
			EyeCache.Location = Location + FVector(0.f, 0.f, 0.8f * CollisionHeight);
			EyeCache.Direction = Rotation.Vector();
			EyeCache.Frame = LookFrame(EyeCache.Location, EyeCache.Direction);
		}
	}
	OutLocation = EyeCache.Location;
	OutDirection = EyeCache.Direction;
	if (OutFrame) *OutFrame = EyeCache.Frame;
}

// Returns 1 if the point lies inside the sight radius and the cone. Only distance and angles
// count: no trace is made for walls in between.
INT AEAIPawn::IsPointInViewCone(const FVector& Point)
{
	if (PawnFlagsB & PAFB_Blind) return 0;
	// The radius is measured from the body's Location, while the angles below are measured from
	// the eye.
	if ((Point - Location).SizeSquared() > NPCSightRadius * NPCSightRadius) return 0;
	FVector Eye, Dir;
	FCoords Frame;
	GetViewPoint(Eye, Dir, &Frame);
	const FVector ToPoint = Point - Eye;
	if (ControllerLink && ControllerLink->HasNearSight() && ToPoint.Size() < NearSightDistance && (ToPoint.SafeNormal() | Dir.SafeNormal()) > 0.f)
		return 1;
	FLOAT H = NPCSightHalfAngleH;
	// Looking steeply down, the cone's lower edge would pass straight down: it narrows instead.
	const INT Pitch = static_cast<SWORD>(static_cast<_WORD>(Dir.Rotation().Pitch));
	// Rotator units, 65536 to the full turn, hence 182.04 per degree and -16384 for straight down.
	// The pitch was first wrapped to a signed value, so 60075 reads as -5461, about 30 degrees
	// down.
	const INT F = appTruncToInt(static_cast<DOUBLE>(Pitch) - static_cast<DOUBLE>(H) * 182.04445);
	// Takes the excess past straight down off the half angle. With pitch -5461 and H 70, F is
	// -18204, which is 1820 units or 10 degrees too far, and H becomes about 60.
	if (F < -16384) H += static_cast<FLOAT>(F + 16384) * 360.f / 65536.f;
	const FVector Local(ToPoint | Frame.XAxis, ToPoint | Frame.YAxis, ToPoint | Frame.ZAxis);
	// Height and side are tested separately, each in its own plane, so the field is a four-sided
	// pyramid rather than a round cone. A local point (50, 0, 100) is 26.6 degrees up and passes
	// 35; (80, 0, 100) is 38.7 and fails.
	if (appSafeAcosDegrees(FVector(Local.X, 0.f, Local.Z).SafeNormal().Z) > NPCSightHalfAngleV) return 0;
	return appSafeAcosDegrees(FVector(0.f, Local.Y, Local.Z).SafeNormal().Z) > H ? 0 : 1;
}

// An unaware NPC has to have the point in its cone. One that is aware of the target, or whose link
// sees all, needs only the radius, so it also notices what is behind it.
INT AEAIPawn::CheckSight(const FVector& Point, INT KnownIndex)
{
	if (!AIController || !ControllerLink) return 0;
	const FLOAT D2 = (Point - Location).SizeSquared();
	const FLOAT R2 = NPCSightRadius * NPCSightRadius;
	if (D2 > R2) return 0;
	if (ControllerLink->GetAwareness(KnownIndex) <= UnawareLimit && !ControllerLink->SeesAll()) return IsPointInViewCone(Point);
	// The share applies to the squared distance: for a radius of 2500 the limit is 5,000,000,
	// about 2236 units. Only sightings between that and 2500 send the far event.
	if (D2 <= OuterSightShare * R2) return 1;
	AActor* Enemy = ControllerLink->GetCurrentEnemy();
	ControllerLink->SendAIEvent(NBE_EnemySightedFar, Enemy, Enemy ? Enemy->Location : FVector(0, 0, 0));
	return 1;
}

void AEAIPawn::GetVisibilityTestPoints(TArray<FVector>& Out)
{
	// The centre is always offered, so a pawn without a mesh instance can still be tested; the
	// base class adds its points only when there is one.
	Out.AddItem(Location);
	if (Mesh && MeshInstance) AEPawn::GetVisibilityTestPoints(Out);
}

FLOAT AEAIPawn::GetMoveSpeedForType(INT Type)
{
	// Without a link no pattern flag is set, so types 4 to 6 take their unhurried speeds.
	const DWORD Pattern = ControllerLink ? ControllerLink->GetPatternFlags() : 0;
	switch (Type)
	{
	case 1:
	case 3: return AnimVariant >= 2 ? 126.52f : 103.f;
	case 2: return 40.533333f;
	// A nonzero AnimVariant decides before the pattern does: hurrying changes nothing for it.
	case 4: return AnimVariant != 0 ? 76.7f : ((Pattern & NPF_Hurried) ? 126.52f : 49.4352f);
	case 5:
	case 6: return (Pattern & NPF_Hurried) ? 30.f : 30.483f;
	case 7: return 278.609f;
	case 8: return 548.f;
	case 9: return 82.f;
	case 10: return 206.f;
	case 12: return (PawnFlagsA & PAFA_AltArmedSet) ? 278.609f : 149.33f;
	// Types 0 and 11, and values outside the listed range, move at GroundSpeed.
	default: return GroundSpeed;
	}
}

void AEAIPawn::LookAtPoint(const FVector& Point)
{
	if (!AIController || !ControllerLink) return;
	FVector Reference = Rotation.Vector();
	const FVector Look = ControllerLink->GetLookDirection();
	// A zero look direction means the link has none, and the body's facing stays the reference.
	// The link's yaw offset is applied to either.
	if (!Look.IsZero()) Reference = Look;
	Reference = Reference.RotateAroundAxis(ControllerLink->GetLookYawOffset(), FVector(0, 0, 1));
	const FVector Wanted = (Point - Location).SafeNormal();
	if (PawnFlagsA & PAFA_AltArmedSet)
		TurnHeadToward(Wanted, Reference, -WideLookYawLimit, WideLookYawLimit, -WidePitchLimit, WidePitchLimit);
	else
		TurnHeadToward(Wanted, Reference, -LookLimit, LookLimit, -LookLimit, LookLimit);
	// The hand aims only with the flashlight out and no transition running; otherwise each call
	// lowers its weight by one step.
	if (!HasFlashLightOn() || ControllerLink->IsTransitioning())
		RelaxFlashlightHand();
	else
		AimFlashlightHand(Point);
}

namespace
{
	// The hand that holds an NPC's flashlight, and the socket the light sits in.
	const FName& FlashlightHandBone()
	{
		// Built on the first call and kept, so the name is not looked up again for each aim.
		static const FName Name(TEXT("B L Hand"));
		return Name;
	}
	const FName& FlashlightSocket()
	{
		static const FName Name(TEXT("Flashlight"));
		return Name;
	}
	constexpr FLOAT HandRelaxStep = 0.1f;
	// The aim turns this far past the socket's yaw: the light's beam leaves the socket sideways.
	constexpr INT HandAimYawOffset = 16000;
	// A lit flashlight follows the aim slowly, faster for a busy pattern.
	constexpr FLOAT SteadyAimShare = 0.05f;
	constexpr FLOAT BusyAimShare = 0.7f;
}

// Fades the hand back to its animation, one step per call, about ten calls from full weight. A
// hand without a bone controller, or already at 0, is left alone.
void AEAIPawn::RelaxFlashlightHand()
{
	USkeletalMeshInstance* Instance = GetSkelInstance();
	if (!Instance) return;
	const FName& Hand = FlashlightHandBone();
	for (INT i = 0; i < Instance->BoneControllersA.Num(); ++i)
	{
		const FBoneController& C = Instance->BoneControllersA(i);
		if (C.BoneName != Hand || C.RotationAlpha <= 0.f) continue;
		// The last step lands on 0 rather than stopping short: ten steps of a tenth
		// leave a float a hair above or below 0, and the hand would keep that much aim.
		const FLOAT Weight = C.RotationAlpha - HandRelaxStep;
		// The last aim is passed again with the smaller weight, so the hand leaves from where it
		// pointed instead of swinging elsewhere on the way.
		Instance->SetBoneDirection(Hand, BCF_Rotation | BCF_Blended, HandAimRotation, FVector(0, 0, 0), Weight > 1e-4f ? Weight : 0.f);
		return;
	}
}

void AEAIPawn::AimFlashlightHand(const FVector& Point)
{
	// A busy hand keeps the controller state it has; it is neither aimed nor relaxed here.
	if (ControllerLink && ControllerLink->IsHandBusy()) return;
	USkeletalMeshInstance* Instance = GetSkelInstance();
	FCoords Bone, Socket;
	if (!Instance || !Instance->GetSocketFrame(FlashlightSocket(), Bone, Socket)) return;
	// The socket query gives the bone in mesh space; the aim is towards a world point, so the bone
	// is brought to world space first.
	const FCoords BoneWorld = appComposeWithParent(Bone, Instance->MeshToWorld);
	FRotator Aim = (Point - BoneWorld.Origin).Rotation();
	Aim.Yaw = appWrapSub(Aim.Yaw, HandAimYawOffset);
	// The hand's rotation that puts the socket's own frame on the aim.
	FCoords SocketTurn = Socket;
	// Only the socket's turn matters for a rotation, so its offset is dropped before inverting.
	SocketTurn.Origin = FVector(0, 0, 0);
	// The socket's world turn is its local turn carried by the hand. Setting that equal to the aim
	// and solving for the hand gives the inverse socket turn composed with the aim.
	const FRotator Wanted = appFrameRotator(appComposeWithParent(appInvertFrame(SocketTurn), appRotatorFrame(Aim, FVector(0, 0, 0))));
	FRotator Applied = Wanted;
	// No flashlight actor to say otherwise counts as a lit one.
	if (!FlashLight || !FlashLight->IsDeviceSwitchedOff())
	{
		DWORD Pattern = 0;
		GetControllerPatternFlags(Pattern);
		const FLOAT Share = (Pattern & NPF_Busy) ? BusyAimShare : SteadyAimShare;
		// Starts from the bone's present rotation on each call, so the remaining error shrinks by
		// a share: 40 degrees off closes by about 2 at the steady share, 28 at the busy one. A
		// switched-off light skips this and takes the wanted rotation at once.
		Applied = appSlerpRotator(Share, Wanted, appFrameRotator(BoneWorld));
	}
	HandAimRotation = Applied;
	Instance->SetBoneDirection(FlashlightHandBone(), BCF_Rotation, Applied, FVector(0, 0, 0), 1.f);
}

// OutFlags is written in either case, 0 without a pattern. The return value tells a missing
// pattern from one that has no flags set. A true result also proves that AIController and
// ControllerLink are set, which CanPairWith relies on.
UBOOL AEAIPawn::GetControllerPatternFlags(DWORD& OutFlags)
{
	const UBOOL bPattern = AIController && ControllerLink && ControllerLink->HasPattern();
	OutFlags = bPattern ? ControllerLink->GetPatternFlags() : 0;
	return bPattern;
}

UBOOL AEAIPawn::HasFlashLightOn()
{
	// Asks whether the flashlight is out, not whether it shines; AimFlashlightHand looks at the
	// switch itself.
	return ControllerLink && ControllerLink->HasFlashlightOut();
}

UBOOL AEAIPawn::MeasuresFeetLight()
{
	return ControllerLink && ControllerLink->MeasuresFeetLight();
}

// Chooses the sequence and leaves its name in HitReactionAnim; nothing is played here. Strong hits
// go by direction, the others by Type.
void AEAIPawn::PlayHitReaction(INT Type, const FVector& Direction, BYTE Flags)
{
	(void)Flags;
	// Cleared first, so an early return leaves no reaction from an earlier hit.
	HitReactionAnim = NAME_None;
	FVector Flat(Direction.X, Direction.Y, 0.f);
	// The vector's length serves as the strength. A strong but purely vertical hit has no side to
	// choose and falls through to the Type table.
	if (Direction.Size() > 80.f && !Flat.IsZero())
	{
		const FVector F = Rotation.Vector(), D = Flat.SafeNormal();
		const FLOAT C = F | D;
		static const TCHAR* const Standing[4] = {TEXT("XVHdStNmFd2"), TEXT("XVHdStNmBk2"), TEXT("XVHdStNmLt2"), TEXT("XVHdStNmRt2")};
		static const TCHAR* const Crouched[4] = {TEXT("XVHdCrGDFd2"), TEXT("XVHdCrGDBk2"), TEXT("XVHdCrGDLt2"), TEXT("XVHdCrGDRt2")};
		// 0.707 is the cosine of 45 degrees, which splits the circle into four quarters. Facing
		// +X, a hit along +X takes index 0, -X index 1, +Y index 2 and -Y index 3.
		const INT Side = C > 0.707f ? 0 : (C < -0.707f ? 1 : ((F ^ D).Z > 0.f ? 2 : 3));
		HitReactionAnim = FName(IsCrouched() ? Crouched[Side] : Standing[Side]);
		return;
	}
	// Weak hits show only in variant 0 on a body almost at rest, with a speed below about 3.2.
	if (AnimVariant != 0 || Velocity.SizeSquared() >= 10.f || Type < 1 || Type > 17) return;
	INT Slot = 0;
	if (Type >= 3 && Type <= 5) Slot = 3;
	else if (Type >= 6 && Type <= 8) Slot = 1;
	else if (Type >= 10 && Type <= 12) Slot = 4;
	else if (Type >= 13 && Type <= 15) Slot = 2;
	// Types 1, 2, 9, 16 and 17 keep slot 0; type 7, for example, takes slot 1. Slots stay within
	// the five registered names.
	HitReactionAnim = HitReactionAnims[Slot];
}

namespace
{
	// The sign bit of the pawn flag word: the pawn is dead.
	constexpr DWORD PawnDeadBit = 0x80000000u;
	// Word B: with this bit a restored body is not put back in its idle.
	constexpr DWORD KeepsPoseOnRestoreBit = 0x200;
	// Word B: an actor an NPC may report to its group.
	constexpr DWORD ReportableBit = 0x40000;
}

void AEAIPawn::ProcessBump(AActor* Other)
{
	AEPawn::ProcessBump(Other);
	APawn* By = Cast<APawn>(Other);
	if (!By || !By->HasFlag2(AF2_IsPlayerPawn) || (By->PawnFlags & PawnDeadBit)) return;
	if (!AIController || !ControllerLink || Physics == PHYS_PawnRagdoll) return;
	// The player must be standing on its own move: a falling one, one without a controller or one
	// in the short-range attack state is not reported.
	if (By->Physics == PM_Falling || !By->Controller || By->Controller->IsInState(FName(TEXT("s_ShortRangeAttack")))) return;
	const UBOOL bMovingWithTurnLoop = (PawnFlagsA & PAFA_LoopTurnBlend) && !Velocity.IsZero();
	// In front: within 80 degrees of the facing, measured as 1 - 80 degrees in radians against the dot product.
	const FLOAT FrontDot = 1.f - 80.f * 3.14159265358979f / 180.f;
	const UBOOL bInFront = (Rotation.Vector() | (By->Location - Location).SafeNormal()) > FrontDot;
	if (bMovingWithTurnLoop || bInFront || By->Velocity.Size() > 300.f || ControllerLink->ReportsBumps())
		ControllerLink->ReportBump(By, By->Location);
}

// Passes the state to the link and, on waking, restores a recycled mesh if the instance is gone.
// The active zones are marked dirty in both directions.
void AEAIPawn::SetDormant(UBOOL bOn)
{
	if (ControllerLink) ControllerLink->SetPawnDormant(bOn);
	if (!bOn && appIsSkelMeshRecycling() && !GIsEditor && !MeshInstance && RecyclingMesh && HasAIFlag()) RestoreMesh();
	appMarkActiveZonesDirty();
}

void AEAIPawn::RestoreMesh()
{
	AEPawn::RestoreMesh();
	if (Mesh && DrawType == 2) RaiseEvent(FName(TEXT("SetupSkelMesh")));
	if (!(AIPawnFlags & AIPF_WeaponAttached))
	{
		// Set before the event is raised and kept afterwards, so later restores do not attach the
		// weapon a second time.
		AIPawnFlags |= AIPF_WeaponAttached;
		struct { INT bVariantOne; } Parms{AnimVariant == 1 ? 1 : 0};
		RaiseEvent(FName(TEXT("AttachWeaponToHand")), &Parms);
	}
	// The restored body starts in its idle, or in its walk if no idle is named, without a tween.
	if (!HasFlag2(KeepsPoseOnRestoreBit)) PlayFullBodyFading(IdleAnim != FName(NAME_None) ? IdleAnim : WalkAnim, 1.f, 0.f, 0, 0);
}

void AEAIPawn::SyncAnimationFlags()
{
	USkeletalMeshInstance* Instance = GetSkelInstance();
	if (!Instance) return;
	const DWORD Shown = Instance->GetVisibleSeqFlags600();
	// Bit 0x200 wins when both bits are shown; with neither, both breathing flags are cleared.
	if (Shown & 0x200) ProceduralFlags |= static_cast<INT>(PPF_Breathing);
	else if (Shown & 0x400) ProceduralFlags |= static_cast<INT>(PPF_BreathingAlt);
	else ProceduralFlags &= ~static_cast<INT>(PPF_Breathing | PPF_BreathingAlt);
}

static void intAEAIPawnexecSyncAnimationFlags(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEAIPawn* Npc = Cast<AEAIPawn>(Self)) Npc->SyncAnimationFlags();
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIPawnexecSyncAnimationFlags, 1901)

void AEAIPawn::ReportActorToAI(AActor* Actor)
{
	if (Actor && AIController && ControllerLink && Actor->HasFlag2(ReportableBit)) ControllerLink->SendAIEvent(NBE_ObjectReported, Actor, Actor->Location);
}

static void intAEAIPawnexecReportActorToAI(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Read as a plain object and cast in the call: something that is not an actor becomes null,
	// which ReportActorToAI drops.
	P_GET(UObject*, Actor)
	P_FINISH
	if (AEAIPawn* Npc = Cast<AEAIPawn>(Self)) Npc->ReportActorToAI(Cast<AActor>(Actor));
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIPawnexecReportActorToAI, 3057)

namespace
{
	// The pawn flag of an NPC that has lost its hat; the actor bit of a hat being worn.
	constexpr DWORD HatlessBit = PF_NpcBit6;
	constexpr DWORD WornHatBit = 0x80;

	// Returns null if the accessory class is not registered or the hat class cannot be loaded;
	// both callers stop there.
	UClass* HatClass()
	{
		UClass* Accessory = appGetStaticClass(TEXT("AEAccessory"));
		return Accessory ? appLoadClass(Accessory, nullptr, TEXT("TesseraGameplay.EHat"), nullptr, LOAD_QuietMissing) : nullptr;
	}

	template <class T> void SetHatMember(AActor* Hat, const TCHAR* Name, T Value)
	{
		// Writes a member by its script name. An unknown name or one that would reach past the
		// instance is ignored, but T itself must match the property's type, as only the bounds are
		// checked.
		UProperty* P = Hat->GetClass()->FindProperty(Name);
		if (P && P->Offset >= 0 && P->Offset + static_cast<INT>(sizeof(T)) <= Hat->GetClass()->GetInstanceSize())
			std::memcpy(reinterpret_cast<BYTE*>(Hat) + P->Offset, &Value, sizeof(T));
	}
}

void AEAIPawn::AttachHat()
{
	USkeletalMeshInstance* Instance = GetSkelInstance();
	USkeletalMesh* SkelMesh = Instance ? Instance->GetSkeletalMesh() : nullptr;
	// All needs are checked before spawning, so a skeleton without the hat bone leaves no loose
	// hat in the level.
	if (!HatMesh || !SkelMesh || SkelMesh->FindBone(HatBone) < 0 || !Level) return;
	UClass* Class = HatClass();
	AActor* Hat = Class ? Level->SpawnActor(Class, NAME_None, Location, FRotator(0, 0, 0)) : nullptr;
	if (!Hat) return;
	Hat->StaticMesh = Cast<UStaticMesh>(HatMesh);
	Hat->SetOwner(this);
	Hat->AttachBoneName = HatBone;
	Hat->SetBase(this);
	Hat->SetRelativeLocation(FVector(0, 0, 0));
	Hat->SetRelativeRotation(FRotator(0, 0, 0));
	Hat->ActorFlags2 |= WornHatBit;
	// A worn hat must not collide with anything; KnockOffHat turns collision back on along with
	// clearing the worn bit.
	Hat->SetCollision(0);
	SetHatMember<BYTE>(Hat, TEXT("HatState"), 3);
	SetHatMember<FLOAT>(Hat, TEXT("HatBounce"), 0.8f);
	SetHatMember<FLOAT>(Hat, TEXT("HatSpin"), 0.f);
	HatActor = Hat;
}

static void intAEAIPawnexecAttachHat(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEAIPawn* Npc = Cast<AEAIPawn>(Self)) Npc->AttachHat();
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIPawnexecAttachHat, 3055)

void AEAIPawn::KnockOffHat()
{
	// A hat comes off once, and only from a living NPC that is not in the downed loop.
	if ((PawnFlags & HatlessBit) || !HatActor || Health <= 0 || (PawnFlagsA & PAFA_DownedLoop)) return;
	HatActor->ActorFlags2 &= ~WornHatBit;
	HatActor->SetCollision(1);
	PawnFlags |= HatlessBit;
	UClass* Class = HatClass();
	if (!Class) return;
	for (INT i = 0; i < Attachments.Num(); ++i)
	{
		AActor* Worn = Attachments(i).InUse;
		if (!Worn || !Worn->IsA(Class)) continue;
		if (Level) Level->DestroyActor(Worn);
		// Removing shifts the list under the loop, so the method returns at once; only the first
		// attachment of the hat class goes.
		Attachments.Remove(i);
		return;
	}
}

UBOOL AEAIPawn::CanPairWith(AEAIPawn* Other)
{
	const auto Ready = [](AEAIPawn* P)
	{
		DWORD Flags = 0;
		if (!P || !P->GetControllerPatternFlags(Flags)) return UBOOL(0);
		// Needs the pairing flag and at least one of alert or busy: busy with pairing passes,
		// pairing alone does not.
		if (!(Flags & (NPF_Alert | NPF_Busy)) || !(Flags & NPF_Pairing)) return UBOOL(0);
		// No null test is needed on the link or the controller: the flags call above succeeds only
		// when both are set.
		FNpcControllerLink* L = P->ControllerLink;
		if (L->SeesAll() || L->HasPerceptionBit2() || L->HasAnimSetBit2()) return UBOOL(0);
		return UBOOL(!P->AIController->IsInState(FName(TEXT("s_Groggy"))));
	};
	return Ready(this) && Ready(Other);
}
