// How a soft body touches the world: the actors that overlap it push its
// particles and links out of their cylinders (or a character's capsules),
// its own planes, boxes and spheres keep particles out, and attached actors
// follow their particles through the level's moves, held back where the
// level blocks them. A soft body never tests the level's geometry itself.
#include "physics/SoftBody/SoftBody.h"

#include "physics/SoftBody/SoftBodyActor.h"

#include "core/Base/ChunkStack.h"
#include "core/Math/CheckResult.h"
#include "core/Math/Coords.h"
#include "core/Math/Geometry.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Level/CollisionHash.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelStacks.h"
#include "engine/Mesh/SkeletalMesh.h"

#include <cmath>
#include <utility>

namespace
{
	// Seconds of travel added to a contact's position: an actor moving at 400 units a second is
	// predicted 32 units ahead.
	constexpr FLOAT ContactLookAhead = 0.08f;
	// Compared with a squared speed, so the limit is about 7.1 units a second.
	constexpr FLOAT BoneModeSpeedSquared = 50.f;
	// Taken off the cylinder's top for links only, so a link midpoint in the top 20 units of the
	// cylinder is not pushed.
	constexpr FLOAT LinkTopDrop = 20.f;
	// A squared distance: an attached actor counts as blocked when it ends more than about 0.03
	// units from its particle.
	constexpr FLOAT BlockedSquared = 0.001f;

	// The character mesh and pose whose capsules stand in for the actor's cylinder; none without capsules.
	USkeletalMesh* CapsuleMesh(AActor* A, USkeletalMeshInstance*& Instance)
	{
		USkeletalMesh* Mesh = Cast<USkeletalMesh>(A->Mesh);
		Instance = Cast<USkeletalMeshInstance>(A->MeshInstance);
		if (!Mesh || !Instance || Mesh->CollisionCapsules.Num() == 0) return nullptr;
		return Mesh;
	}

	// Which way a point inside a cylinder leaves it: 0 up, 1 down, 2 sideways.
	INT CylinderExit(FLOAT Up, FLOAT Down, FLOAT Side)
	{
		// The shortest way out wins, but only when strictly shorter than both others. Up 3, Down
		// 8, Side 5 goes up, while Up 3, Down 8, Side 3 is a tie and goes sideways.
		if (Up < Down && Up < Side) return 0;
		if (Down < Up && Down < Side) return 1;
		return 2;
	}
}

// Draws the old position toward the new one, which shrinks the step between them. With a friction
// of 0.25 a step of 4 becomes 3. Call it after the push, since it works from the corrected
// position.
void UESoftBody::ApplyFriction(FSBParticle& P) const
{
	P.OldPosition += (P.Position - P.OldPosition) * ContactFriction;
}

void UESoftBody::SendCollidedBy(AActor* Other, const FVector& WorldPoint)
{
	if (!SoftBodyActor) return;
	// The event reads its parameters from this block by layout, so the order and types of the
	// fields must match the event's declaration.
	struct { AActor* Other; FVector Location; } Parms{Other, WorldPoint};
	SoftBodyActor->DeliverEvent(FName(TEXT("CollidedBy")), &Parms);
}

// Appends to Contacts each flagged actor whose bounds overlap the body's, with its motion turned
// into the body's local space. Collide then works from this list.
void UESoftBody::GatherContacts()
{
	AActor* Owner = SoftBodyActor;
	ULevel* Level = Owner ? Owner->Level : nullptr;
	if (!Level || !Level->CollisionHash || !bCollidePawns) return;
	const FBox World = LocalBounds.TransformBy(LocalToWorld);
	// The overlap list is allocated on GMem and released when the mark leaves scope, so what is
	// needed later is copied into Contacts.
	FScopedStackMark Mark(GMem);
	for (FActorLink* Link = Level->CollisionHash->ActorOverlapCheck(GMem, World.GetCenter(), World.GetExtent()); Link; Link = Link->Next)
	{
		AActor* A = Link->Actor;
		// Actors based on the owner are skipped, which covers the ones DriveAttachments carries;
		// otherwise the body would be pushed by its own load. A rope climber is left out through
		// the cleared flag.
		if (!A || A == Owner || A->Base == Owner || !A->HasFlag2(AF2_CollideSoftBodies)) continue;
		FSBContact C;
		C.Actor = A;
		C.Velocity = ToLocalDirection(A->Velocity);
		C.PredictedLocation = ToLocalPoint(A->Location + A->Velocity * ContactLookAhead);
		Contacts.AddItem(C);
	}
}

