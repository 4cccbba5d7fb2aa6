/*
 * Simulates a deformable body as particles joined by links, and keeps its bounds, mesh and hit
 * tests in line with the owning actor. A step refreshes the transforms, gathers contacts, turns
 * wind, gravity and forces into accelerations, moves the particles and then alternates collision
 * with link correction, before attachments, bounds and mesh follow. Particles live in the owner's
 * local space, so world points and directions are converted on the way in. Impulses collect in a
 * particle's Force until the next step uses them up. Weld and seam pairs hold two particles at one
 * position until a tear removes the pair.
 */
#include "physics/SoftBody/SoftBody.h"

#include "physics/SoftBody/SoftBodyActor.h"
#include "physics/SoftBody/SoftBodyKinds.h"

#include "SoftBodyArchive.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/Hashes.h"
#include "core/Base/OutputDevice.h"
#include "core/Math/MathSerialization.h"
#include "core/Math/Coords.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/CollisionHash.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/WindEmitter.h"
#include "engine/Level/PlayerController.h"
#include "engine/Client/UnViewport.h"
#include "engine/Render/RenderInterface.h"
#include "engine/Scene/DynamicActor.h"
#include "engine/Scene/SceneNode.h"
#include "engine/Session/GameEngine.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS(UESoftBody)

using softbody::InRange;
using softbody::SerializeCounted;

namespace
{
	const UBOOL GUESoftBodyInstalled = appInstallStaticClassAccessor(TEXT("UESoftBody"), &UESoftBody::StaticClass);

	// Step clamps the frame time to this range before smoothing it: a hitch of 0.2 s counts as
	// 0.05, and the 0 that FrameTime gives without a level info counts as 0.015.
	constexpr FLOAT MinStep = 0.015f, MaxStep = 0.05f;
	constexpr FLOAT DrawnWindow = 5.f;
	// Doubles as a marker that is compared exactly. Even with DrawnWindow added it gives -5, which
	// is below any level time from 0 up, so an undrawn body is not stepped by ConditionalStep.
	constexpr FLOAT NeverDrawn = -10.f;
	constexpr FLOAT MaxHitImpulse = 5000.f;
	constexpr FLOAT CoincidentNudge = 0.1f;

	// An attachment axis names particle |Axis| (0 names none).
	UBOOL AxisInRange(INT Axis, INT Count) { return Axis > -Count && Axis < Count; }
}

FArchive& operator<<(FArchive& Ar, FSBParticle& P)
{
	// The order of the fields is the stored layout for reading and writing alike. A change here
	// must go along with PARTICLE_BYTES, which the count check uses as the least size of a stored
	// particle.
	return Ar << P.Flags << P.Position << P.OldPosition << P.Acceleration << P.Wind << P.Force << P.NoiseU << P.NoiseV;
}

// The six values run low, high for X, then Y, then Z: {-1, 1, -2, 2, 0, 5} becomes the box from
// (-1, -2, 0) to (1, 2, 5).
FBox appSoftBodyBoxFromOriginal(const FLOAT Values[6])
{
	return FBox(FVector(Values[0], Values[2], Values[4]), FVector(Values[1], Values[3], Values[5]));
}

// Spans the same 256 units at which ApplyWind wraps its noise coordinates.
FLOAT UESoftBody::NewNoiseOffset() { return appFrand() * 256.f; }

void UESoftBody::InitForOwner(AESoftBodyActor* Owner)
{
	DataVersion = CURRENT_DATA_VERSION;
	Passes = Iterations = 1;
	SelectedProxy = -1;
	SelectedProxyKind = 0;
	HitImpulseScale = 1.f;
	StepTime = 0.03333f;
	LastRenderTime = NeverDrawn;
	SoftBodyActor = Owner;
	if (Owner)
	{
		// Starting from the owner's present pose keeps the first step from taking the whole
		// distance from the origin as a movement.
		LastActorRotation = Owner->Rotation;
		LastActorLocation = Owner->Location;
	}
}

void UESoftBody::Destroy()
{
	Vertices.Vertices.Empty();
	Indices.Indices.Empty();
	Particles.Empty();
	Links.Empty();
	CollisionPlanes.Empty();
	CollisionBoxes.Empty();
	CollisionSpheres.Empty();
	Attachments.Empty();
	WeldPairs.Empty();
	SeamPairs.Empty();
	Contacts.Empty();
	Super::Destroy();
}

