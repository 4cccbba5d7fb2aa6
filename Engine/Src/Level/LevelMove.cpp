// Moving actors through the level: the swept move that stops short of the
// first blocking hit, the teleport, and the encroachment test of movers.
#include "engine/Level/Level.h"
#include "LevelActorBits.h"
#include "LevelChecks.h"

#include "engine/Level/Actor.h"
#include "engine/Level/Light.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/CollisionHash.h"
#include "engine/Level/LevelStacks.h"
#include "engine/Level/LevelServices.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/World/Model.h"
#include "engine/World/TraceFlags.h"
#include "core/Base/ChunkStack.h"

#include <cmath>

using namespace LevelActorBits;

namespace
{
	// The sweep reaches this far beyond the delta, and a move stops this far short of a contact.
	constexpr FLOAT SweepReach = 1.8f;
	// How far a platform lifts a player pawn it would crush.
	constexpr FLOAT PlatformLift = 10.f;



	// In an editor level only the editor's movable flag counts, so a static actor can be moved
	// there; in play the static flag alone refuses the move.
	UBOOL RefusesMove(const ULevel* Level, const AActor* A)
	{
		if (IsEditorLevel(Level)) return !A->HasFlag3(Flag3EdMovable);
		return A->HasFlag1(AF1_Static);
	}

	UBOOL IsStaticMeshEncroacher(const AActor* A) { return A->StaticMesh && A->HasFlag2(Flag2MoverEncroacher | Flag2KitMover); }
	UBOOL IsRigidMesh(const AActor* A) { return A->Physics == PM_RigidBody && A->StaticMesh; }
	UBOOL IsEncroacher(const AActor* A) { return A->IsCollidingActors() && (IsStaticMeshEncroacher(A) || IsRigidMesh(A)); }

	// Walks the chain of bases starting with the actor itself, so a mesh encroacher counts as
	// riding one. The limit of 256 steps ends the walk if the bases form a loop.
	UBOOL RidesEncroacher(const AActor* A)
	{
		INT Steps = 0;
		for (const AActor* B = A; B && Steps < 256; B = B->Base, ++Steps)
			if (IsStaticMeshEncroacher(B)) return 1;
		return 0;
	}

	void ApplyLightCacheRule(AActor* A)
	{
		if (!A->HasFlag1(AF1_IsLight) || !A->HasFlag4(Flag4DynamicLightMove)) return;
		if (ALight* Light = Cast<ALight>(A))
			if (Light->LightKind >= 2) A->ActorFlags2 &= ~Flag2LightingCached;
	}

	FVector CylinderExtent(const AActor* A) { return FVector(A->CollisionRadius, A->CollisionRadius, A->CollisionHeight); }

	// Where an attached actor goes when its base is at BaseLocation, BaseRotation.
	void AttachedPlacement(const AActor* Base, const AActor* Child, FVector& OutLocation, FRotator& OutRotation)
	{
		OutLocation = Base->LocalToWorld(Child->RelativeLocation);
		OutRotation = Base->Rotation + Child->RelativeRotation;
	}

	// Each actor attached to the whole of Base (none bound to a bone), last
	// first, with the place its relative placement gives it in Base's frame.
	template <class F> void ForEachFollower(AActor* Base, F&& Follow)
	{
		for (INT i = Base->Attached.Num() - 1; i >= 0; --i)
		{
			// A follower's move may change the list under us.
			if (i >= Base->Attached.Num()) continue;
			AActor* Child = Base->Attached(i);
			if (!Child || Child->IsOnBone()) continue;
			FVector Location;
			FRotator Rotation;
			AttachedPlacement(Base, Child, Location, Rotation);
			Follow(Child, Location, Rotation);
		}
	}

	// Ends the touches of actors that no longer overlap where they stand now. EndTouch can shorten
	// the list by more than one entry, hence the backward walk and the repeated index check.
	void UntouchSeparated(AActor* Actor)
	{
		for (INT i = Actor->Touching.Num() - 1; i >= 0; --i)
		{
			if (i >= Actor->Touching.Num()) continue;
			AActor* Other = Actor->Touching(i);
			if (Other && !appActorsOverlap(Actor, Other)) Actor->EndTouch(Other, 0);
		}
	}
}

