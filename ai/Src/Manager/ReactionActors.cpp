/*
 * Runs small scenes in which an NPC uses an object in the level. UESRAManager finds an actor that
 * can react, hands the controller to its reaction pattern, starts the pattern and records the
 * actor in ActiveReaction; End undoes this and starts the rest time of actor and controllers. The
 * pattern is reached through an installed table of functions, without which Assign and Begin fail.
 * Derived classes decide which object is handled, where the NPC stands and what React does.
 * Separately, each manager update refreshes the in-view flag of one listed actor.
 */
#include "ai/Manager/ReactionActors.h"

#include "ai/Manager/AISubManagers.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PlayerController.h"

#include "ai/Controller/EAIController.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/NavMesh/NavWorld.h"
#include "ai/Perception/ReferenceWalk.h"
#include "core/Base/OutputDevice.h"
#include "core/Math/Matrix.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/World/Model.h"

IMPLEMENT_CLASS(AESRA)
IMPLEMENT_CLASS(AESRAElectrostatic)
IMPLEMENT_CLASS(AESRAKickable)
IMPLEMENT_CLASS(AESRAPickable)

namespace
{
	const FReactionPatternLink* GReactionPatternLink = nullptr;
	constexpr BYTE RigidBodyPhysics = 10;
}

// Keeps the pointer and copies nothing, so the table must live as long as reaction actors may use
// it.
void appInstallReactionPatternLink(const FReactionPatternLink* Link) { GReactionPatternLink = Link; }
const FReactionPatternLink* appReactionPatternLink() { return GReactionPatternLink; }

FLOAT AESRA::Now() const
{
	return Level ? static_cast<FLOAT>(Level->TimeSeconds) : 0.f;
}

// Refuses while a scene runs, during the rest after the last one, and beyond the horizontal range.
// A wait of exactly SRA_RestTime passes here, while OfferScene still refuses it for the
// controller.
UBOOL AESRA::CanReact(AEAIController* Controller)
{
	if ((SRAFlags & SRAF_Active) || !Controller || Now() - LastEndTime < SRA_RestTime)
		return false;
	const FVector D = Controller->Location - Location;
	return D.SizeSquared2D() <= SRA_ReactRange * SRA_ReactRange;
}

UBOOL AESRA::GetReactionActor(AActor** Out, INT Flag)
{
	(void)Flag;
	if (!Out)
		return false;
	*Out = this;
	return true;
}

UBOOL AESRA::GetAttachActor(AActor** Out)
{
	if (!Out)
		return false;
	*Out = this;
	return true;
}

// Only tests whether the mesh has a triangle for the point: the dropped position is discarded and
// P stays as it was, or becomes zero on failure. The controller must have a NavMesh, which the
// callers check first.
UBOOL AESRA::PlaceOnMesh(AEAIController* Controller, FVector& P)
{
	INT Triangle = -1;
	FVector Dropped = P;
	if (Controller->NavMesh->FindTriangle(Controller->GetNavMeshBaseName(), P, Triangle, Dropped, -1, 1, 0, NAV_EXCLUDE_USUAL))
		return true;
	P = FVector(0.f, 0.f, 0.f);
	return false;
}

UBOOL AESRA::GetReactionPoint(AEAIController* Controller, FVector* Point, INT Flag)
{
	(void)Flag;
	if (!Point || !Controller || !Controller->NavMesh)
		return false;
	*Point = Location + FMatrix::MakeRotation(Rotation).TransformNormal(ReactionOffset);
	return PlaceOnMesh(Controller, *Point);
}

INT AESRA::React(UObject* Object)
{
	(void)Object;
	return 0;
}

UBOOL AESRA::Assign(AEAIController* Controller, AActor* Second)
{
	const FReactionPatternLink* Link = appReactionPatternLink();
	if (!ReactionPattern || !Link || !Link->SetMember || !CanReact(Controller))
		return false;
	// Slot 1 holds the controller that plays the scene, slot 2 an optional second actor;
	// OfferScene passes null for it.
	Link->SetMember(ReactionPattern, 1, Controller);
	Link->SetMember(ReactionPattern, 2, Second);
	return true;
}