void UESoftBody::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	Ar << Passes << Iterations;
	Ar << SoftBodyActor;
	// Must come before the version tests further down: on loading, the number just read decides
	// which later fields the stream holds, and those it lacks are left as they were.
	Ar << DataVersion;
	SerializeCounted(Ar, Particles, PARTICLE_BYTES, [&](FSBParticle& P) { Ar << P; });
	SerializeCounted(Ar, Links, LINK_BYTES, [&](FSBLink& L) { Ar << L.ParticleA << L.ParticleB << L.RestLength; });
	SerializeCounted(Ar, CollisionPlanes, PLANE_BYTES, [&](FPlane& P) { Ar << P.X << P.Y << P.Z << P.W; });
	SerializeCounted(Ar, Attachments, ATTACHMENT_BYTES, [&](FSBAttachment& A) { Ar << A.Actor << A.Particle << A.AxisParticleX << A.AxisParticleZ; });
	Ar << Gravity;
	// Carried through so that the fields behind them keep their place in the stream.
	for (DWORD& R : Reserved) Ar << R;
	Ar << bCollidePawns << bBoneCollision << NoiseOffsetU << NoiseOffsetV << ContactFriction;
	SerializeCounted(Ar, CollisionBoxes, BOX_BYTES, [&](FBox& B) { Ar << B; });
	SerializeCounted(Ar, CollisionSpheres, SPHERE_BYTES, [&](FSphere& S) { Ar << S.Center << S.W; });
	Ar << LocalBounds;
	Ar << bAttachXAxisExact << bAttachDefaultZAlongX << PawnPushScale << bCollideLinks;
	Ar << LastActorRotation.Pitch << LastActorRotation.Yaw << LastActorRotation.Roll;
	Ar << LastActorLocation;
	Ar << InertiaScale << HitImpulseScale;
	if (DataVersion > 11) Ar << bWorldGravity;
	auto Pair = [&](FSBParticlePair& P) { Ar << P.ParticleA << P.ParticleB; };
	if (DataVersion > 12) SerializeCounted(Ar, WeldPairs, PAIR_BYTES, Pair);
	if (DataVersion > 13) SerializeCounted(Ar, SeamPairs, PAIR_BYTES, Pair);
	SerializeKind(Ar);
	// Waits until the arrays are in, because the particle count is the limit for links,
	// attachments and pairs alike. SerializeKind runs before this check, so it cannot yet count on
	// those indices being valid.
	if (Ar.IsLoading()) ValidateIndices();
}

// Stops at the first index out of range and then gives up the whole particle set instead of
// repairing it. Returns 1 if everything fits and 0 if the body was emptied.
UBOOL UESoftBody::ValidateIndices()
{
	const INT N = Particles.Num();
	const TCHAR* Fault = nullptr;
	for (INT i = 0; i < Links.Num() && !Fault; ++i)
		if (!InRange(Links(i).ParticleA, N) || !InRange(Links(i).ParticleB, N)) Fault = TEXT("a link");
	for (INT i = 0; i < Attachments.Num() && !Fault; ++i)
	{
		const FSBAttachment& A = Attachments(i);
		// The axis indices are signed while the particle index is not: with 10 particles, an axis
		// may be -9 to 9, but the particle must be 0 to 9.
		if (!InRange(A.Particle, N) || !AxisInRange(A.AxisParticleX, N) || !AxisInRange(A.AxisParticleZ, N)) Fault = TEXT("an attachment");
	}
	for (const TArray<FSBParticlePair>* List : {&WeldPairs, &SeamPairs})
		for (INT i = 0; i < List->Num() && !Fault; ++i)
			if (!InRange((*List)(i).ParticleA, N) || !InRange((*List)(i).ParticleB, N)) Fault = TEXT("a welded pair");
	if (!Fault) return 1;
	if (GLog) GLog->Logf(TEXT("The soft body %s names %s beyond its %d particles: it is left empty"), GetName(), Fault, N);
	// These go together, since links, attachments and pairs mean nothing without the particles
	// they index. The collision shapes name no particles and stay.
	Particles.Empty();
	Links.Empty();
	Attachments.Empty();
	WeldPairs.Empty();
	SeamPairs.Empty();
	return 0;
}

void UESoftBody::PostLoad()
{
	Super::PostLoad();
	// Serialize has already used the stored version; raising it now makes the next save write the
	// present layout.
	DataVersion = CURRENT_DATA_VERSION;
	// Both caps bound the cost of a step, as Relax calls SolveLink Passes * Iterations times for
	// each link: 2 passes of 3 iterations over 100 links make 600 calls.
	Passes = std::min<INT>(Passes, MAX_PASSES);
	Iterations = std::min<INT>(Iterations, MAX_ITERATIONS);
	RebuildWeldFlags();
}

// The welded flag is derived from the two pair lists. It is cleared on all particles first, so a
// stored flag that no pair backs does not survive a load.
void UESoftBody::RebuildWeldFlags()
{
	for (INT i = 0; i < Particles.Num(); ++i) Particles(i).Flags &= ~SBP_Welded;
	for (const TArray<FSBParticlePair>* List : {&SeamPairs, &WeldPairs})
		for (INT i = 0; i < List->Num(); ++i)
		{
			const FSBParticlePair& P = (*List)(i);
			if (Particles.IsValidIndex(P.ParticleA)) Particles(P.ParticleA).Flags |= SBP_Welded;
			if (Particles.IsValidIndex(P.ParticleB)) Particles(P.ParticleB).Flags |= SBP_Welded;
		}
}

FBox UESoftBody::GetRenderBoundingBox(const AActor* Owner)
{
	(void)Owner;
	return BoundingBox;
}

FSphere UESoftBody::GetRenderBoundingSphere(const AActor* Owner)
{
	(void)Owner;
	return BoundingSphere;
}