// Sweeps the actor along InDelta, shortens the move at the first blocking hit, asks
// CheckEncroachment, then writes the new placement, takes the followers along and sends the wall,
// bump and touch events. bTest still moves the actor, but leaves out the encroachment test, the
// followers and those events. bNoFail goes the whole delta even when the sweep met a blocker. The
// result is 0 if the actor may not move, if an encroachment stopped it or if the contact left it
// no room to advance.
UBOOL ULevel::MoveActor(AActor* Actor, const FVector& InDelta, const FRotator& NewRotation, FCheckResult& Hit,
	UBOOL bTest, UBOOL bIgnorePawns, UBOOL bIgnoreBases, UBOOL bNoFail)
{
	if (!Actor || RefusesMove(this, Actor)) return 0;
	FVector Delta = InDelta;

	if (Delta.IsZero())
	{
		// Both returns in this branch leave Hit as the caller passed it, so Hit holds no result
		// after a pure turn. Actors with followers, and those of the two draw types, take the full
		// path below instead.
		if (NewRotation == Actor->Rotation) return 1;
		if (Actor->Attached.Num() == 0 && Actor->DrawType != 2 && Actor->DrawType != 8)
		{
			const UBOOL bHashed = Actor->IsCollidingActors() && CollisionHash;
			// The entry leaves the hash before the placement changes and returns after it, so that
			// it is removed under the placement it was added with.
			if (bHashed) CollisionHash->RemoveActor(Actor);
			Actor->Rotation = NewRotation;
			if (!bIgnoreBases) Actor->UpdateRelativeRotation();
			if (bHashed) CollisionHash->AddActor(Actor);
			ApplyLightCacheRule(Actor);
			return 1;
		}
	}
	ApplyLightCacheRule(Actor);

	Hit = FreshCheckResult();
	++MoveCount;
	FChunkMark Mark(GScratchStack);

	FLOAT DeltaSize = Delta.Size();
	FVector DeltaDir = Delta / (DeltaSize > 0.f ? DeltaSize : 1.f);
	// A delta this small in all three axes is still applied, but the zero size turns the sweep
	// off. That also keeps the division by DeltaSize further down from ever seeing zero, as it
	// needs a hit from the sweep.
	if (std::fabs(Delta.X) < 0.0001f && std::fabs(Delta.Y) < 0.0001f && std::fabs(Delta.Z) < 0.0001f)
	{
		DeltaSize = 0.f;
		DeltaDir = Delta;
	}
	const FVector TestDelta = Delta + DeltaDir * SweepReach;
	const UBOOL bCollideWorld = Actor->HasFlag3(AF3_CollideWorld);

	FCheckResult* SweepHits = nullptr;
	UBOOL bMetCandidate = 0;
	DWORD Flags = TF_Move;
	// Colliding mesh encroachers and rigid meshes are not swept: they are not stopped by what lies
	// in their way, but go on to CheckEncroachment, which pushes the others or refuses the move.
	if ((Actor->IsCollidingActors() || bCollideWorld) && DeltaSize != 0.f
		&& (!Actor->IsCollidingActors() || (!IsStaticMeshEncroacher(Actor) && !IsRigidMesh(Actor))))
	{
		if (bCollideWorld || Actor->Physics == PM_Ragdoll) Flags |= TF_Level;
		if (!bIgnorePawns) Flags |= TF_Pawns;
		if (!Actor->HasFlag2(Flag2IgnoreMovers)) Flags |= TF_Movers;
		if (Actor->HasFlag2(Flag2Channel3Mover) || Actor->HasFlag3(Flag3SweepChannel3)) Flags |= TF_Channel3;
		if (Actor->IsPlayerPawn() || Actor->HasFlag3(Flag3SweepChannel1)) Flags |= TF_Channel1;
		if (Actor->HasFlag2(Flag2IsAIPawn) || Actor->HasFlag3(Flag3SweepChannel2)) Flags |= TF_Channel2;
		if (Actor->HasFlag1(Flag1TouchVolumes)) Flags |= TF_Volumes;

		SweepHits = MultiLineCheck(GScratchStack, Actor->Location + TestDelta, Actor->Location, CylinderExtent(Actor),
			bCollideWorld ? GetLevelInfo() : nullptr, Flags, Actor);

		if (bCollideWorld || Actor->ChannelResponse[0] || Actor->ChannelResponse[1])
		{
			// The first hit to pass all the filters becomes the blocker, so the list has to come
			// in order of time. Ignored pawns, the actor's own bases and whatever rides on the
			// actor never block it.
			for (FCheckResult* R = SweepHits; R; R = R->Next)
			{
				AActor* Other = R->Actor;
				if (bIgnorePawns && Other && !Other->HasFlag1(AF1_Static) && Other->IsPawnActor()) continue;
				if (bIgnoreBases && Other && Actor->IsBasedOn(Other)) continue;
				if (Other && Other->IsBasedOn(Actor)) continue;
				// Set before the last two filters, so a hit that does not block can still open the
				// touch pass below.
				bMetCandidate = 1;
				if (bIgnoreBases && Other && Actor->IsPlayerPawn() && Other->IsPlayerPawn()) continue;
				// The model's own hits carry the level information, towards which every mover collides.
				if (Other && Other != GetLevelInfo() && Actor->GetTraceCollisionMode(Other, Flags) == 0) continue;
				Hit = *R;
				// The list lives on the scratch stack and goes with the mark; the caller's copy
				// must not link into it.
				Hit.Next = nullptr;
				break;
			}
		}
	}

	if (Hit.Time < 1.f && !bNoFail)
	{
		// D is the distance to the contact along the lengthened sweep. With a delta of 10 the
		// sweep is 11.8 long; a hit at time 0.5 gives D = 5.9, the move becomes 5.9 - 1.8 = 4.1
		// and Hit.Time is restated as 4.1 / 10 = 0.41 of the delta. At D = 1.8 or less the actor
		// stays where it is.
		const FLOAT D = (DeltaSize + SweepReach) * Hit.Time;
		if (Hit.Actor && Hit.Actor->HasFlag2(Flag2SoftBlocker))
		{
			// A soft blocker lets the actor cover half the distance to the contact, here 2.95 of
			// 5.9, and Hit.Time stays a fraction of the sweep.
			Delta = DeltaDir * (D * 0.5f);
		}
		else if (D > SweepReach)
		{
			Delta = TestDelta * Hit.Time - DeltaDir * SweepReach;
			Hit.Time = (D - SweepReach) / DeltaSize;
		}
		else
		{
			Delta = FVector(0.f, 0.f, 0.f);
			Hit.Time = 0.f;
		}
	}

	// Asked while the actor is still at its old place, so a refusal has no placement to undo.
	// Pawns skip this test and rely on the sweep.
	if (!bTest && !bNoFail && !Actor->IsPawnActor()
		&& CheckEncroachment(Actor, Actor->Location + Delta, NewRotation, 0))
	{
		Mark.Pop();
		return 0;
	}

	const FVector OldLocation = Actor->Location;
	const FRotator OldRotation = Actor->Rotation;
	const UBOOL bHashed = Actor->IsCollidingActors() && CollisionHash;
	if (bHashed) CollisionHash->RemoveActor(Actor);
	Actor->Location += Delta;
	Actor->Rotation = NewRotation;
	if (bHashed) CollisionHash->AddActor(Actor);

	if (!bTest)
	{
		ForEachFollower(Actor, [&](AActor* Child, const FVector& NewLocation, FRotator NewChildRotation)
		{
			// A pawn on a platform turns with it in yaw only; its own pitch and roll are kept, so
			// a tilting platform does not tilt the pawn.
			if (Actor->HasFlag2(Flag2PawnPlatform) && Child->IsPawnActor())
			{
				NewChildRotation.Pitch = Child->Rotation.Pitch;
				NewChildRotation.Roll = Child->Rotation.Roll;
			}
			Child->PreAttachedMove(NewLocation - Child->Location);
			FCheckResult ChildHit;
			// Moved with bIgnoreBases set, so the child neither collides with what carries it nor
			// rewrites its relative placement. A child that was blocked on the way is therefore
			// sent back to its proper place by the next move of its base.
			MoveActor(Child, NewLocation - Child->Location, NewChildRotation, ChildHit, 0, 0, 1, 0);
		});
	}

	// A move of the actor's own, not one made by its base, gives it a new offset to that base.
	if (!bIgnoreBases && Actor->Base && Actor->AttachBoneName == NAME_None)
	{
		Actor->RelativeLocation = Actor->Base->RotateToLocal(Actor->Location - Actor->Base->Location);
		if (Actor->Rotation != OldRotation) Actor->UpdateRelativeRotation();
	}


	if (!bTest)
	{
		if (Actor->IsCollidingActors() && RidesEncroacher(Actor) && Hit.Actor)
			Actor->ProcessHitWall(Hit.Normal, Hit.Actor);

		if (Hit.Actor && !Hit.Actor->IsWorldGeometry() && !Actor->IsBasedOn(Hit.Actor))
		{
			AActor* Other = Hit.Actor;
			Other->ProcessBump(Actor);
			Actor->ProcessBump(Other);
		}

		if (Model && IsPenetrableHit(Actor, Actor->Location, Hit))
		{
			// Looks ahead from the old location with a line of no extent, ten times as long as the
			// requested delta: a move of 6 units probes 60. LineCheck returns 0 for a hit, and
			// only a passable surface raises the event.
			FCheckResult Probe = FreshCheckResult();
			if (Model->LineCheck(Probe, nullptr, OldLocation + InDelta * 10.f, OldLocation, FVector(0, 0, 0), 0) == 0
				&& appModelSurfaceIsPassable(Model, Probe.Item))
				Actor->RaiseEvent(FName(TEXT("HitFakeBackDrop")));
		}

		if (bMetCandidate || Actor->Physics == PM_Ragdoll || Actor->ChannelResponse[1] == 0 || Actor->ChannelResponse[0] == 0)
		{
			for (FCheckResult* R = SweepHits; R; R = R->Next)
			{
				// Only what was met before the blocker is touched. Stopping at the first later hit
				// again relies on the list's order.
				if (!(R->Time < Hit.Time)) break;
				AActor* Other = R->Actor;
				if (!Other || Other == GetLevelInfo() || Other->IsBasedOn(Actor)) continue;
				if (bIgnoreBases && Actor->IsBasedOn(Other)) continue;
				AActor::BeginTouch(Actor, Other);
			}
		}
		UntouchSeparated(Actor);
	}

	Actor->SetZone(bTest, 0);
	Mark.Pop();
	if (!bTest) Actor->ResetRenderData();
	// After an unhindered move the time is still that of a fresh result; only a contact that
	// allowed no advance brings it to 0.
	return Hit.Time > 0.f;
}