// Contacts push first and the body's own planes, boxes and spheres after them, so those shapes
// have the last word when an actor presses a particle into one. Fixed particles are never moved.
void UESoftBody::Collide()
{
	for (INT c = 0; c < Contacts.Num(); ++c)
	{
		AActor* P = Contacts(c).Actor;
		if (!P) continue;
		const FLOAT R = P->CollisionRadius, H = P->CollisionHeight;
		USkeletalMeshInstance* Instance = nullptr;
		USkeletalMesh* Mesh = bBoneCollision ? CapsuleMesh(P, Instance) : nullptr;
		FVector Sum(0.f, 0.f, 0.f);
		INT Count = 0;
		// Sum and Count gather the pushed positions, in local space, for the single event sent per
		// contact. Links are tested after the particles and so see their corrected positions.
		auto TestCylinders = [&](FLOAT Radius)
		{
			for (INT i = 0; i < Particles.Num(); ++i)
				if (!Particles(i).IsFixed() && CollideParticleWithPawn(i, c, H, Radius)) Sum += Particles(i).Position, ++Count;
			if (!bCollideLinks) return;
			for (INT l = 0; l < Links.Num(); ++l)
			{
				const FSBLink& Link = Links(l);
				if (CollideLinkWithPawn(Link.ParticleA, Link.ParticleB, c, H, Radius))
					Sum += (Particles(Link.ParticleA).Position + Particles(Link.ParticleB).Position) * 0.5f, ++Count;
			}
		};
		// An actor with capsules that is moving sideways is tested as a cylinder of half its
		// radius; the capsules are used only when it is nearly still. Actors without capsules get
		// the full cylinder.
		if (Mesh && P->Velocity.SizeSquared2D() > BoneModeSpeedSquared) TestCylinders(R * 0.5f);
		else if (Mesh)
		{
			// The pose's points must be refreshed before they are read, or the capsules would
			// stand where an earlier pose left them.
			Mesh->UpdateCollisionPoints(Instance);
			const TArray<FVector>& Points = Instance->CollisionPointPositions;
			const FLOAT OwnRadius = SoftBodyActor ? SoftBodyActor->CollisionRadius : 0.f;
			for (INT k = 0; k < Mesh->CollisionCapsules.Num(); ++k)
			{
				const FCollisionCapsule& Cap = Mesh->CollisionCapsules(k);
				if (!Points.IsValidIndex(Cap.PointA) || !Points.IsValidIndex(Cap.PointB)) continue;
				const FVector A = ToLocalPoint(Points(Cap.PointA)), B = ToLocalPoint(Points(Cap.PointB));
				const FLOAT Radius = OwnRadius + Cap.Radius;
				for (INT i = 0; i < Particles.Num(); ++i)
				{
					FSBParticle& Pt = Particles(i);
					if (Pt.IsFixed()) continue;
					FVector Q;
					const FLOAT D = appClosestPointOnSegment(Q, Pt.Position, A, B);
					if (!(D < Radius)) continue;
					// A particle exactly on the capsule's axis has no direction to leave by, so it
					// is nudged along X; a later pass can then push it out properly.
					if (Pt.Position == Q) Pt.Position.X += 0.1f;
					else Pt.Position = Q + (Pt.Position - Q).SafeNormal() * Radius;
					Sum += Pt.Position, ++Count;
				}
			}
		}
		else TestCylinders(R);
		// One event per contact, placed at the mean of all pushed points, however many particles
		// and links were touched.
		if (Count) SendCollidedBy(P, ToWorldPoint(Sum / static_cast<FLOAT>(Count)));
	}

	for (INT i = 0; i < Particles.Num(); ++i)
	{
		FSBParticle& P = Particles(i);
		if (P.IsFixed()) continue;
		for (INT k = 0; k < CollisionPlanes.Num(); ++k)
		{
			const FPlane& Pl = CollisionPlanes(k);
			// The signed distance to the plane: with normal (0, 0, 1) and W = 10, a particle at
			// height 7 gives -3 and is lifted by 3. This relies on a normal of unit length.
			const FLOAT D = (static_cast<const FVector&>(Pl) | P.Position) - Pl.W;
			if (D < 0.f)
			{
				P.Position += static_cast<const FVector&>(Pl) * -D;
				ApplyFriction(P);
			}
		}
		for (INT k = 0; k < CollisionBoxes.Num(); ++k)
		{
			const FBox& B = CollisionBoxes(k);
			FLOAT Push[3];
			UBOOL bInside = 1;
			// The loop ends at the first axis that lies outside and leaves the rest of Push unset,
			// which is why bInside is checked before Push is read.
			for (INT Axis = 0; Axis < 3 && bInside; ++Axis)
			{
				const FLOAT X = P.Position[Axis];
				if (!(X > B.Min[Axis] && X < B.Max[Axis])) bInside = 0;
				const FLOAT ToMin = B.Min[Axis] - X, ToMax = B.Max[Axis] - X;
				// The push of smaller size; toward the maximum face on a tie.
				Push[Axis] = std::fabs(ToMin) < std::fabs(ToMax) ? ToMin : ToMax;
			}
			if (!bInside) continue;
			const FLOAT AX = std::fabs(Push[0]), AY = std::fabs(Push[1]), AZ = std::fabs(Push[2]);
			// Leaves through the nearest face, moving along one axis only. In a box from 0 to 10,
			// a particle at 3 has a push of -3 on that axis.
			const INT Axis = (AX < AY && AX < AZ) ? 0 : (AY < AZ ? 1 : 2);
			P.Position[Axis] += Push[Axis];
			ApplyFriction(P);
		}
		for (INT k = 0; k < CollisionSpheres.Num(); ++k)
		{
			const FSphere& S = CollisionSpheres(k);
			const FVector Delta = P.Position - S.Center;
			const FLOAT L = Delta.Size();
			// A particle exactly at the centre has no outward direction and would divide by zero,
			// so it stays. Otherwise it lands on the surface: radius 10 and distance 4 scale Delta
			// by 1.5 and add the missing 6.
			if (L > 0.f && L < S.W)
			{
				P.Position += Delta * ((S.W - L) / L);
				ApplyFriction(P);
			}
		}
	}
}