FBox UESoftBody::GetCollisionBoundingBox(const AActor* Owner) const
{
	(void)Owner;
	// Without a noted draw, ConditionalStep has not stepped the body and LocalToWorld may never
	// have been filled, so the matrix is taken fresh from the actor.
	if (LastRenderTime == NeverDrawn && SoftBodyActor)
	{
		const FMatrix M = SoftBodyActor->GetLocalToWorldMatrix();
		return LocalBounds.TransformBy(M);
	}
	return LocalBounds.TransformBy(LocalToWorld);
}

void UESoftBody::NoteDrawn(FLOAT Now, QWORD Frame)
{
	// The first two frames of the program draw before the level's clock means anything.
	if (Frame > 1) LastRenderTime = Now;
}

FLOAT UESoftBody::LevelTime() const
{
	return SoftBodyActor && SoftBodyActor->Level ? static_cast<FLOAT>(SoftBodyActor->Level->TimeSeconds) : 0.f;
}

FLOAT UESoftBody::FrameTime() const
{
	// The 0 for a missing actor or level info is harmless to Step, which raises it to MinStep.
	return SoftBodyActor && SoftBodyActor->LevelInfo ? SoftBodyActor->LevelInfo->FrameDeltaTime : 0.f;
}

void UESoftBody::RefreshTransforms()
{
	if (!SoftBodyActor) return;
	LocalToWorld = SoftBodyActor->GetLocalToWorldMatrix();
	// Built from the actor's parts: a body whose owner is scaled flat keeps its place.
	WorldToLocal = SoftBodyActor->GetWorldToLocalMatrix();
}

void UESoftBody::ConditionalStep()
{
	// A body drawn at level time 12 goes on stepping until 17 and then rests until it is drawn
	// again.
	if (SoftBodyActor && LastRenderTime + DrawnWindow > LevelTime()) Step();
}

void UESoftBody::Step()
{
	RefreshTransforms();
	const FLOAT Dt = std::clamp(FrameTime(), MinStep, MaxStep);
	// Moves a twentieth of the way to the new time: from 0.03333, a frame of 0.05 gives about
	// 0.0342. Integrate reads speed from the distance covered in the last step, so a sudden change
	// of step length would show as a change of speed.
	StepTime = 0.95f * StepTime + 0.05f * Dt;
	GatherContacts();
	ApplyWind();
	AccumulateAccelerations();
	Integrate();
	Relax();
	DriveAttachments();
	// The bounds take in the attached actors' boxes, hence the place after DriveAttachments.
	UpdateBounds();
	UpdateRenderData();
	Contacts.Reset();
	if (SoftBodyActor)
	{
		// Recorded at the end, because ApplyWind compares this pose with the current one;
		// recording it earlier would hide the owner's motion.
		LastActorRotation = SoftBodyActor->Rotation;
		LastActorLocation = SoftBodyActor->Location;
	}
}

void UESoftBody::ApplyWind()
{
	if (!SoftBodyActor) return;
	if (const UWindMaker* W = SoftBodyActor->WindObject)
	{
		FVector Lo = W->GustMin, Hi = W->GustMax;
		// Where the wind blows along an axis that follows gusts, the gusts swing both ways about it.
		if (W->Wind.X != 0.f && W->GustFactor.X != 0.f)
		{
			// With a wind of 100 and a factor of 0.5 the gusts run from -50 to 50, and adding the
			// wind below gives 50 to 150. GustMin and GustMax are then ignored for this axis.
			Hi.X = std::fabs(W->GustFactor.X * W->Wind.X);
			Lo.X = -Hi.X;
		}
		if (W->Wind.Y != 0.f && W->GustFactor.Y != 0.f)
		{
			Hi.Y = std::fabs(W->GustFactor.Y * W->Wind.Y);
			Lo.Y = -Hi.Y;
		}
		const ULevel* Level = SoftBodyActor->Level;
		// Maps noise of -1 to 0 and of 1 to 1. Without a level the noise counts as 0, which gives
		// 0.5, the middle of the gust range.
		auto Sample = [Level](FLOAT X, FLOAT Y) { return ((Level ? Level->NoiseTable.Noise2D(X, Y) : 0.f) + 1.f) * 0.5f; };
		for (INT i = 0; i < Particles.Num(); ++i)
		{
			FSBParticle& P = Particles(i);
			if (P.IsFixed()) continue;
			FLOAT X = std::fmod((P.NoiseU + NoiseOffsetU) * W->NoiseScaleU, 256.f);
			FLOAT Y = std::fmod((P.NoiseV + NoiseOffsetV) * W->NoiseScaleV, 256.f);
			FVector N(0.f, 0.f, 0.f);
			// An axis whose two limits are both 0 is not sampled; its span is 0, so N does not
			// matter there.
			if (Hi.X != 0.f || Lo.X != 0.f) N.X = Sample(X, Y);
			if (Hi.Y != 0.f || Lo.Y != 0.f)
			{
				// Shifting the sample point keeps the axes from gusting in step with each other.
				// The shifts add up: Z starts from the point moved for Y if Y was sampled, and
				// from the X point otherwise.
				X = std::fmod(X + 12.34f, 256.f);
				Y = std::fmod(Y + 56.78f, 256.f);
				N.Y = Sample(X, Y);
			}
			if (Hi.Z != 0.f || Lo.Z != 0.f)
			{
				X = std::fmod(X + 90.12f, 256.f);
				Y = std::fmod(Y + 34.56f, 256.f);
				N.Z = Sample(X, Y);
			}
			const FVector Span = Hi - Lo;
			P.Wind = Lo + FVector(Span.X * N.X, Span.Y * N.Y, Span.Z * N.Z) + W->Wind;
		}
		// Advanced once after the loop, so all particles of a step sample the same state of the
		// noise field, which drifts on for the next step.
		NoiseOffsetU = std::fmod(W->NoiseSpeedU * StepTime + NoiseOffsetU, 256.f);
		NoiseOffsetV = std::fmod(W->NoiseSpeedV * StepTime + NoiseOffsetV, 256.f);
	}
	// Inertia counts only while the actor is based on another one and its pose has changed since
	// the last step.
	if (SoftBodyActor->Base && (SoftBodyActor->Location != LastActorLocation || SoftBodyActor->Rotation != LastActorRotation))
		ApplyActorMotion();
}