UBOOL AESRA::Begin()
{
	const FReactionPatternLink* Link = appReactionPatternLink();
	if (!ReactionPattern || !Link || !Link->GotoLabel)
		return false;
	// Set before the jump, so CanReact already refuses other controllers when the label's code
	// runs.
	SRAFlags |= SRAF_Active;
	Link->GotoLabel(ReactionPattern, FName(TEXT("SRABegin")));
	return true;
}

// Frees the controllers in the pattern's slots and restarts both rest times from the same moment.
// Without an installed link the actor itself is still released, but the controllers are not
// reached.
UBOOL AESRA::End()
{
	const FReactionPatternLink* Link = appReactionPatternLink();
	if (!ReactionPattern)
		return false;
	const FLOAT T = Now();
	if (Link && Link->GetMember)
		for (INT Slot = 0; Slot < 3; ++Slot)
			if (AEAIController* C = Cast<AEAIController>(Link->GetMember(ReactionPattern, Slot)))
			{
				C->ActiveReaction = nullptr;
				C->IdleSinceTime = T;
			}
	SRAFlags &= ~DWORD(SRAF_Active);
	LastEndTime = T;
	return true;
}

// Gives the pawn of the controller in MemberSlot, or null for a slot outside 0 to 9, a missing
// link or a member that is no controller.
APawn* AESRA::MemberPawn()
{
	const FReactionPatternLink* Link = appReactionPatternLink();
	if (!ReactionPattern || !Link || !Link->GetMember || MemberSlot < 0 || MemberSlot > 9)
		return nullptr;
	AController* C = Cast<AController>(Link->GetMember(ReactionPattern, MemberSlot));
	return C ? C->Pawn : nullptr;
}

UBOOL AESRA::AttachToMember()
{
	APawn* P = MemberPawn();
	// Must start as null: AESRAPickable::GetAttachActor can return true without writing anything,
	// and the test below then catches it.
	AActor* A = nullptr;
	if (!P || !GetAttachActor(&A) || !A)
		return false;
	// Physics goes off before the attachment, and the relative location and rotation are cleared
	// after it, so the object sits exactly on the bone.
	A->Physics = 0;
	P->AttachToBone(A, AttachBone, INDEX_NONE, 0, 0.f, 0.f, 0.f, FVector(0.f, 0.f, 0.f), FVector(0.f, 0.f, 0.f));
	A->SetRelativeLocation(FVector(0.f, 0.f, 0.f));
	A->SetRelativeRotation(FRotator(0, 0, 0));
	return true;
}

UBOOL AESRA::DetachFromMember()
{
	APawn* P = MemberPawn();
	AActor* A = nullptr;
	if (!P || !GetAttachActor(&A) || !A)
		return false;
	P->DetachFromBone(A);
	// Undoes the physics change of AttachToMember, so that the released object moves as a rigid
	// body again.
	A->Physics = RigidBodyPhysics;
	return true;
}

// Clears the flag first and sets it again at the first viewer that can see the actor, so an empty
// list leaves it clear.
UBOOL AESRA::UpdateInView(const TArray<AActor*>& Viewers)
{
	SRAFlags &= ~DWORD(SRAF_InView);
	for (INT i = 0; i < Viewers.Num(); ++i)
		if (CanBeSeenBy(Viewers(i)))
		{
			SRAFlags |= SRAF_InView;
			return true;
		}
	return false;
}

// Tries the cheap zone table before the line check. Without a model nothing can block the view and
// the answer is yes.
UBOOL AESRA::CanBeSeenBy(AActor* Viewer)
{
	if (!Viewer)
		return false;
	const UModel* Model = Level ? Level->Model : nullptr;
	const INT Mine = Region.ZoneNumber;
	const INT Theirs = Viewer->Region.ZoneNumber;
	// The model's zone table marks the zones each zone sees, as every other
	// sight test of the NPCs reads it: a viewer in a zone the actor's zone
	// does not see cannot see the actor, whatever the line between them.
	// Read the other way round, every actor in plain view through an open
	// zone would count as hidden and every one behind a closed zone would go
	// on to the line check.
	if (Mine != Theirs && Model && !appZoneSeesZone(Model, Mine, Theirs))
		return false;
	return !Model || Model->FastLineCheck(Location, Viewer->Location);
}

