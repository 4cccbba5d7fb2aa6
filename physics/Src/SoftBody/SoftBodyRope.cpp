// The rope kinds: a capped tube over a chain of particles, the chain of
// stiff links, and the rope one pawn climbs.
#include "physics/SoftBody/SoftBodyKinds.h"

#include "physics/SoftBody/SoftBodyKindActors.h"

#include "core/Base/OutputDevice.h"
#include "core/Math/Coords.h"
#include "core/Math/GlobalMath.h"
#include "core/Math/Geometry.h"
#include "core/Math/MathFunctions.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Canvas/LineBatcher.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Mesh/Mesh.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Render/RenderInterface.h"
#include "engine/Scene/DynamicActor.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS(UESBRope)
IMPLEMENT_CLASS(UESBRopeClimb)
IMPLEMENT_CLASS(UESBChain)

namespace
{
	// These constants exist for their initialisers, which register each class accessor by name
	// during static initialisation.
	const UBOOL GUESBRopeInstalled = appInstallStaticClassAccessor(TEXT("UESBRope"), &UESBRope::StaticClass);
	const UBOOL GUESBRopeClimbInstalled = appInstallStaticClassAccessor(TEXT("UESBRopeClimb"), &UESBRopeClimb::StaticClass);
	const UBOOL GUESBChainInstalled = appInstallStaticClassAccessor(TEXT("UESBChain"), &UESBChain::StaticClass);

	constexpr DOUBLE FullTurn = 6.283185307179586;

	// The direction of the rope at particle K of N + 1.
	FVector RopeDirection(const TArray<FSBParticle>& P, INT K, INT N)
	{
		// An end particle has one neighbour, so it takes the direction of its only segment, while
		// an inner one averages the two that meet there. N must be at least 1 with N + 1 particles
		// present, which UsableSegments checks before the mesh is built.
		if (K == 0) return (P(1).Position - P(0).Position).SafeNormal();
		if (K == N) return (P(N).Position - P(N - 1).Position).SafeNormal();
		const FVector In = (P(K).Position - P(K - 1).Position).SafeNormal();
		const FVector Mean = ((In + (P(K + 1).Position - P(K).Position).SafeNormal()) * 0.5f).SafeNormal();
		// When the rope folds straight back on itself the two directions cancel and the mean has
		// no length, so the incoming direction stands in.
		return Mean.SizeSquared() > 0.01f ? Mean : In;
	}
}

// --- Rope ----------------------------------------------------------------------

void UESBRope::SetSides(INT InSides)
{
	// The stride is one more than the sides because each ring repeats its first vertex at the
	// texture seam. Zero sides give zero steps instead of a division by zero. With 4 sides the
	// stride is 5, UStep 0.25 and AngleStep a quarter turn.
	Sides = std::clamp<INT>(InSides, 0, MAX_SIDES);
	RingStride = Sides + 1;
	UStep = Sides ? 1.f / Sides : 0.f;
	AngleStep = Sides ? static_cast<FLOAT>(FullTurn / Sides) : 0.f;
}

void UESBRope::InitRope(AESoftBodyActor* Owner, INT InSides)
{
	InitForOwner(Owner);
	SetSides(InSides);
	Passes = 1;
	Iterations = 8;
	// -1 means that no link is waiting for an impulse, which is what ApplyHitImpulse tests.
	HitParticles[0] = HitParticles[1] = -1;
}

AESBRopeActor* UESBRope::RopeOwner() const
{
	return SoftBodyActor && SoftBodyActor->IsA(AESBRopeActor::StaticClass()) ? static_cast<AESBRopeActor*>(SoftBodyActor) : nullptr;
}

// Returns the segment count, or -1 when no tube can be built from the present owner, sides and
// particles. UpdateRenderData relies on it for its index ranges.
INT UESBRope::UsableSegments() const
{
	const AESBRopeActor* Owner = RopeOwner();
	if (!Owner || Sides < 1) return -1;
	const INT N = Owner->NumSegments;
	if (N < 1 || Particles.Num() < N + 1) return -1;
	// There are two rings per segment and two caps, each RingStride vertices: 3 segments of 4
	// sides need 5 * 8 = 40. The product is taken in 64 bits so that a huge segment count cannot
	// wrap round and pass the limit.
	if (static_cast<SQWORD>(RingStride) * (2 * static_cast<SQWORD>(N) + 2) > MAX_VERTICES) return -1;
	return N;
}