// Places each free particle by the old and the new pose and pushes it back towards the old place,
// so the body trails its owner. For an unrotated, unscaled owner that moved 10 along X, an
// InertiaScale of 2 adds -20 to Force.X. Being added, it joins impulses already waiting.
void UESoftBody::ApplyActorMotion()
{
	const AActor* Owner = SoftBodyActor;
	for (INT i = 0; i < Particles.Num(); ++i)
	{
		FSBParticle& P = Particles(i);
		if (P.IsFixed()) continue;
		const FVector Now = P.Position.RotateBy(Owner->Rotation) + Owner->Location;
		const FVector Then = P.Position.RotateBy(LastActorRotation) + LastActorLocation;
		P.Force += ToLocalDirection((Then - Now) * InertiaScale);
	}
}

void UESoftBody::AccumulateAccelerations()
{
	// World gravity is turned into local space so that it keeps its direction when the owner
	// rotates; otherwise the vector is taken as local already and turns with the owner.
	const FVector G = bWorldGravity ? ToLocalDirection(Gravity) : Gravity;
	for (INT i = 0; i < Particles.Num(); ++i)
	{
		FSBParticle& P = Particles(i);
		if (P.IsFixed()) continue;
		P.Acceleration = G + P.Wind + P.Force;
		// A force acts for a single step; left standing, it would push again in each later one.
		P.Force = FVector(0.f, 0.f, 0.f);
	}
}

void UESoftBody::Integrate()
{
	const FLOAT H2 = StepTime * StepTime;
	for (INT i = 0; i < Particles.Num(); ++i)
	{
		FSBParticle& P = Particles(i);
		if (P.IsFixed()) continue;
		// Speed is not stored but lies in the gap between Position and OldPosition. At a step of
		// 1/30 s, a particle at 10 that was at 9 goes to 11 without acceleration, and stays at 10
		// with -900. Code that moves Position alone therefore changes the speed too.
		const FVector Next = P.Position * 2.f - P.OldPosition + P.Acceleration * H2;
		P.OldPosition = P.Position;
		P.Position = Next;
	}
}

void UESoftBody::Relax()
{
	for (INT Pass = 0; Pass < Passes; ++Pass)
	{
		// Links come second, so lengths and welds have the last word in a pass; collision gets
		// another turn only if a further pass follows.
		Collide();
		SatisfyLinks();
	}
}

// Moves the ends along their line until the rest length is met, with Share as the part that A
// takes. With A at 0, B at 12, a rest length of 10 and a share of 0.5, they end at 1 and 11. If
// one end is pinned, Share is ignored and the other end takes it all: a pinned A sends B to 10.
void UESoftBody::SolveLink(const FSBLink& Link, FLOAT Share)
{
	if (!Particles.IsValidIndex(Link.ParticleA) || !Particles.IsValidIndex(Link.ParticleB)) return;
	FSBParticle& A = Particles(Link.ParticleA);
	FSBParticle& B = Particles(Link.ParticleB);
	// A pinned particle never moves, whatever a stored link between two of them asks.
	if (A.IsFixed() && B.IsFixed()) return;
	const FVector Delta = B.Position - A.Position;
	const FLOAT L = Delta.Size();
	// At zero length, two ends that are both flagged as welded are left together, since they are
	// meant to coincide; others are parted along X.
	if (L > 0.f)
	{
		if (A.IsFixed() || B.IsFixed())
		{
			const FLOAT K = (L - Link.RestLength) / L;
			if (A.IsFixed()) B.Position -= Delta * K;
			else A.Position += Delta * K;
		}
		else
		{
			A.Position += Delta * ((L - Link.RestLength) * Share / L);
			B.Position -= Delta * ((L - Link.RestLength) * (1.f - Share) / L);
		}
	}
	else if (!((A.Flags & SBP_Welded) && (B.Flags & SBP_Welded)))
	{
		// Coincident ends have no direction to correct along: part them instead of dividing by zero.
		if (A.IsFixed()) B.Position.X += CoincidentNudge;
		else A.Position.X += CoincidentNudge;
	}
}