// Works in world space because the pawn's cylinder stands upright there, then converts the result
// back. Returns 1 only when the particle was strictly inside and has been moved.
UBOOL UESoftBody::CollideParticleWithPawn(INT Particle, INT Contact, FLOAT HalfHeight, FLOAT Radius)
{
	if (!Particles.IsValidIndex(Particle) || !Contacts.IsValidIndex(Contact) || !Contacts(Contact).Actor) return 0;
	const AActor* Pawn = Contacts(Contact).Actor;
	FVector W = ToWorldPoint(Particles(Particle).Position);
	const FLOAT Bottom = Pawn->Location.Z - HalfHeight, Top = Pawn->Location.Z + HalfHeight;
	const FVector Across(W.X - Pawn->Location.X, W.Y - Pawn->Location.Y, 0.f);
	const FLOAT Dist = Across.Size2D();
	if (!(W.Z > Bottom && W.Z < Top && Dist < Radius)) return 0;
	const FLOAT Up = Top - W.Z, Down = W.Z - Bottom, Side = Radius - Dist;
	switch (CylinderExit(Up, Down, Side))
	{
	case 0: W.Z += Up; break;
	case 1: W.Z -= Down; break;
	default: W += Across.SafeNormal() * Side; break;
	}
	Particles(Particle).Position = ToLocalPoint(W);
	// The contact's velocity is already local, so it can be used without another conversion.
	AddImpulse(Particle, Contacts(Contact).Velocity * PawnPushScale);
	return 1;
}

// Tests only the link's midpoint, catching a pawn that slips between two particles. The same move
// is applied to both ends, which keeps the link's length unless one end is fixed and stays.
UBOOL UESoftBody::CollideLinkWithPawn(INT A, INT B, INT Contact, FLOAT HalfHeight, FLOAT Radius)
{
	if (!Particles.IsValidIndex(A) || !Particles.IsValidIndex(B) || !Contacts.IsValidIndex(Contact) || !Contacts(Contact).Actor) return 0;
	FSBParticle& PA = Particles(A);
	FSBParticle& PB = Particles(B);
	if (PA.IsFixed() && PB.IsFixed()) return 0;
	const AActor* Pawn = Contacts(Contact).Actor;
	const FVector WA = ToWorldPoint(PA.Position), WB = ToWorldPoint(PB.Position);
	const FVector Mid = (WA + WB) * 0.5f;
	// For a pawn at height 100 with a half height of 40, links are tested up to 120 instead of
	// 140, and an upward push also ends there.
	const FLOAT Bottom = Pawn->Location.Z - HalfHeight, Top = Pawn->Location.Z + HalfHeight - LinkTopDrop;
	const FVector Across(Mid.X - Pawn->Location.X, Mid.Y - Pawn->Location.Y, 0.f);
	const FLOAT Dist = Across.Size2D();
	if (!(Mid.Z > Bottom && Mid.Z < Top && Dist < Radius)) return 0;
	const FLOAT Up = Top - Mid.Z, Down = Mid.Z - Bottom, Side = Radius - Dist;
	FVector Move(0.f, 0.f, 0.f);
	switch (CylinderExit(Up, Down, Side))
	{
	case 0: Move.Z = Up; break;
	case 1: Move.Z = -Down; break;
	default: Move = Across.SafeNormal() * Side; break;
	}
	if (!PA.IsFixed()) PA.Position = ToLocalPoint(WA + Move);
	if (!PB.IsFixed()) PB.Position = ToLocalPoint(WB + Move);
	// Each end gets half, so a link pushes no harder in total than one particle does.
	const FVector Push = Contacts(Contact).Velocity * (PawnPushScale * 0.5f);
	AddImpulse(A, Push);
	AddImpulse(B, Push);
	return 1;
}