void UESBRope::SerializeKind(FArchive& Ar)
{
	Super::SerializeKind(Ar);
	CountMesh(Ar);
	// Older data holds no side fields, so nothing is read for them and the values already set
	// stay.
	if (DataVersion < 15) return;
	Ar << Sides << RingStride << UStep << AngleStep;
	// The stride and steps follow from the sides; a stored form that says otherwise is not believed.
	if (Ar.IsLoading()) SetSides(Sides);
}

void UESBRope::UpdateRenderData()
{
	const INT N = UsableSegments();
	if (N < 0)
	{
		DropMesh();
		return;
	}
	const AESBRopeActor* Owner = RopeOwner();
	const INT S = RingStride;
	// The rings fill the vertices up to C0, then come the two caps, each a centre followed by one
	// rim vertex per side. With 3 segments of 4 sides, C0 is 30 and C1 is 35.
	const INT C0 = 2 * N * S, C1 = C0 + S;
	// The triangles depend only on the counts, so they are written only when PrepareMesh asks for
	// it, while the vertices below are written on every update.
	if (PrepareMesh(S * (2 * N + 2)))
	{
		for (INT k = 0; k < N; ++k)
		{
			// Segment k owns rings 2k and 2k + 1. Rings 2k + 1 and 2k + 2 lie at the same
			// particle, so no triangles join them.
			const INT G = 2 * k;
			for (INT j = 0; j < Sides; ++j)
			{
				// No modulo is needed, since j + 1 may reach the seam vertex that ends the ring.
				AddMeshTriangle(G * S + j, G * S + j + 1, (G + 1) * S + j);
				AddMeshTriangle((G + 1) * S + j, G * S + j + 1, (G + 1) * S + j + 1);
			}
		}
		// A cap rim has no seam vertex, so the last side wraps to the first: with 4 sides, h = 3
		// gives C0 + 1, C0 + 4, C0. The other cap takes its rim the opposite way round because it
		// faces the opposite way.
		for (INT h = 0; h < Sides; ++h) AddMeshTriangle(C0 + (h + 1) % Sides + 1, C0 + h + 1, C0);
		for (INT j = 0; j < Sides; ++j) AddMeshTriangle(C1 + j + 1, C1 + (j + 1) % Sides + 1, C1);
		++Indices.Revision;
	}
	TArray<FSoftBodyVertex>& Out = Vertices.Vertices;
	const FLOAT TexU = Owner->TextureScaleU, TexV = Owner->TextureLengthV;
	auto WriteRing = [&](INT Ring, INT K, FLOAT V)
	{
		const FVector P = Particles(K).Position;
		const FVector T = RopeDirection(Particles, K, N);
		// The reference axis must not run along the rope, or the cross product would vanish. A
		// rope along X takes Z instead.
		const FVector Reference = std::fabs(T.X) < 0.99f ? FVector(1.f, 0.f, 0.f) : FVector(0.f, 0.f, 1.f);
		const FVector Y = (Reference ^ T).SafeNormal();
		FVector Z = (T ^ Y).SafeNormal();
		const FCoords Turn = FCoords::FromAxisAngle(T, AngleStep);
		for (INT j = 0; j < Sides; ++j)
		{
			// Z is a unit vector across the rope, so it serves both as the offset direction and as
			// the normal. It is turned by one side after each vertex.
			Out(Ring * S + j) = appSoftBodyVertex(P + Z * Owner->Radius, Z, j * UStep * TexU, V);
			Z = Z.TransformVectorBy(Turn);
		}
		// The seam copies vertex 0 instead of turning Z once more, so rounding leaves no crack.
		// Only U differs: it ends at TexU, where a shared vertex would run the texture back to 0
		// across the last side.
		FSoftBodyVertex Seam = Out(Ring * S);
		Seam.U = appPackSoftBodyCoord(TexU);
		Out(Ring * S + Sides) = Seam;
	};
	// The texture runs on along the whole rope: each segment starts where the one above it ended.
	FLOAT Along = 0.f;
	for (INT k = 0; k < N; ++k)
	{
		// With TexV 128 and two segments 64 long, V runs from 0 to 0.5 and then from 0.5 to 1.
		// Both rings at a joint get the same V.
		const FLOAT Start = Along / TexV;
		Along += (Particles(k + 1).Position - Particles(k).Position).Size();
		WriteRing(2 * k, k, Start);
		WriteRing(2 * k + 1, k + 1, Along / TexV);
	}
	// A cap needs vertices of its own because its normal points along the rope, not out from it.
	// The rim positions are copied from a finished ring, so the caps must be written after the
	// ring loop.
	auto WriteCap = [&](INT Centre, INT K, INT RimRing, const FVector& Normal, FLOAT V)
	{
		Out(Centre) = appSoftBodyVertex(Particles(K).Position, Normal, 0.f, V);
		for (INT j = 0; j < Sides; ++j)
		{
			FSoftBodyVertex Rim = Out(RimRing * S + j);
			Rim.Normal = appPackSoftBodyAxis(Normal);
			Rim.V = appPackSoftBodyCoord(V);
			Out(Centre + 1 + j) = Rim;
		}
	};
	WriteCap(C0, 0, 0, -RopeDirection(Particles, 0, N), 0.f);
	WriteCap(C1, N, 2 * N - 1, RopeDirection(Particles, N, N), Along / TexV);
	++Vertices.Revision;
}