// Puts the actor at a place without sweeping the way there. Unless bNoCheck is set, a
// world-colliding actor may end up beside DestLocation, because FindSpot can shift the spot. On
// failure the old location stays.
UBOOL ULevel::FarMoveActor(AActor* Actor, const FVector& DestLocation, UBOOL bTest, UBOOL bNoCheck, UBOOL bAttachedMove)
{
	if (!Actor || RefusesMove(this, Actor)) return 0;
	if (DestLocation == Actor->Location) return 1;
	ApplyLightCacheRule(Actor);
	const UBOOL bHashed = Actor->IsCollidingActors() && CollisionHash;
	// The actor stays out of the hash during the checks and the followers' moves, and is put back
	// at the end whether or not the teleport succeeded.
	if (bHashed) CollisionHash->RemoveActor(Actor);

	FVector NewLocation = DestLocation;
	UBOOL bResult = 1;
	if (!bNoCheck && (Actor->HasFlag3(AF3_CollideWorld) || Actor->HasFlag3(Flag3CollideWhenPlacing)))
	{
		DWORD Flags = TF_Level;
		if (Actor->IsPlayerPawn()) Flags |= TF_Channel1;
		else if (Actor->HasFlag2(Flag2IsAIPawn)) Flags |= TF_Channel2;
		else if (Actor->HasFlag2(Flag2Channel3Mover)) Flags |= TF_Channel3;
		if (!FindSpot(Actor, CylinderExtent(Actor), NewLocation, Flags)) bResult = 0;
	}
	if (bResult && !bTest && !bNoCheck)
		bResult = !CheckEncroachment(Actor, NewLocation, Actor->Rotation, 1);

	if (bResult)
	{
		Actor->Location = NewLocation;
		if (!bTest)
		{
			Actor->bJustTeleported = 1;
			// A teleport of its own takes the actor off its base; one made as a follower keeps the
			// attachment.
			if (!bAttachedMove) Actor->SetBase(nullptr, FVector(0, 0, 1), 1);
			ForEachFollower(Actor, [&](AActor* Child, const FVector& ChildLocation, const FRotator&)
			{
				// The places come from the actor's new location, which is why it is written first.
				// A follower that finds no room stays behind without failing the teleport.
				FarMoveActor(Child, ChildLocation, 0, bNoCheck, 1);
			});
		}
	}

	if (bHashed) CollisionHash->AddActor(Actor);
	if (bResult) Actor->SetZone(bTest, 0);
	if (!bTest) Actor->ResetRenderData();
	return bResult;
}