// Moves each attached actor to its particle and turns it by the particles named for its axes. If
// the level stops the actor, the particle is set to where the actor ended, so the two stay
// together.
void UESoftBody::DriveAttachments()
{
	AActor* Owner = SoftBodyActor;
	const INT N = Particles.Num();
	for (INT i = 0; i < Attachments.Num(); ++i)
	{
		FSBAttachment& At = Attachments(i);
		AActor* A = At.Actor;
		if (!A || !Particles.IsValidIndex(At.Particle)) continue;
		A->Base = Owner;
		const FVector T = ToWorldPoint(Particles(At.Particle).Position);
		const FVector Delta = T - A->Location;
		auto Axis = [&](INT Named, const FVector& ZeroLength, const FVector& Unnamed)
		{
			// The sign carries the direction: 3 points toward particle 3 and -3 away from it. Zero
			// means no particle is named, so particle 0 cannot serve as an axis.
			const INT Index = Named < 0 ? -Named : Named;
			if (Named == 0 || Index >= N) return Unnamed;
			FVector D = ToWorldPoint(Particles(Index).Position) - T;
			if (!D.Normalize()) D = ZeroLength;
			return Named < 0 ? -D : D;
		};
		FVector X = Axis(At.AxisParticleX, FVector(1.f, 0.f, 0.f), FVector(1.f, 0.f, 0.f));
		FVector Z = Axis(At.AxisParticleZ, FVector(0.f, 0.f, 1.f), bAttachDefaultZAlongX ? FVector(1.f, 0.f, 0.f) : FVector(0.f, 0.f, 1.f));
		// Nearly parallel axes would give a cross product close to zero. If both are (1, 0, 0),
		// the swap turns Z into (0, 1, 0).
		if (std::fabs(X | Z) > 0.99f) std::swap(Z.X, Z.Y);
		FVector Y = Z ^ X;
		// One of the two axes is kept as given and the other is rebuilt square to it; the flag
		// chooses which.
		if (bAttachXAxisExact) Z = X ^ Y;
		else X = Y ^ Z;
		const FRotator NewRotation = FCoords(FVector(0.f, 0.f, 0.f), X, Y, Z).ToRotator();
		if (A->Level)
		{
			FCheckResult Hit;
			// Preset to a full move, so that a time left untouched gives no remainder to slide.
			Hit.Time = 1.f;
			A->Level->MoveActor(A, Delta, NewRotation, Hit);
			// A zero step would divide by zero, so the actor then keeps its former velocity.
			if (StepTime != 0.f) A->Velocity = Delta / StepTime;
			if (FDistSquared(A->Location, T) > BlockedSquared)
			{
				const FVector Normal = Hit.Normal.SafeNormal();
				// The unused part of the move with its component into the surface removed. Delta
				// (10, 0, -4) stopped at time 0.25 by a floor with normal (0, 0, 1) slides (7.5,
				// 0, 0).
				const FVector Slide = (Delta - Normal * (Delta | Normal)) * (1.f - Hit.Time);
				if ((Slide | Delta) >= 0.f)
				{
					FCheckResult Second;
					A->Level->MoveActor(A, Slide, NewRotation, Second);
				}
				// The blocked actor holds its particle back where it stopped.
				Particles(At.Particle).Position = ToLocalPoint(A->Location);
			}
		}
		else
		{
			// Without a level there is nothing to move through, so the actor is placed directly
			// and the particle needs no correction.
			A->Location = T;
			A->Rotation = NewRotation;
		}
	}
}