void UESoftBody::SatisfyLinks()
{
	for (INT It = 0; It < Iterations; ++It)
	{
		// Each correction is applied at once and seen by the links after it, so the order of Links
		// affects the result and repeated sweeps bring the lengths closer.
		for (INT i = 0; i < Links.Num(); ++i) SolveLink(Links(i), 0.5f);
		// The sweep may have pulled the two halves of a weld apart, so they are joined again
		// before the next sweep builds on their positions.
		EnforceWelds();
	}
}

void UESoftBody::EnforceWelds()
{
	for (const TArray<FSBParticlePair>* List : {&WeldPairs, &SeamPairs})
		for (INT i = 0; i < List->Num(); ++i)
		{
			const FSBParticlePair& Pair = (*List)(i);
			if (!Particles.IsValidIndex(Pair.ParticleA) || !Particles.IsValidIndex(Pair.ParticleB)) continue;
			FSBParticle& A = Particles(Pair.ParticleA);
			FSBParticle& B = Particles(Pair.ParticleB);
			if (A.IsFixed() && B.IsFixed()) continue;
			if (A.IsFixed() || B.IsFixed())
			{
				const FSBParticle& Pin = A.IsFixed() ? A : B;
				FSBParticle& Free = A.IsFixed() ? B : A;
				// Taking over OldPosition as well gives the free particle the pin's speed; with
				// Position alone it would keep a false one and shoot off in the next Integrate.
				Free.Position = Pin.Position;
				Free.OldPosition = Pin.OldPosition;
				continue;
			}
			// Averaging both positions averages the speed too: particles that went from 0 to 2 and
			// stayed at 4 now both go from 2 to 3, a move of 1 each.
			const FVector P = (A.Position + B.Position) * 0.5f, O = (A.OldPosition + B.OldPosition) * 0.5f;
			A.Position = B.Position = P;
			A.OldPosition = B.OldPosition = O;
		}
}

void UESoftBody::UpdateBounds()
{
	AActor* Owner = SoftBodyActor;
	ULevel* Level = Owner ? Owner->Level : nullptr;
	const UBOOL bHashed = Owner && Owner->HasFlag3(AF3_CollideActors) && Level && Level->CollisionHash;
	// The owner leaves the collision hash before its bounds change and is added again at the end,
	// so the hash does not hold it while the box changes underneath.
	if (bHashed) Level->CollisionHash->RemoveActor(Owner);
	FBox Box(FVector(0.f, 0.f, 0.f), FVector(0.f, 0.f, 0.f));
	for (INT i = 0; i < Particles.Num(); ++i)
	{
		const FVector& P = Particles(i).Position;
		// Starting from the first particle keeps the local origin out of the box: particles from X
		// 100 to 120 give that range, not 0 to 120. With no particles, the zero box at the origin
		// stays.
		if (i == 0) Box = FBox(P, P);
		else Box += P;
	}
	// LocalBounds covers the particles alone and serves GetCollisionBoundingBox; attached actors
	// widen just the copy that becomes BoundingBox.
	LocalBounds = Box.ExpandBy(Owner ? Owner->CollisionRadius : 0.f);
	FBox Whole = LocalBounds;
	auto AddActor = [&](AActor* A)
	{
		if (!A) return;
		if (UPrimitive* Prim = A->GetPrimitive())
		{
			// Goes from the attached actor's space through the world into the body's space, and so
			// relies on the WorldToLocal that RefreshTransforms set.
			const FMatrix ToOwner = A->GetLocalToWorldMatrix() * WorldToLocal;
			Whole += Prim->GetRenderBoundingBox(A).TransformBy(ToOwner);
		}
	};
	for (INT i = 0; i < Attachments.Num(); ++i)
	{
		AActor* A = Attachments(i).Actor;
		if (!A) continue;
		AddActor(A);
		// Takes in what hangs on the attached actor as well, but one level deep and no further.
		for (INT j = 0; j < A->Attached.Num(); ++j) AddActor(A->Attached(j));
	}
	BoundingBox = Whole;
	BoundingSphere = FSphere(Whole.GetCenter(), Whole.GetExtent().Size());
	if (Owner) Owner->ResetRenderData();
	if (bHashed) Level->CollisionHash->AddActor(Owner);
}

void UESoftBody::AddImpulse(INT Particle, const FVector& Impulse)
{
	if (!Particles.IsValidIndex(Particle) || StepTime == 0.f) return;
	// Integrate multiplies by the step time squared, so dividing once here makes the impulse a
	// change of speed: at 1/30 s, an impulse of 30 becomes a force of 900 and moves the particle
	// by 1 in that step. The impulse must be in local space.
	Particles(Particle).Force += Impulse / StepTime;
}

void UESoftBody::ApplyAttachedHit(AActor* Actor, const FVector& Impulse)
{
	if (!Actor) return;
	FVector V = Impulse;
	// The cap applies before HitImpulseScale, so a scale of 2 can still pass on 10000. The first
	// matching entry takes the whole hit, as Attach keeps one entry per actor.
	if (V.SizeSquared() > MaxHitImpulse * MaxHitImpulse) V.ScaleToLength(MaxHitImpulse);
	for (INT i = 0; i < Attachments.Num(); ++i)
		if (Attachments(i).Actor == Actor)
		{
			AddImpulse(Attachments(i).Particle, ToLocalDirection(V * HitImpulseScale));
			return;
		}
}