// Reports the first link in index order that lies within reach of the line from S to E. Point is
// the middle of that link, not the place of contact, and Distance is measured from S to it.
UBOOL UESBRope::HitElement(const FVector& S, const FVector& E, const FVector& Dir, FLOAT Len, const FVector& Extent, FLOAT& Distance,
	FVector& Point)
{
	(void)Dir;
	(void)Len;
	const FLOAT Reach = Extent.X + (SoftBodyActor ? SoftBodyActor->CollisionRadius : 0.f);
	for (INT i = 0; i < Links.Num(); ++i)
	{
		const FSBLink& L = Links(i);
		if (!Particles.IsValidIndex(L.ParticleA) || !Particles.IsValidIndex(L.ParticleB)) continue;
		const FVector A = Particles(L.ParticleA).Position, B = Particles(L.ParticleB).Position;
		// Written as a negated comparison so that a distance that is not a number counts as a
		// miss.
		if (!(appSegmentSegmentDist(S, E, A, B) < Reach)) continue;
		Point = (A + B) * 0.5f;
		Distance = (Point - S).Size();
		// The pair is kept for ApplyHitImpulse. A miss leaves an earlier pair as it was.
		HitParticles[0] = L.ParticleA;
		HitParticles[1] = L.ParticleB;
		return 1;
	}
	return 0;
}

// Both ends of the link get the same impulse. The pair is then cleared, so one hit pushes once and
// a further call does nothing until HitElement finds a link again.
void UESBRope::ApplyHitImpulse(const FVector& Impulse)
{
	if (HitParticles[0] < 0 || HitParticles[1] < 0) return;
	const FVector W = HitImpulse(Impulse);
	AddImpulse(HitParticles[0], W);
	AddImpulse(HitParticles[1], W);
	HitParticles[0] = HitParticles[1] = -1;
}

// --- Chain ---------------------------------------------------------------------

void UESBChain::SatisfyLinks()
{
	// The chain's own solver: in the middle pass the second end of a free link takes most of the correction.
	for (INT Pass = 0; Pass < Iterations; ++Pass)
	{
		// With 8 iterations, passes 0 to 3 and 5 to 7 share the correction evenly and pass 4 uses
		// 0.2.
		const FLOAT Share = Pass == Iterations / 2 ? 0.2f : 0.5f;
		for (INT i = 0; i < Links.Num(); ++i) SolveLink(Links(i), Share);
		EnforceWelds();
	}
}

FCoords UESBChain::LinkFrame(INT I) const
{
	const FVector A = Particles(I).Position, B = Particles(I + 1).Position;
	// Two particles at one place have no direction, and UnsafeNormal would divide by zero, so Z is
	// taken as up.
	FVector Z = A == B ? FVector(0.f, 0.f, 1.f) : -(B - A).UnsafeNormal();
	const FVector Reference = std::fabs(Z.X) > 0.99f ? FVector(0.f, 1.f, 0.f) : FVector(1.f, 0.f, 0.f);
	FVector Y = Z ^ Reference;
	Y.Normalize();
	FVector X = Y ^ Z;
	X.Normalize();
	return FCoords(A, X, Y, Z);
}