void AESRA::Serialize(FArchive& Ar)
{
	AActor::Serialize(Ar);
	appWalkReference(Ar, ReactionPattern);
}

UBOOL AESRAElectrostatic::GetReactionActor(AActor** Out, INT Flag)
{
	(void)Flag;
	if (!Out)
		return false;
	*Out = ReactionTarget ? ReactionTarget : this;
	return true;
}

// There is no point to stand at, so OfferScene does not start a scene with this kind of actor.
UBOOL AESRAElectrostatic::GetReactionPoint(AEAIController* Controller, FVector* Point, INT Flag)
{
	(void)Controller;
	(void)Point;
	(void)Flag;
	return false;
}

void AESRAElectrostatic::Serialize(FArchive& Ar)
{
	AESRA::Serialize(Ar);
	appWalkReference(Ar, ReactionTarget);
}

// Adds two conditions to the base test: the target must be almost at rest, and the controller's
// pawn must see it.
UBOOL AESRAKickable::CanReact(AEAIController* Controller)
{
	if (!AESRA::CanReact(Controller) || !ReactionTarget || ReactionTarget->Velocity.Size() > MaxTargetSpeed)
		return false;
	APawn* P = Controller->Pawn;
	return P && P->CanSeePoint(ReactionTarget->Location);
}

UBOOL AESRAKickable::GetReactionActor(AActor** Out, INT Flag)
{
	(void)Flag;
	if (!Out)
		return false;
	*Out = ReactionTarget ? ReactionTarget : this;
	return true;
}

// Gives the point KickDistance from the target on the side of From, at the target's height. From
// (300, 400, 0) and a target at the origin, the direction is (0.6, 0.8). If From is almost
// straight above or below, there is no usable direction and the result is practically the target
// itself.
FVector AESRAKickable::KickPoint(const FVector& From, const FVector& Target)
{
	FVector D = From - Target;
	D.Z = 0.f;
	if (D.SizeSquared() >= 1e-8f)
		D = D * (1.f / D.Size());
	return Target + D * KickDistance;
}

UBOOL AESRAKickable::GetReactionPoint(AEAIController* Controller, FVector* Point, INT Flag)
{
	(void)Flag;
	if (!Point || !Controller || !Controller->NavMesh || !ReactionTarget)
		return false;
	*Point = KickPoint(Controller->Location, ReactionTarget->Location);
	return PlaceOnMesh(Controller, *Point);
}

INT AESRAKickable::React(UObject* Object)
{
	AEAIController* C = Cast<AEAIController>(Object);
	APawn* P = C ? C->Pawn : nullptr;
	if (!ReactionTarget || !P)
		return false;
	// Pushes along the pawn's facing, with the upward part replaced by a fixed one. A pawn looking
	// level along X gives (10, 0, 7.5).
	FVector V = P->Rotation.Vector() * 10.f;
	V.Z = 7.5f;
	ReactionTarget->ApplyImpulse(0, 0, V, FVector(0.f, 0.f, 0.f), 0, 0);
	return true;
}

void AESRAKickable::Serialize(FArchive& Ar)
{
	AESRA::Serialize(Ar);
	appWalkReference(Ar, ReactionTarget);
}

// Flag 0 asks for the object to be picked up; another value gives the reaction actor itself, as
// does a missing target.
UBOOL AESRAPickable::GetReactionActor(AActor** Out, INT Flag)
{
	if (!Out)
		return false;
	*Out = ReactionTarget && Flag == 0 ? ReactionTarget : this;
	return true;
}

// Returns true even without a target and then leaves *Out alone, so the caller must set it
// beforehand.
UBOOL AESRAPickable::GetAttachActor(AActor** Out)
{
	if (!Out)
		return false;
	if (ReactionTarget)
		*Out = ReactionTarget;
	return true;
}