void UESoftBody::Burst(const FVector& WorldPoint)
{
	const FVector Local = ToLocalPoint(WorldPoint);
	for (INT i = 0; i < Particles.Num(); ++i)
	{
		FVector Dir = Particles(i).Position - Local;
		// One draw per particle, in particle order, whether or not it has a direction.
		const FLOAT Length = (appFrand() + 1.f) * 500.f;
		// A particle within 0.0001 of the point has no usable direction and gets its tiny offset
		// as the impulse; the others get a length between 500 and 1000.
		if (Dir.SizeSquared() >= 1e-8f) Dir.ScaleToLength(Length);
		AddImpulse(i, Dir);
	}
}

void UESoftBody::Tear(const FVector& WorldPoint)
{
	// A zero point is the request to tear everything, wherever the body stands, and needs no
	// owner.
	if (WorldPoint.IsZero())
	{
		WeldPairs.Empty();
		SeamPairs.Empty();
		for (INT i = 0; i < Particles.Num(); ++i) Particles(i).Flags &= ~SBP_Welded;
		return;
	}
	if (!SoftBodyActor) return;
	const FVector Local = SoftBodyActor->WorldToLocal(WorldPoint);
	const FLOAT Radius = SoftBodyActor->TearRadius;
	// Runs from the end of each list, so that removing an entry does not shift one still to be
	// visited.
	for (TArray<FSBParticlePair>* List : {&WeldPairs, &SeamPairs})
		for (INT i = List->Num() - 1; i >= 0; --i)
		{
			// Copied, not referenced, because both indices are still needed after Remove has taken
			// the entry out.
			const FSBParticlePair Pair = (*List)(i);
			if (!Particles.IsValidIndex(Pair.ParticleA)) continue;
			// The distance counts from ParticleA alone, in local units: with a radius of 50, a
			// pair at 49 is torn and one at exactly 50 holds.
			if ((Particles(Pair.ParticleA).Position - Local).SizeSquared() >= Radius * Radius) continue;
			List->Remove(i);
			Particles(Pair.ParticleA).Flags &= ~SBP_Welded;
			if (Particles.IsValidIndex(Pair.ParticleB)) Particles(Pair.ParticleB).Flags &= ~SBP_Welded;
		}
}

// Returns the index of an existing particle if flags, position and noise coordinates all match
// exactly, unless duplicates are allowed. The match is against the current position, so a particle
// that has since moved no longer counts as the same.
INT UESoftBody::AddParticle(DWORD Flags, const FVector& Position, FLOAT NoiseU, FLOAT NoiseV, UBOOL bAllowDuplicate)
{
	if (!bAllowDuplicate)
		for (INT i = 0; i < Particles.Num(); ++i)
		{
			const FSBParticle& P = Particles(i);
			if (P.Flags == Flags && P.Position == Position && P.NoiseU == NoiseU && P.NoiseV == NoiseV) return i;
		}
	FSBParticle P;
	P.Flags = Flags;
	// Equal positions mean that the particle starts at rest.
	P.Position = P.OldPosition = Position;
	P.NoiseU = NoiseU;
	P.NoiseV = NoiseV;
	return Particles.AddItem(P);
}

void UESoftBody::AddLink(INT A, INT B, FLOAT RestLength)
{
	if (!Particles.IsValidIndex(A) || !Particles.IsValidIndex(B)) return;
	// SolveLink could move neither end of such a link, so it is not stored.
	if (Particles(A).IsFixed() && Particles(B).IsFixed()) return;
	for (INT i = 0; i < Links.Num(); ++i)
		if (Links(i).ParticleA == A && Links(i).ParticleB == B) return;
	FSBLink L;
	L.ParticleA = A;
	L.ParticleB = B;
	L.RestLength = RestLength;
	Links.AddItem(L);
}

// An actor already attached keeps its first particle and axes, and the new arguments are ignored;
// to hang it elsewhere, call Detach first. Returns the index of the entry in either case.
INT UESoftBody::Attach(AActor* Actor, INT Particle, INT AxisX, INT AxisZ)
{
	INT Index = INDEX_NONE;
	for (INT i = 0; i < Attachments.Num() && Index == INDEX_NONE; ++i)
		if (Attachments(i).Actor == Actor) Index = i;
	if (Index == INDEX_NONE)
	{
		FSBAttachment A;
		A.Actor = Actor;
		A.Particle = Particle;
		A.AxisParticleX = AxisX;
		A.AxisParticleZ = AxisZ;
		Index = Attachments.AddItem(A);
	}
	if (Actor) Actor->Base = SoftBodyActor;
	return Index;
}

void UESoftBody::Detach(AActor* Actor)
{
	for (INT i = 0; i < Attachments.Num(); ++i)
		if (Attachments(i).Actor == Actor)
		{
			Attachments.Remove(i);
			return;
		}
}