void UESBChain::Render(FRenderInterface* RI, INT ViewMode, QWORD Frame, UBOOL bHitTesting, const FPrimitiveLightInfo* Lights)
{
	(void)ViewMode;
	(void)Lights;
	// Noted before the early return, so a hit-testing pass counts as drawn too.
	NoteDrawn(LevelTime(), Frame);
	if (!RI || bHitTesting) return;
	// Without a link mesh each link is a line, dark red on a selected actor.
	const UBOOL bSelected = SoftBodyActor && (SoftBodyActor->GetFlags() & 0x4000000);
	const FColor Colour = bSelected ? FColor(128, 0, 0, 255) : FColor(20, 20, 20, 255);
	RI->SetTransform(0, LocalToWorld, 1.f, 1.f);
	FLineBatcher Lines(RI);
	for (INT i = 0; i + 1 < Particles.Num() && i < Links.Num(); ++i) Lines.DrawLine(Particles(i).Position, Particles(i + 1).Position, Colour);
}

void UESBChain::RenderLinks(FDynamicActor& Record, const FActorDrawArgs& Args, QWORD Frame)
{
	const AESBChainActor* Owner = SoftBodyActor && SoftBodyActor->IsA(AESBChainActor::StaticClass()) ? static_cast<AESBChainActor*>(SoftBodyActor) : nullptr;
	UStaticMesh* Mesh = Owner ? Owner->LinkMesh : nullptr;
	if (!Mesh)
	{
		Render(Args.RI, 0, Frame, Args.HitTesting);
		return;
	}
	NoteDrawn(LevelTime(), Frame);
	for (INT i = 0; i + 1 < Particles.Num() && i < Links.Num(); ++i)
	{
		// One record serves all links: its matrix is replaced before each draw and holds the last
		// link's afterwards. The link frame applies first, then the rope's own transform.
		Record.LocalToWorld = LinkFrame(i).Transpose().ToMatrix() * LocalToWorld;
		Mesh->Render(&Record, Args, 0, 0);
	}
}

// --- Climbable rope --------------------------------------------------------------

void UESBRopeClimb::InitClimb(AESoftBodyActor* Owner, INT InSides)
{
	InitRope(Owner, InSides);
	// These replace the values InitRope has just set, so they must come after it.
	Passes = 2;
	Iterations = 4;
}

AESBRopeClimbActor* UESBRopeClimb::ClimbOwner() const
{
	return SoftBodyActor && SoftBodyActor->IsA(AESBRopeClimbActor::StaticClass()) ? static_cast<AESBRopeClimbActor*>(SoftBodyActor) : nullptr;
}

void UESBRopeClimb::SetRestLength(FLOAT Length)
{
	for (INT i = 0; i < Links.Num(); ++i) Links(i).RestLength = Length;
}

void UESBRopeClimb::Jiggle(INT A, INT B)
{
	// The numbers are drawn into locals because the order in which call arguments are evaluated is
	// not fixed. A is pushed by up to 50 and B by up to 250 on X and Y, with nothing on Z.
	const FLOAT R1 = appFrand(), R2 = appFrand(), R3 = appFrand(), R4 = appFrand();
	AddImpulse(A, FVector(R2 * 100.f - 50.f, R1 * 100.f - 50.f, 0.f));
	AddImpulse(B, FVector(R4 * 500.f - 250.f, R3 * 500.f - 250.f, 0.f));
}

void UESBRopeClimb::SerializeKind(FArchive& Ar)
{
	Super::SerializeKind(Ar);
	if (DataVersion > 15) Ar << Climber << HandParticle << FootParticle;
	// SegmentCount is not stored but taken from the owner on each pass. SatisfyLinks divides by
	// it.
	if (const AESBRopeActor* Owner = RopeOwner()) SegmentCount = Owner->NumSegments;
}

