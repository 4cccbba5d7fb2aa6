// Beam emitters: the end of each beam, its coarse and fine lines with their
// noise, branches into another emitter, the bounds, and the ribbons drawn in
// runs of beams that 16-bit indices reach. Point and ribbon counts come from
// packages and are held to what one draw can address.
#include "engine/Render/Particles/BeamEmitter.h"
#include "engine/Render/Particles/EmitterActor.h"

#include "core/Base/Hashes.h"
#include "core/Base/SafeArith.h"
#include "core/Math/CheckResult.h"
#include "core/Math/Coords.h"
#include "core/Math/GlobalMath.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/PlatformTables.h"
#include "engine/Level/Level.h"
#include "engine/Render/RenderInterface.h"
#include "engine/Scene/SceneNode.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS(UBeamEmitter)

namespace
{
	const UBOOL GBeamEmitterInstalled = appInstallStaticClassAccessor(TEXT("UBeamEmitter"), &UBeamEmitter::StaticClass);

	// The trace of a traced end: the world and the blocking actors.
	constexpr DWORD BeamTraceFlags = 23;

	FVector LocalDraw(const FVectorRange& R) { return appDrawRange(R, 0); }

	// Normalised only when long enough to have a direction.
	FVector NormalIfLong(const FVector& V)
	{
		// The limit is on the squared length, so a vector shorter than 0.0001 comes back unscaled
		// instead of dividing by nearly zero.
		const FLOAT S = V.SizeSquared();
		return S >= 1e-8f ? V * (1.f / std::sqrt(S)) : V;
	}


	// One run of beams: every ribbon's triangles in one indexed draw.
	struct FBeamDrawCall : FMaterialPassCallback
	{
		INT FirstIndex = 0, Triangles = 0, MaxVertex = 0;
		FBeamDrawCall() : FMaterialPassCallback(SPRITEFMT_Plain) { CullMode = 0; }
		void Draw(FRenderInterface* RI) override
		{
			if (RI && Triangles > 0) RI->DrawIndexedPrimitive(PT_TriangleList, FirstIndex, Triangles, 0, MaxVertex);
		}
	};

#define BEAM_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)
}

// Writes two triangles for the quad between neighbouring points of a ribbon and returns the size
// in bytes. Dest must hold Beams * Strips * (Points - 1) * 6 words.
INT FBeamIndexBuffer::CopyData(void* Dest)
{
	_WORD* Out = static_cast<_WORD*>(Dest);
	INT Written = 0;
	const INT PerBeam = Strips * Points * 2;
	for (INT b = 0; b < Beams; ++b)
		for (INT j = 0; j < Strips; ++j)
			for (INT k = 0; k < Points - 1; ++k)
			{
				// C is the first of the two vertices FillVertices wrote for point k. With 2 strips
				// of 4 points a beam takes 16 vertices, so beam 1, strip 1, point 2 starts at 16 +
				// 8 + 4 = 28, and its quad uses 28 to 31.
				const INT C = b * PerBeam + 2 * (Points * j & 0x7fff) + 2 * k;
				const INT Six[6] = {C, C + 1, C + 2, C + 1, C + 3, C + 2};
				for (INT I : Six) Out[Written++] = static_cast<_WORD>(I);
			}
	return Written * static_cast<INT>(sizeof(_WORD));
}