void UESoftBody::PreSave()
{
	// Drops entries whose actor is gone, from the end so that removal skips none.
	for (INT i = Attachments.Num() - 1; i >= 0; --i)
		if (!Attachments(i).Actor) Attachments.Remove(i);
}

void UESoftBody::DeleteSelectedProxy()
{
	AESoftBodyActor* Owner = SoftBodyActor;
	const INT I = SelectedProxy;
	// The actor's originals and the body's copies share one index, so both lose the same entry or
	// later pairs would no longer match. An index that the originals lack changes nothing.
	auto RemoveBoth = [I](auto& Originals, auto& Copies)
	{
		if (!Originals.IsValidIndex(I)) return;
		Originals.Remove(I);
		if (Copies.IsValidIndex(I)) Copies.Remove(I);
	};
	if (Owner)
	{
		if (SelectedProxyKind == 1) RemoveBoth(Owner->PlaneOriginals, CollisionPlanes);
		else if (SelectedProxyKind == 2) RemoveBoth(Owner->BoxOriginals, CollisionBoxes);
		else if (SelectedProxyKind == 3) RemoveBoth(Owner->SphereOriginals, CollisionSpheres);
	}
	// The old index would now name the next shape, or none.
	ClearProxySelection();
}

// Edits the actor's original first and then rewrites the body's copy from it. Planes turn and
// slide along their normal by Delta.X whatever bScale says; boxes and spheres ignore Rotation.
void UESoftBody::EditSelectedProxy(const FVector& Delta, const FRotator& Rotation, UBOOL bScale)
{
	AESoftBodyActor* Owner = SoftBodyActor;
	const INT I = SelectedProxy;
	if (!Owner) return;
	// Scaling uses one amount for all axes: the X drag, or the Y drag if X is 0.
	const FLOAT S = Delta.X != 0.f ? Delta.X : Delta.Y;
	if (SelectedProxyKind == 1 && Owner->PlaneOriginals.IsValidIndex(I))
	{
		FPlane& P = Owner->PlaneOriginals(I);
		const FVector N = static_cast<const FVector&>(P).RotateBy(Rotation);
		P = FPlane(N, P.W + Delta.X);
		if (CollisionPlanes.IsValidIndex(I)) CollisionPlanes(I) = P;
	}
	else if (SelectedProxyKind == 2 && Owner->BoxOriginals.IsValidIndex(I))
	{
		FLOAT* V = Owner->BoxOriginals(I).Values;
		for (INT Axis = 0; Axis < 3; ++Axis)
		{
			// Each axis is judged alone: for 10 to 20, an S of -4 shrinks it to 14 to 16, while -6
			// would give 16 to 14 and is refused.
			FLOAT& Lo = V[Axis * 2];
			FLOAT& Hi = V[Axis * 2 + 1];
			if (bScale)
			{
				// An axis that would turn inside out keeps its old extent.
				if (Lo - S < Hi + S) Lo -= S, Hi += S;
			}
			else
			{
				Lo += Delta[Axis];
				Hi += Delta[Axis];
			}
		}
		if (CollisionBoxes.IsValidIndex(I)) CollisionBoxes(I) = appSoftBodyBoxFromOriginal(V);
	}
	else if (SelectedProxyKind == 3 && Owner->SphereOriginals.IsValidIndex(I))
	{
		FSphere& Sp = Owner->SphereOriginals(I);
		// The floor of 0.1 keeps the radius from reaching zero or going negative.
		if (bScale) Sp.W = std::max(Sp.W + S, 0.1f);
		else Sp.Center += Delta;
		if (CollisionSpheres.IsValidIndex(I)) CollisionSpheres(I) = Sp;
	}
}

// Finds how far along the segment the last of the three slabs is entered, and tests that point
// against the box. From X -10 to 10 against a box from 0 to 5, X is entered at 0.5 of the way.
// Returns 1 if they meet.
UBOOL appSoftBodySegmentMeetsBox(const FVector& Start, const FVector& End, const FBox& Box)
{
	if (Box.IsInside(Start)) return 1;
	const FVector D = End - Start;
	FLOAT Entry = -1.f;
	for (INT Axis = 0; Axis < 3; ++Axis)
	{
		const FLOAT S = Start[Axis], Lo = Box.Min[Axis], Hi = Box.Max[Axis];
		// A start beside a slab it runs along gives no entry of its own: the widened box decides.
		if (S < Lo)
		{
			if (D[Axis] < 0.f) return 0;
			// The largest entry counts, because the point must have reached all the slabs to be in
			// the box.
			if (D[Axis] > 0.f) Entry = std::max(Entry, (Lo - S) / D[Axis]);
		}
		else if (S > Hi)
		{
			if (D[Axis] > 0.f) return 0;
			if (D[Axis] < 0.f) Entry = std::max(Entry, (Hi - S) / D[Axis]);
		}
	}
	// Still -1 if no axis gave an entry; the start itself is then tested.
	if (Entry < 0.f) Entry = 0.f;
	if (!(Entry <= 1.f)) return 0;
	const FVector P = Start + D * Entry;
	// The margin of 0.1 takes up rounding that leaves the computed point just outside the face it
	// lies on.
	return Box.ExpandBy(0.1f).IsInside(P);
}