// Sets the link length for a rolled-up or hanging rope, runs the ordinary solver, then bends the
// result to suit the climber. Without a climb actor it is the plain solver alone.
void UESBRopeClimb::SatisfyLinks()
{
	AESBRopeClimbActor* Owner = ClimbOwner();
	const INT N = Particles.Num();
	if (!Owner)
	{
		Super::SatisfyLinks();
		return;
	}
	const FLOAT Dt = FrameTime();
	// A reference, so each change is written to the actor, where PlaceClimber reads it.
	FLOAT& SL = Owner->SegmentLength;
	if (Owner->ClimbFlags & SBRC_RolledUp)
	{
		SL = 10.f;
		Owner->ActorFlags1 = (Owner->ActorFlags1 & ~AF1_RopeHanging) | AF1_RopeRolledUp;
		// The inner particles fold into a zigzag: odd ones go to (-1, 0, -10), even ones to the
		// origin. The first and last are left where they are.
		for (INT k = 1; k < N - 1; ++k)
		{
			const FLOAT Odd = static_cast<FLOAT>(k % 2);
			Particles(k).Position = FVector(Odd * -1.f, 0.f, Odd * -SL);
		}
		for (INT i = 0; i < CollisionPlanes.Num(); ++i) CollisionPlanes(i).W = -64.f;
	}
	else
	{
		Owner->ActorFlags1 = (Owner->ActorFlags1 & ~AF1_RopeRolledUp) | AF1_RopeHanging;
		// Rolling up sets the planes and the length at once, while letting down moves both toward
		// their targets over several steps.
		for (INT i = 0; i < CollisionPlanes.Num(); ++i) CollisionPlanes(i).W = appStepToward(CollisionPlanes(i).W, -24.f, 5.f, Dt);
		SL = appStepToward(SL, 64.f, 15.f, Dt);
	}
	// The links must have the new length before the solver runs.
	SetRestLength(SL);
	Super::SatisfyLinks();
	// The solver may leave the rope overstretched, so no particle hangs lower than its share of
	// the length: with SL at 64, particle 3 stops at -192.3.
	for (INT k = 0; k < N; ++k) Particles(k).Position.Z = std::max(Particles(k).Position.Z, -(SL + 0.1f) * k);
	const INT F = HandParticle, H = FootParticle;
	// The rules about the climber touch the hands, up to three particles below them and all above.
	if (Climber && F >= 1 && F + 2 < N && H >= 0 && SegmentCount > 0)
	{
		// Lambda falls as the climber goes down. Feet at 5 of 20 segments give 0.75, so K is 2375
		// and the hands are pushed by -593.75 on X.
		const FLOAT Lambda = std::clamp(1.f - static_cast<FLOAT>(H) / static_cast<FLOAT>(SegmentCount), 0.05f, 1.f);
		const FLOAT K = 2500.f * Lambda + 500.f;
		Particles(F).Force = FVector(-(1.f - Lambda) * K, 0.f, -5000.f);
		// D is the lowest particle bent here. With hands at 5 and feet at 7 it is 7; otherwise it
		// is 8, or the last particle of a shorter rope.
		const INT D = H == F + 2 ? F + 2 : std::min(N - 1, F + 3);
		Particles(D).Force = FVector(K, 0.f, 150.f * Lambda + 50.f);
		FVector Dir = Particles(D).Position - Particles(F).Position;
		Dir.ScaleToLength(SL);
		FVector& P1 = Particles(F + 1).Position;
		FVector& P2 = Particles(F + 2).Position;
		// Each particle goes halfway to its place on a straight line from the hands. P2 builds on
		// the moved P1, so the order counts. When the feet are at F + 2, D is P2 itself and is not
		// blended twice.
		P1 = P1 * 0.5f + (Particles(F).Position + Dir) * 0.5f;
		P2 = P2 * 0.5f + (P1 + Dir) * 0.5f;
		if (H != F + 2) Particles(D).Position = Particles(D).Position * 0.5f + (P2 + Dir) * 0.5f;
		const FLOAT C = 1.f - 0.95f;
		for (INT i = 1; i < F; ++i)
		{
			const FLOAT T = static_cast<FLOAT>(i) / static_cast<FLOAT>(F);
			// Particles above the hands move 5 percent of the way to the straight line between
			// particle 0 and the hands.
			Particles(i).Position = (Particles(F).Position * T + Particles(0).Position * (1.f - T)) * C + Particles(i).Position * 0.95f;
		}
	}
	auto Steady = [&](INT I)
	{
		// The index test lets the loops below run on ropes too short for them: with 2 particles
		// the lower loop starts at -1.
		if (!Particles.IsValidIndex(I)) return;
		Particles(I).Position.X *= 0.95f;
		Particles(I).Position.Y *= 0.95f;
	};
	// The top wins when both flags are set.
	if (Owner->ClimbFlags & SBRC_SteadyTop)
		for (INT i = 1; i <= 4; ++i) Steady(i);
	else if (Owner->ClimbFlags & SBRC_SteadyBottom)
		for (INT i = N - 3; i < N; ++i) Steady(i);
}

void UESBRopeClimb::Step()
{
	AESBRopeClimbActor* Owner = ClimbOwner();
	Climber = Owner ? Owner->Climber : nullptr;
	// Kept because PlaceClimber changes ClimbPhase and needs both values to see which point of the
	// climb was crossed.
	const FLOAT OldPhase = ClimbPhase;
	Super::Step();
	if (Climber) PlaceClimber(OldPhase);
}

