// Spark emitters: each spark's start and segment time, and its trail of lines
// drawn back along the flight it has made; segment counts from packages are
// held to a trail that can be drawn.
#include "engine/Render/Particles/SparkEmitter.h"
#include "engine/Render/Particles/EmitterActor.h"

#include "core/Base/SafeArith.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/RenderInterface.h"
#include "engine/Scene/SceneNode.h"

#include <algorithm>

// Adds a trail of line segments to the particles of the base class. A second array, parallel to
// the pool by index, remembers where and how fast a spark set out, and SpawnParticle fills it
// right after the base has placed the particle. FillVertices recomputes the flight from that
// record at several past moments, and Render sends the lines in runs of whole sparks. Initialize
// must keep both arrays and the segment counts in step.
IMPLEMENT_CLASS(USparkEmitter)

namespace
{
	const UBOOL GSparkEmitterInstalled = appInstallStaticClassAccessor(TEXT("USparkEmitter"), &USparkEmitter::StaticClass);
	// The dynamic buffers' reach of one draw.
	constexpr INT MaxVerticesPerDraw = 65536;
}

void USparkEmitter::StaticConstructor() {}

void USparkEmitter::Initialize(INT PoolSize)
{
	UParticleEmitter::Initialize(PoolSize);
	// Takes the larger end of the range, so a range stored the wrong way round still works. The
	// count holds for the whole emitter and is not drawn per spark.
	const INT D = appTruncToInt(std::max(SparkSegmentRange.Min, SparkSegmentRange.Max));
	SegmentsPerSpark = std::clamp(D, static_cast<INT>(MIN_SEGMENTS), static_cast<INT>(MAX_SEGMENTS));
	VerticesPerSpark = 2 * SegmentsPerSpark;
	LinesPerSpark = SegmentsPerSpark;
	SparkStates.Empty();
	// Sized from the pool the base has just built, so the base call has to come first.
	SparkStates.AddZeroed(Particles.Num());
}

void USparkEmitter::CleanUp()
{
	SparkStates.Empty();
	UParticleEmitter::CleanUp();
}

// Rebuilds whatever was changed, as the segment count is worked out in Initialize and the base
// does not watch it.
void USparkEmitter::OnPropertyChanged(UObject* Property)
{
	UParticleEmitter::OnPropertyChanged(Property);
	CleanUp();
	Initialize(MaxParticles);
}

void USparkEmitter::SpawnParticle(INT Index, FLOAT TimeOffset, DWORD ParticleFlags, DWORD PlaceFlags, const FVector& Extra)
{
	UParticleEmitter::SpawnParticle(Index, TimeOffset, ParticleFlags, PlaceFlags, Extra);
	// Tests both arrays because they are cleared separately. The base may have refused the spawn;
	// the record then repeats what the slot holds.
	if (!Owner || !Particles.IsValidIndex(Index) || !SparkStates.IsValidIndex(Index)) return;
	FSparkState& S = SparkStates(Index);
	S.Extra = appDrawRange(SparkExtraRange, 0);
	S.SegmentTime = appDrawRange(SegmentTimeRange, 0);
	// Read after the base has applied the time offset, so the recorded start is where the spark
	// stood once placed.
	S.StartLocation = Particles(Index).Location;
	S.StartVelocity = Particles(Index).Velocity;
}

// Grows a box that holds something; an empty one is left invalid.
INT USparkEmitter::UpdateParticles(FLOAT DeltaTime)
{
	const INT Live = UParticleEmitter::UpdateParticles(DeltaTime);
	if (Bounds.IsValid) Bounds = Bounds.ExpandBy(MaxSizeScale);
	return Live;
}

void USparkEmitter::FillVertices(TArray<FSpriteVertex>& Out) const
{
	Out.Empty();
	const INT Slots = std::min({ActiveParticles, Particles.Num(), SparkStates.Num()});
	for (INT i = 0; i < Slots; ++i)
	{
		const FParticleState& P = Particles(i);
		if (!(P.ParticleFlags & PARTICLE_Alive)) continue;
		const FSparkState& S = SparkStates(i);
		for (INT k = 0; k < SegmentsPerSpark; ++k)
		{
			// Steps back from the present: at time 1 with segments of 0.3 the lines run 1 to 0.7,
			// 0.7 to 0.4, 0.4 to 0.1 and 0.1 to 0. Further segments shrink to a point but are
			// still written, since Render relies on a fixed number of vertices per spark.
			const FLOAT Times[2] = {std::max(0.f, P.Time - k * S.SegmentTime), std::max(0.f, P.Time - (k + 1) * S.SegmentTime)};
			for (INT e = 0; e < 2; ++e)
			{
				const FLOAT X = Times[e];
				FSpriteVertex V;
				// The configured acceleration, without the half, as stored effects were tuned with.
				V.Position = S.StartLocation + S.StartVelocity * X + Acceleration * (X * X);
				V.Color = P.Color;
				// 2048 stands for one full texture width, so the texture runs once along the
				// segment from its newer end to its older one.
				V.U = static_cast<SWORD>(e * 2048);
				V.V = 0;
				Out.AddItem(V);
			}
		}
	}
}

INT USparkEmitter::Render(FDynamicActor* Record, FLevelSceneNode* Node, const std::vector<FSceneLight*>* Lights,
	const FShadowLightLists* LightLists, FRenderInterface* RI)
{
	UParticleEmitter::Render(Record, Node, Lights, LightLists, RI);
	if (!RI || !Owner) return 0;
	appSetParticleTransform(*this, RI);
	const EParticleDraw How = appChooseParticleDraw(Material, RI, Node);
	TArray<FSpriteVertex> Vertices;
	FillVertices(Vertices);
	const INT Live = Vertices.Num() / VerticesPerSpark;
	if (Live == 0 || How == PDRAW_None) return Live;
	// Rounds down to whole sparks so that no trail is split between draws: at 20 vertices each,
	// 3276 sparks fit.
	const INT SparksPerDraw = std::max(1, MaxVerticesPerDraw / VerticesPerSpark);
	for (INT First = 0; First < Live; First += SparksPerDraw)
	{
		const INT Count = std::min(SparksPerDraw, Live - First);
		TSpriteVertexStream<FSpriteVertex> Stream;
		// Points into the local array without copying, so the array must outlive the draw.
		Stream.Data = &Vertices(First * VerticesPerSpark);
		Stream.Count = Count * VerticesPerSpark;
		const INT FirstVertex = RI->SetDynamicStream(&Stream, nullptr, 0);
		FDrawPrimitiveCallback Call(PT_LineList, FirstVertex, Count * LinesPerSpark);
		Call.PassKind = SPRITEFMT_Plain;
		Call.CullMode = 0;
		appIssueParticleDraw(How, Material, RI, &Call);
	}
	return Live;
}