void UESoftBody::Render(FRenderInterface* RI, INT ViewMode, QWORD Frame, UBOOL bHitTesting, const FPrimitiveLightInfo* Lights)
{
	// Comes before the early return, so a hit-test pass also keeps the body stepping.
	NoteDrawn(LevelTime(), Frame);
	if (!RI || bHitTesting) return;
	// Builds the mesh for a body that is drawn before its first step or after DropMesh.
	if (Vertices.Vertices.Num() == 0 || Indices.Indices.Num() == 0) UpdateRenderData();
	appDrawSoftBodyMesh(RI, ViewMode, LocalToWorld, Vertices, Indices, SoftBodyActor ? SoftBodyActor->ActorMaterial : nullptr, SoftBodyActor, 1, 0,
		Lights);
}

void UESoftBody::RenderForActor(FDynamicActor& Record, const FActorDrawArgs& Args)
{
	if (Record.Actor != SoftBodyActor || !SoftBodyActor) return;
	// A body not stepped yet still has no frame of its owner's.
	if (LastRenderTime == NeverDrawn) RefreshTransforms();
	const APlayerController* Player = appSceneViewingPlayer(Args.Node);
	if (Args.RI && !Args.HitTesting)
	{
		// The outlines are drawn under the body's own transform, so it has to be set first.
		Args.RI->SetTransform(0, LocalToWorld, 1.f, 1.f);
		UViewport* Viewport = Args.Node && Args.Node->Viewport ? Args.Node->Viewport->Viewport : nullptr;
		DrawOutlines(Args.RI, Player ? Player->ShowFlags : 0, Viewport);
	}
	RenderKind(Record, Args, Player ? Player->RenderMode : 0, GFrameCounter);
}

void UESoftBody::RenderKind(FDynamicActor& Record, const FActorDrawArgs& Args, INT ViewMode, QWORD Frame)
{
	FPrimitiveLightInfo Lights;
	appSelfDrawnMeshLights(Record, Args, Lights);
	Render(Args.RI, ViewMode, Frame, Args.HitTesting, &Lights);
}

// Works in local space and returns 0 for a hit and 1 for a miss. The box test is just a quick way
// out: BoundingBox also covers attached actors, so HitElement has the final say.
UBOOL UESoftBody::LineCheck(FCheckResult& Result, AActor* Owner, const FVector& End, const FVector& Start, const FVector& Extent, DWORD ExtraNodeFlags)
{
	(void)ExtraNodeFlags;
	const FVector S = ToLocalPoint(Start), E = ToLocalPoint(End);
	const FLOAT Len = (E - S).Size();
	const FVector Dir = (E - S).SafeNormal();
	if (!appSoftBodySegmentMeetsBox(S, E, BoundingBox)) return 1;
	FLOAT Distance = 0.f;
	FVector Point;
	if (!HitElement(S, E, Dir, Len, Extent, Distance, Point)) return 1;
	Result.Actor = Owner ? Owner : SoftBodyActor;
	Result.Location = ToWorldPoint(Point);
	// The reversed trace, not the surface: what the hit effects face.
	Result.Normal = LocalToWorld.TransformNormal(-Dir);
	Result.Primitive = this;
	// A hit 25 along a trace of 100 gives 0.25. A trace of no length gives 0 instead of dividing
	// by zero.
	Result.Time = Len > 0.f ? std::clamp(Distance / Len, 0.f, 1.f) : 0.f;
	Result.Material = SoftBodyActor ? SoftBodyActor->ActorMaterial : nullptr;
	return 0;
}

void UESoftBody::DropMesh()
{
	Vertices.Vertices.Reset();
	if (Indices.Indices.Num())
	{
		Indices.Indices.Empty();
		// Counts up only if there were indices to drop, so repeated calls leave the revision
		// alone.
		++Indices.Revision;
	}
}

// Returns 1 if the caller has to build the indices, as after DropMesh. Vertices are zeroed only
// when their number changes; otherwise the old values remain for the caller to overwrite.
UBOOL UESoftBody::PrepareMesh(INT VertexCount)
{
	if (Vertices.Vertices.Num() != VertexCount)
	{
		Vertices.Vertices.Reset();
		Vertices.Vertices.AddZeroed(VertexCount);
	}
	return Indices.Indices.Num() == 0;
}

FVector UESoftBody::HitImpulse(const FVector& WorldImpulse) const
{
	FVector W = ToLocalDirection(WorldImpulse * HitImpulseScale);
	// Only the direction survives: at a scale of 1, hits of 20 and of 2000 both come out at 500.
	// One shorter than 0.0001 is returned as it is.
	if (W.SizeSquared() >= 1e-8f) W.ScaleToLength(500.f);
	return W;
}

void UESoftBody::CountMesh(FArchive& Ar)
{
	// The mesh is built from the particles and never stored; it is reported only to archives that
	// neither load nor save, such as those that count memory.
	if (Ar.IsLoading() || Ar.IsSaving()) return;
	Vertices.Vertices.CountBytes(Ar);
	Ar << Vertices.Revision;
	Indices.Indices.CountBytes(Ar);
}