void UESBRopeClimb::PlaceClimber(FLOAT OldPhase)
{
	AESBRopeClimbActor* Owner = ClimbOwner();
	if (!Owner || !Particles.IsValidIndex(HandParticle) || !Particles.IsValidIndex(FootParticle)) return;
	const FLOAT Dt = FrameTime();
	const FLOAT SL = Owner->SegmentLength;
	// True once the hands have already changed particle: at 0.075 on the way up, at 0.8 on the way
	// down.
	const UBOOL bWasPast = OldPhase >= 0.075f || -OldPhase >= 0.8f;
	const FVector Hands = ToWorldPoint(Particles(HandParticle).Position);
	FVector Dn = ToWorldPoint(Particles(FootParticle).Position) - Hands;
	Dn.Normalize();

	FRotator Facing = Owner->Rotation;
	const FLOAT Sway = Owner->Level ? Owner->Level->NoiseTable.Evaluate(LevelTime() * 0.1f) : 0.f;
	// The noise turns the climber by up to 20000 rotation units either way, about 110 degrees.
	Facing.Yaw += static_cast<INT>(std::trunc(std::clamp(Sway, -1.f, 1.f) * 20000.f));
	FVector F = Facing.Vector();
	// A facing nearly along the rope would leave no side direction. X is tried, then Y, and the
	// rope cannot run along both.
	if (std::fabs(F | Dn) > 0.95f) F = FVector(1.f, 0.f, 0.f);
	if (std::fabs(F | Dn) > 0.95f) F = FVector(0.f, 1.f, 0.f);
	FVector Side = F ^ Dn;
	FVector Front = Dn ^ Side;
	Side.Normalize();
	Front.Normalize();
	FVector Target = Hands - Front * 23.f + Dn * 80.f;

	const FRotator R = FCoords(FVector(0.f, 0.f, 0.f), Front, Side, -Dn).ToRotator().Normalized();
	const FRotator Current = Climber->Rotation.Normalized();
	FRotator NewRotation(R.Pitch, appTurnToward(15000.f * Dt, Current.Yaw, R.Yaw), R.Roll);

	if (ClimbPhase != 0.f)
	{
		// The sign of ClimbPhase is the direction, positive for up, and its size is the progress
		// of the animation on channel 0.
		const FLOAT Progress = Climber->MeshInstance ? Climber->MeshInstance->GetChannelFrame(0) : 0.f;
		ClimbPhase = ClimbPhase < 0.f ? -Progress : Progress;
	}
	const FLOAT O = OldPhase, Nw = ClimbPhase;
	if (Nw > 0.f)
	{
		// Lower indices are higher on the rope. Going up the hands move first and the feet later,
		// going down the feet move first. The old phase is tested too, so an index changes on the
		// step that crosses the point and not on those after: 0.05 to 0.1 moves the hands up one
		// particle.
		if (O < 0.075f && 0.075f <= Nw) --HandParticle, Jiggle(HandParticle, FootParticle);
		else if (O < 0.8f && 0.8f <= Nw) --FootParticle;
	}
	else if (Nw < 0.f)
	{
		if (-O < 0.075f && 0.075f <= -Nw) ++FootParticle, Jiggle(HandParticle, FootParticle);
		else if (-O < 0.8f && 0.8f <= -Nw) ++HandParticle;
	}
	// Hands was read before the indices changed, so the crossing step still measures from the old
	// particle with the old phase. Later steps measure from the new one: going up at 0.55 gives
	// -0.45, or 28.8 units back along the rope with SL at 64.
	const FLOAT Q = !bWasPast ? O : (Nw >= 0.f ? Nw - 1.f : Nw + 1.f);
	Target += FVector(0.f, 0.f, Q * SL).TransformVectorBy(GMath.IdentityCoords * NewRotation);
	const FVector NewLocation = appStepTowardVector(Climber->Location, Target, 500.f, Dt);
	if (Climber->Level)
	{
		FCheckResult Hit;
		Climber->Level->MoveActor(Climber, NewLocation - Climber->Location, NewRotation, Hit, 0, 1, 1, 1);
	}
	// Cleared last, since the target above still needed the phase of the finished animation.
	if (ClimbPhase != 0.f && !Climber->IsAnimating(0)) ClimbPhase = 0.f;
}