void UBeamEmitter::StaticConstructor()
{
	const FNativeMember Members[] = {
		{BEAM_MEMBER(BeamEndMode), NMK_Byte},
		{BEAM_MEMBER(BeamTextureUScale), NMK_Float},
		{BEAM_MEMBER(BeamTextureV), NMK_Float},
		{BEAM_MEMBER(BeamStripCount), NMK_Int},
		{BEAM_MEMBER(CoarsePointCount), NMK_Int},
		{BEAM_MEMBER(FinePointCount), NMK_Int},
		{BEAM_MEMBER(CoarseNoiseCurveRepeats), NMK_Float},
		{BEAM_MEMBER(FineNoiseCurveRepeats), NMK_Float},
		{BEAM_MEMBER(BeamFlags), NMK_Int},
		{BEAM_MEMBER(BranchEmitter), NMK_Int},
		{BEAM_MEMBER(bBranchInheritsLife), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	BeamTextureUScale = BeamTextureV = 1.f;
	BeamStripCount = 1;
	CoarsePointCount = FinePointCount = 2;
	// A negative index is left alone by the clamp in UpdateParticles, so -1 survives there as "no
	// branch".
	BranchEmitter = -1;
}

// The stored count is left as loaded; code that sizes or indexes the pools must go through Fine()
// and Coarse(). SpawnParticle divides by the count less one, so MIN_POINTS may not drop below 2.
INT UBeamEmitter::Fine() const { return std::clamp(FinePointCount, static_cast<INT>(MIN_POINTS), static_cast<INT>(MAX_POINTS)); }
INT UBeamEmitter::Coarse() const { return std::clamp(CoarsePointCount, static_cast<INT>(MIN_POINTS), static_cast<INT>(MAX_POINTS)); }

void UBeamEmitter::Initialize(INT PoolSize)
{
	// The base call comes first because the point pools below are sized by Particles.Num().
	UParticleEmitter::Initialize(PoolSize);
	StripCount = std::clamp(BeamStripCount == 0 ? 1 : BeamStripCount, 1, static_cast<INT>(MAX_STRIPS));
	// For 10 fine points and 2 strips this gives 40 vertices, 108 indices and 36 triangles a beam.
	// Render relies on these agreeing with what FillVertices and CopyData write.
	VerticesPerBeam = Fine() * StripCount * 2;
	IndicesPerBeam = StripCount * (Fine() - 1) * 6;
	TrianglesPerBeam = StripCount * (Fine() - 1) * 2;
	FinePoints.Empty();
	FinePoints.AddZeroed(Particles.Num() * Fine());
	CoarsePoints.Empty();
	CoarsePoints.AddZeroed(Particles.Num() * Coarse());
	FindTargetActors();
}

void UBeamEmitter::CleanUp()
{
	FinePoints.Empty();
	CoarsePoints.Empty();
	UParticleEmitter::CleanUp();
}

void UBeamEmitter::Scale(FLOAT F)
{
	UParticleEmitter::Scale(F);
	auto ScaleRange = [F](FFloatRange& R) {
		R.Min *= F;
		R.Max *= F;
	};
	// Only lengths are scaled: target offsets, beam length and noise. Beams already spawned keep
	// their points.
	for (INT i = 0; i < BeamTargets.Num(); ++i)
		for (FFloatRange* R : {&BeamTargets(i).OffsetRange.X, &BeamTargets(i).OffsetRange.Y, &BeamTargets(i).OffsetRange.Z}) ScaleRange(*R);
	ScaleRange(BeamLengthRange);
	for (FVectorRange* V : {&CoarseNoiseRange, &FineNoiseRange})
		for (FFloatRange* R : {&V->X, &V->Y, &V->Z}) ScaleRange(*R);
}

void UBeamEmitter::OnPropertyChanged(UObject* Property)
{
	UParticleEmitter::OnPropertyChanged(Property);
	// The point counts may have changed, and the pools are laid out by them, so both are dropped
	// and built again.
	CleanUp();
	Initialize(MaxParticles);
}

void UBeamEmitter::FindTargetActors()
{
	if (!Owner) return;
	// One entry is added for each target, null when no actor bears the tag, so that TargetActors
	// and BeamTargets share their indices. The first actor with the tag wins.
	TargetActors.Empty();
	for (INT t = 0; t < BeamTargets.Num(); ++t)
	{
		AActor* Found = nullptr;
		if (Owner->Level)
			for (INT i = 0; i < Owner->Level->Actors.Num() && !Found; ++i)
				if (AActor* A = Owner->Level->Actors(i); A && A->Tag == BeamTargets(t).ActorTag) Found = A;
		TargetActors.AddItem(Found);
	}
}

// Interpolates the noise scale at C, a fraction of the beam, from an implied first point of scale
// 1 at length 0. With one point of scale 3 at 0.5, C = 0.25 gives 2. The first point at or beyond
// C ends the search, so points are expected in rising order.
FVector UBeamEmitter::CurveScale(const TArray<FBeamNoisePoint>& Curve, FLOAT C) const
{
	FBeamNoisePoint Prev;
	Prev.Scale = FVector(1, 1, 1);
	Prev.RelativeLength = 0.f;
	for (INT i = 0; i < Curve.Num(); ++i)
	{
		const FBeamNoisePoint& P = Curve(i);
		if (P.RelativeLength >= C)
		{
			const FLOAT Span = P.RelativeLength - Prev.RelativeLength;
			// A point at length 0, or two at the same length, leave no span to divide by; the
			// later point's scale is taken whole.
			const FLOAT K = P.RelativeLength == 0.f || Span == 0.f ? 1.f : (C - Prev.RelativeLength) / Span;
			return Prev.Scale + (P.Scale - Prev.Scale) * K;
		}
		Prev = P;
	}
	// No point covers it: no noise there.
	return FVector(0, 0, 0);
}

// Once the base class has placed the particle, this picks a target, finds the end by BeamEndMode,
// lays noisy coarse points along the span, threads the fine points through them and may spawn
// branch particles on the way. The points stay fixed until the slot is spawned again, as nothing
// else here writes them.
void UBeamEmitter::SpawnParticle(INT Index, FLOAT TimeOffset, DWORD ParticleFlags, DWORD PlaceFlags, const FVector& Extra)
{
	UParticleEmitter::SpawnParticle(Index, TimeOffset, ParticleFlags, PlaceFlags, Extra);
	if (!Owner || !Particles.IsValidIndex(Index)) return;
	const INT N = Fine(), M = Coarse();
	// The pools were sized by Initialize; if the counts have grown since, this slot's slice may
	// lie past their end.
	if ((Index + 1) * N > FinePoints.Num() || (Index + 1) * M > CoarsePoints.Num()) return;
	FParticleState& P = Particles(Index);

	const FBeamTarget* Target = nullptr;
	// The range test relies on the enum order: the modes that use a target lie between Offset and
	// Absolute.
	if (BeamEndMode >= BEAMEND_Offset && BeamEndMode <= BEAMEND_Absolute && BeamTargets.Num() > 0)
	{
		INT Chosen = 0;
		if (TotalTargetWeight != 0.f)
		{
			// Picks a target in proportion to its weight. With weights 1 and 3, a draw of 0.5
			// falls in (0, 1] and takes target 0, while 2.5 falls in (1, 4] and takes target 1. A
			// draw of exactly 0 fits no interval and stays with target 0.
			const FLOAT W = appFrandLocal() * TotalTargetWeight;
			FLOAT Sum = 0.f;
			for (INT t = 0; t < BeamTargets.Num(); ++t)
			{
				const FLOAT Next = Sum + BeamTargets(t).Weight;
				if (W > Sum && W <= Next)
				{
					Chosen = t;
					break;
				}
				Sum = Next;
			}
		}
		Target = &BeamTargets(Chosen);
	}

	FVector Span(0, 0, 0), End(0, 0, 0);
	UBOOL Pin = 0;
	switch (BeamEndMode)
	{
	// The span is the way the particle would cover in its lifetime at its starting velocity.
	case BEAMEND_Velocity: Span = P.Velocity * P.Lifetime; break;
	case BEAMEND_Length:
		// P is the pooled particle itself, so its stored velocity becomes the unit direction too.
		P.Velocity.Normalize();
		Span = P.Velocity * appDrawRange(BeamLengthRange, 0);
		break;
	case BEAMEND_Offset:
	case BEAMEND_TracedOffset:
		Pin = 1;
		if (Target)
		{
			Span = LocalDraw(Target->OffsetRange);
			End = P.Location + Span;
		}
		if (BeamEndMode == BEAMEND_TracedOffset && Owner->Level)
		{
			FCheckResult Hit(1.f);
			// A zero result means the line was blocked. The span is then shortened along with the
			// end, so the coarse points spread over the visible part and not past the hit.
			if (!Owner->Level->SingleLineCheck(Hit, Owner, End, P.Location, BeamTraceFlags))
			{
				End = Hit.Location;
				Span = End - P.Location;
			}
		}
		break;
	case BEAMEND_Actor:
		Pin = 1;
		if (Target)
		{
			// The pointer difference recovers the target's index, which also indexes TargetActors.
			const INT T = static_cast<INT>(Target - &BeamTargets(0));
			if (TargetActors.IsValidIndex(T) && TargetActors(T))
			{
				End = TargetActors(T)->Location;
				Span = End - P.Location;
			}
		}
		break;
	case BEAMEND_Absolute:
		Pin = 1;
		// In this mode the offset range holds a position, not a distance from the particle.
		if (Target) End = LocalDraw(Target->OffsetRange);
		Span = End - P.Location;
		break;
	default: break;
	}
	if (BeamFlags & BEAM_DoNotPin) Pin = 0;

	FVector* C = &CoarsePoints(Index * M);
	const INT LastC = M - 1;
	C[0] = P.Location;
	for (INT k = 1; k <= LastC; ++k)
	{
		FVector Noise = LocalDraw(CoarseNoiseRange);
		// The curve runs repeats + 1 times along the beam. With 5 points and 1 repeat, k = 2 reads
		// the curve at 2 * 2 / 5 = 0.8.
		if (BeamFlags & BEAM_CoarseNoiseCurve)
			Noise *= CurveScale(CoarseNoiseCurve, appFrac((CoarseNoiseCurveRepeats + 1.f) * k / static_cast<FLOAT>(M)));
		C[k] = P.Location + Span * (static_cast<FLOAT>(k) / LastC) + Noise;
	}
	// The last point was given noise like the others; pinning puts it back exactly on the end.
	if (Pin) C[LastC] = End;

	FBeamPoint* F = &FinePoints(Index * N);
	const INT LastF = N - 1;
	F[0].Location = C[0];
	F[0].Along = 0.f;
	const FLOAT FineStep = 1.f / LastF, CoarseStep = 1.f / LastC;
	// G is the distance into the current coarse segment as a fraction of the beam, and G * LastC
	// turns it into 0 to 1 within that segment. With 5 fine and 3 coarse points the steps are 0.25
	// and 0.5: k = 1 lies halfway along segment 0, k = 2 on C[1], k = 3 halfway along segment 1
	// and k = 4 on C[2].
	FLOAT G = FineStep;
	INT Segment = 0;
	UParticleEmitter* Branch = (BeamFlags & BEAM_Branch) ? OwnerEmitter(BranchEmitter) : nullptr;
	for (INT k = 1; k <= LastF; ++k)
	{
		// Rounding in G can push Segment one too far; the limit keeps C[S + 1] inside this
		// particle's slice.
		const INT S = std::min(Segment, LastC - 1);
		FVector Noise = LocalDraw(FineNoiseRange);
		if (BeamFlags & BEAM_FineNoiseCurve) Noise *= CurveScale(FineNoiseCurve, appFrac((FineNoiseCurveRepeats + 1.f) * k / static_cast<FLOAT>(N)));
		const FLOAT T = std::clamp(G * LastC, 0.f, 1.f);
		F[k].Location = C[S] + (C[S + 1] - C[S]) * T + Noise;
		F[k].Along = static_cast<FLOAT>(k) / LastF;
		G += FineStep;
		if (G > CoarseStep)
		{
			++Segment;
			G -= CoarseStep;
		}
		if (BeamFlags & BEAM_Branch)
		{
			const FLOAT Chance = appDrawRange(BranchChanceRange, 0);
			// A branch target without a pool of its own takes nothing.
			if (appFrandLocal() <= Chance && Branch && Branch != this && (Branch->StateFlags & EMITSTATE_Initialized)
				&& std::min(Branch->MaxActiveParticles, Branch->Particles.Num()) > 0)
			{
				// The owner must be set before spawning: a beam emitter's SpawnParticle lays no
				// points without one.
				Branch->Owner = Owner;
				const INT Count = std::clamp(appTruncToInt(appDrawRange(BranchCountRange, 0)), 0, Branch->MaxActiveParticles);
				for (INT n = 0; n < Count; ++n)
				{
					// NextParticle is read before the spawn, so that the inherited life goes to
					// the slot it named then.
					const INT Slot = Branch->NextParticle;
					Branch->SpawnNext(TimeOffset, 0, 3, F[k].Location);
					if (bBranchInheritsLife && Branch->Particles.IsValidIndex(Slot))
					{
						Branch->Particles(Slot).Time = P.Time;
						Branch->Particles(Slot).Lifetime = P.Lifetime;
					}
				}
			}
		}
	}
	// Fine noise moved the last point as well, so the end is pinned a second time.
	if (Pin) F[LastF].Location = End;
}

INT UBeamEmitter::UpdateParticles(FLOAT DeltaTime)
{
	// The weight sum and target actors are refreshed before the base update, so that a beam
	// spawned during it chooses from current values.
	TotalTargetWeight = 0.f;
	for (INT t = 0; t < BeamTargets.Num(); ++t) TotalTargetWeight += BeamTargets(t).Weight;
	if (BeamTargets.Num() != TargetActors.Num()) FindTargetActors();
	if (!Owner) return 0;
	// With 3 emitters an index of 7 becomes 2. The clamped value is stored back in the property.
	if (BranchEmitter >= 0) BranchEmitter = std::min(BranchEmitter, Owner->Emitters.Num() - 1);
	const INT Live = UParticleEmitter::UpdateParticles(DeltaTime);

	// The base class's box is replaced by one around both ends of the live beams; the points
	// between are not read, and Grow below makes room for their noise.
	Bounds = FBox();
	const INT N = Fine();
	const INT Slots = std::min(ActiveParticles, Particles.Num());
	for (INT i = 0; i < Slots; ++i)
	{
		if (!(Particles(i).ParticleFlags & PARTICLE_Alive) || (i + 1) * N > FinePoints.Num()) continue;
		const FVector Offset = CoordinateMode == PCOORD_OwnerRelative ? Owner->Location : FVector(0, 0, 0);
		Bounds += FinePoints(i * N).Location + Offset;
		Bounds += FinePoints(i * N + N - 1).Location + Offset;
	}
	auto Width = [](const FVectorRange& R) {
		return std::max({std::fabs(R.X.Max - R.X.Min), std::fabs(R.Y.Max - R.Y.Min), std::fabs(R.Z.Max - R.Z.Min)});
	};
	// Noise 4 wide in fine and 10 in coarse, with a largest start size of 3 and a size scale of 1,
	// grows the box by 42 on each side.
	const FLOAT Grow = (Width(FineNoiseRange) + Width(CoarseNoiseRange)) * (std::max(StartSizeRange.X.Min, StartSizeRange.X.Max) * MaxSizeScale);
	if (Bounds.IsValid)
	{
		Bounds = Bounds.ExpandBy(Grow);
		if (CoordinateMode == PCOORD_OwnerRelative)
		{
			const FVector& L = Owner->Location;
			// The owner's location was already added to the points, so the box is moved to the
			// origin, turned and moved back; turning it directly would swing it around the world
			// origin.
			Bounds = Bounds.TransformBy(FMatrix::MakeTranslation(-L.X, -L.Y, -L.Z) * FMatrix::MakeRotation(Owner->Rotation)
				* FMatrix::MakeTranslation(L.X, L.Y, L.Z));
		}
	}
	return Live;
}

void UBeamEmitter::FillVertices(const FVector& Camera, TArray<FSpriteVertex>& Out) const
{
	// Beams are packed without gaps for dead slots, and every beam adds VerticesPerBeam vertices
	// in the order that CopyData indexes them. Changing the loop order here means changing it
	// there.
	Out.Empty();
	const INT N = Fine();
	const INT Slots = std::min(ActiveParticles, Particles.Num());
	for (INT i = 0; i < Slots; ++i)
	{
		const FParticleState& P = Particles(i);
		if (!(P.ParticleFlags & PARTICLE_Alive) || (i + 1) * N > FinePoints.Num()) continue;
		const FBeamPoint* F = &FinePoints(i * N);
		for (INT j = 0; j < StripCount; ++j)
		{
			// The first point has no predecessor, so one is mirrored behind it: points at 0 and 10
			// give -10, and the first direction equals that of the first segment.
			FVector Q = F[0].Location * 2.f - F[1].Location;
			for (INT k = 0; k < N; ++k)
			{
				FVector D = F[k].Location - Q;
				// The side vector is perpendicular to both the beam and the line to the camera,
				// which turns the first ribbon to face the viewer.
				FVector G = NormalIfLong(D ^ (Q - Camera));
				if (j > 0)
				{
					D = NormalIfLong(D);
					// Further strips are turned about the beam: 4 strips get angles 0, 8192, 16384
					// and 24576. The axis has to be normalised first.
					G = appParticleRotateAbout(G, D, 32768 / StripCount * j);
				}
				// The offset goes to both sides, so the ribbon is twice Size.X wide.
				G *= P.Size.X;
				const SWORD U = appParticleTextureUnits(BeamTextureUScale * F[k].Along * 2048.f);
				FSpriteVertex A, B;
				A.Position = F[k].Location + G;
				B.Position = F[k].Location - G;
				A.Color = B.Color = P.Color;
				A.U = B.U = U;
				A.V = 0;
				B.V = appParticleTextureUnits(BeamTextureV * 2048.f);
				Out.AddItem(A);
				Out.AddItem(B);
				Q = F[k].Location;
			}
		}
	}
}

INT UBeamEmitter::Render(FDynamicActor* Record, FLevelSceneNode* Node, const std::vector<FSceneLight*>* Lights,
	const FShadowLightLists* LightLists, FRenderInterface* RI)
{
	UParticleEmitter::Render(Record, Node, Lights, LightLists, RI);
	if (!RI || !Owner || VerticesPerBeam <= 0) return 0;
	appSetParticleTransform(*this, RI);
	const EParticleDraw How = appChooseParticleDraw(Material, RI, Node);
	// FillVertices compares the camera with the stored points. Those are relative to the owner in
	// this mode, so the camera is brought into the owner's space as well.
	FVector Camera = Node ? Node->ViewOrigin : FVector(0, 0, 0);
	if (CoordinateMode == PCOORD_OwnerRelative)
	{
		FCoords Frame = GMath.IdentityCoords / Owner->Rotation;
		Frame.Origin = Owner->Location;
		Camera = Camera.TransformPointBy(Frame);
	}
	TArray<FSpriteVertex> Vertices;
	FillVertices(Camera, Vertices);
	const INT Live = VerticesPerBeam > 0 ? Vertices.Num() / VerticesPerBeam : 0;
	if (Live == 0 || How == PDRAW_None) return Live;

	// As many whole beams a draw as 16-bit indices reach.
	const INT BeamsPerRun = std::max(1, 65536 / VerticesPerBeam);
	FBeamDrawCall Call;
	for (INT First = 0; First < Live; First += BeamsPerRun)
	{
		const INT Count = std::min(BeamsPerRun, Live - First);
		TSpriteVertexStream<FSpriteVertex> Stream;
		// The stream starts at the run's first beam, which is why the indices of every run start
		// again from 0.
		Stream.Data = &Vertices(First * VerticesPerBeam);
		Stream.Count = Count * VerticesPerBeam;
		FBeamIndexBuffer Indices;
		Indices.Beams = Count;
		Indices.Strips = StripCount;
		Indices.Points = Fine();
		Call.FirstIndex = RI->SetDynamicStream(&Stream, &Indices, 1);
		Call.Triangles = Count * TrianglesPerBeam;
		// This is the highest index used, not a count, hence the 1 taken off.
		Call.MaxVertex = Count * VerticesPerBeam - 1;
		appIssueParticleDraw(How, Material, RI, &Call);
	}
	return Live;
}