FVector AESRAPickable::PickPoint(const FVector& From, const FVector& Base, UBOOL bFlag)
{
	FVector D = From - Base;
	D.Z = 0.f;
	if (D.SizeSquared() >= 1e-8f)
		D = D * (1.f / D.Size());
	// This is D turned by 90 degrees in the plane, and F and L are the offsets along D and along
	// this side direction. From (100, 0, 50), with the base at the origin and bFlag off, the point
	// is (38.307, -32.719, 60).
	const FVector S(-D.Y, D.X, 0.f);
	const FLOAT F = bFlag ? 1.354f : 38.307f;
	const FLOAT L = bFlag ? -44.457f : -32.719f;
	FVector P = Base + D * F + S * L;
	P.Z = From.Z + 10.f;
	return P;
}

UBOOL AESRAPickable::GetReactionPoint(AEAIController* Controller, FVector* Point, INT Flag)
{
	if (!Point || !Controller || !Controller->NavMesh || !ReactionTarget)
		return false;
	*Point = PickPoint(Controller->Location, Flag ? Location : ReactionTarget->Location, Flag != 0);
	return PlaceOnMesh(Controller, *Point);
}

void AESRAPickable::Serialize(FArchive& Ar)
{
	AESRA::Serialize(Ar);
	appWalkReference(Ar, ReactionTarget);
}

// There is no check for duplicates: an actor added twice is listed twice, and Remove takes out
// only the first entry.
INT UESRAManager::Add(AESRA* Actor)
{
	return Actor ? ReactionActors.AddItem(Actor) : 0;
}

void UESRAManager::Remove(AESRA* Actor)
{
	if (!Actor)
		return;
	const INT At = ReactionActors.FindItemIndex(Actor);
	if (At != INDEX_NONE)
		ReactionActors.Remove(At);
}

// List order decides, not distance: the first actor that can react wins.
AESRA* UESRAManager::FindFor(AEAIController* Controller)
{
	for (INT i = 0; i < ReactionActors.Num(); ++i)
		if (AESRA* A = ReactionActors(i); A && A->CanReact(Controller))
			return A;
	return nullptr;
}

AESRA* UESRAManager::OfferScene(AEAIController* Controller, FLOAT Now)
{
	if (!Controller || Controller->ActiveReaction || Now - Controller->IdleSinceTime <= SRA_RestTime)
		return nullptr;
	AESRA* A = FindFor(Controller);
	// The point is only a test here and is then dropped. It comes before Assign and Begin, so no
	// scene starts for an actor the controller has no place to stand at.
	FVector Point(0.f, 0.f, 0.f);
	if (!A || !A->GetReactionPoint(Controller, &Point, 0))
		return nullptr;
	A->Assign(Controller, nullptr);
	A->Begin();
	Controller->ActiveReaction = A;
	return A;
}

// One actor is refreshed per call, so with eight in the list each gets its turn every eighth call.
// The cursor is checked first because the list can shrink between calls; an empty list is
// harmless.
void UESRAManager::UpdateNext(const TArray<AActor*>& Viewers)
{
	const INT Count = ReactionActors.Num();
	if (UpdateCursor < 0 || UpdateCursor > Count - 1)
		UpdateCursor = 0;
	if (UpdateCursor < Count && ReactionActors(UpdateCursor))
		ReactionActors(UpdateCursor)->UpdateInView(Viewers);
	++UpdateCursor;
}

void UESRAManager::Update(FLOAT DeltaSeconds)
{
	UEAISubManager::Update(DeltaSeconds);
	ALevelInfo* Info = Level ? Level->GetLevelInfo() : nullptr;
	if (!Info)
		return;
	TArray<AActor*> Players;
	INT Guard = 0;
	// A broken controller chain (a loop) must not hang the refresh.
	for (AController* C = Info->FirstController; C && Guard < 4096; C = C->NextController, ++Guard)
		if (C->IsA(APlayerController::StaticClass()))
			Players.AddItem(C);
	UpdateNext(Players);
}

void UESRAManager::Serialize(FArchive& Ar)
{
	UEAISubManager::Serialize(Ar);
	appWalkReference(Ar, Level);
	for (INT i = 0; i < ReactionActors.Num(); ++i)
		appWalkReference(Ar, ReactionActors(i));
}