// Asks whether the actor may stand at the test place: 1 means it is stopped, 0 that it may go
// there. The actor is not moved there, but others can be pushed, lifted and sent events on the
// way, so this is no mere query.
UBOOL ULevel::CheckEncroachment(AActor* Actor, FVector TestLocation, FRotator TestRotation, UBOOL bTouchNotify)
{
	if (!Actor || !CollisionHash) return 0;
	if (!Actor->IsCollidingActors() && Actor->ChannelResponse[1] <= 2 && Actor->ChannelResponse[0] <= 2 && !IsEncroacher(Actor))
		return 0;

	const UBOOL bMeshEncroacher = IsStaticMeshEncroacher(Actor);
	const DWORD Flags = bMeshEncroacher ? TF_Channel1 : TF_Channel2;

	FChunkMark Mark(GScratchStack);
	// The list is valid until the mark is popped, so each exit below pops only when it is done
	// with it. The nested moves set marks of their own on the same stack.
	FCheckResult* List = CollisionHash->ActorEncroachmentCheck(GScratchStack, Actor, TestLocation, TestRotation, 0);
	AActor* const Info = GetLevelInfo();
	auto StandsOn = [Actor](AActor* E)
	{
		// What rides on the actor is no obstacle to it, except a player pawn on a kit mover, which
		// is tested like anybody else.
		if (E->IsPlayerPawn() && Actor->HasFlag2(Flag2KitMover)) return UBOOL(0);
		return E->IsBasedOn(Actor);
	};

	for (FCheckResult* R = List; R; R = R->Next)
	{
		AActor* E = R->Actor;
		if (!E || E == Actor || E == Info || StandsOn(E)) continue;
		if (Actor->GetTraceCollisionMode(E, Flags) == 0) continue;
		struct { AActor* Other; INT ReturnValue; } Parms{E, 0};
		Actor->RaiseEvent(FName(TEXT("EncroachingOn")), &Parms);
		const UBOOL bEncroaching = Parms.ReturnValue != 0;

		// Against anything but another mesh encroacher, only the actor's EncroachingOn event can
		// stop a mesh encroacher. Without that refusal the other is pushed, and the loop goes on
		// even if the push did not free it.
		if (bMeshEncroacher && !IsStaticMeshEncroacher(E))
		{
			if (bEncroaching)
			{
				if (Actor->HasFlag2(Flag2PawnPlatform) && E->IsPlayerPawn())
					FarMoveActor(E, E->Location + FVector(0, 0, PlatformLift), 0, 1, 0);
				Mark.Pop();
				return 1;
			}
			if (Actor->HasFlag3(Flag3NoEncroachPush)) continue;
			FVector Push = TestLocation - Actor->Location;
			if (TestRotation != Actor->Rotation)
			{
				// E's place in the actor's frame now, carried into its frame at the test place.
				const FVector Local = Actor->RotateToLocal(E->Location - Actor->Location);
				// RotateToWorld reads the actor's own rotation, so it is swapped for this one
				// call. If the turn carries an offset of (100, 0, 0) to (0, 100, 0) with no change
				// of location, the difference is (-100, 100, 0) and the push (-150, 150, 0).
				const FRotator SavedRotation = Actor->Rotation;
				Actor->Rotation = TestRotation;
				const FVector Swung = TestLocation + Actor->RotateToWorld(Local);
				Actor->Rotation = SavedRotation;
				Push += (Swung - (E->Location + (TestLocation - Actor->Location))) * 1.5f;
			}
			E->MoveSmooth(Push);
			// The overlap test takes no placement but reads the actor's own, so the actor is put
			// at the test place for it and then set back; the real move is left to the caller.
			const FVector SavedLocation = Actor->Location;
			const FRotator SavedRotation = Actor->Rotation;
			Actor->Location = TestLocation;
			Actor->Rotation = TestRotation;
			const UBOOL bContact = appActorsOverlap(Actor, E);
			if (!bContact)
			{
				FCheckResult Back;
				MoveActor(E, -Push, E->Rotation, Back, 0, 0, 0, 0);
			}
			Actor->Location = SavedLocation;
			Actor->Rotation = SavedRotation;
			continue;
		}
		if (bEncroaching)
		{
			if (Actor->HasFlag2(Flag2PawnPlatform) && E->IsPlayerPawn())
				FarMoveActor(E, E->Location + FVector(0, 0, PlatformLift), 0, 1, 0);
			Mark.Pop();
			return 1;
		}
	}

	if (bTouchNotify) UntouchSeparated(Actor);
	// A second pass, so that nobody is told of an encroachment that a later actor in the list
	// would still have refused.
	for (FCheckResult* R = List; R; R = R->Next)
	{
		AActor* E = R->Actor;
		if (!E || E == Actor || E == Info || E->IsBasedOn(Actor)) continue;
		if (Actor->GetTraceCollisionMode(E, Flags) != 0)
		{
			struct { AActor* Other; } Parms{Actor};
			E->RaiseEvent(FName(TEXT("EncroachedBy")), &Parms);
		}
		if (bTouchNotify) AActor::BeginTouch(Actor, E);
	}
	Mark.Pop();
	return 0;
}
