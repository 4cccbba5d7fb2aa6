// Particle emitters and their actor: the emission remainder, runs that repeat
// exactly from one seed, hostile configurations (no pool, no life, huge rates
// and warm-ups, start times past the life) that must end and stay in bounds,
// curves with segments of no length, colours past a byte, bounce spawns into
// emitters without a pool, the actor's kill, and the sprite draw in runs that
// 16-bit indices reach.
#include "../../Level/LevelPlayerFixture.h"

#include "core/Base/Hashes.h"
#include "core/Object/NativeRegistry.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Client/RecordingRenderInterface.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Render/Materials/CompositeShaderMaterials.h"
#include "engine/Render/Materials/SurfaceShaderMaterials.h"
#include "engine/Render/MeshBuiltinMaterials.h"
#include "engine/Render/TexTransforms.h"
#include "engine/Render/Texture.h"
#include "engine/Render/Particles/EmitterActor.h"
#include "engine/Render/Particles/SpriteEmitter.h"
#include "engine/Scene/DynamicActor.h"
#include "engine/Scene/SceneNode.h"

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace playertest;

namespace particletest
{
	// A small generator of its own, so the shared source repeats from a seed.
	DWORD GSeed = 1;
	// Returns a value from 0 up to but not including 1. The upper 24 bits fit a FLOAT exactly, so
	// the quotient cannot round up to 1. From a seed of 1 the state becomes 1015568748, its upper
	// bits 3967065, and the result about 0.2365.
	FLOAT SeededFrand()
	{
		// Unsigned arithmetic wraps at 32 bits, which is the generator's modulus, so no overflow
		// needs handling.
		GSeed = GSeed * 1664525u + 1013904223u;
		return static_cast<FLOAT>(GSeed >> 8) / static_cast<FLOAT>(1u << 24);
	}
	// Gives 0 to 32766. It draws through SeededFrand and so advances the same state: the order in
	// which the two kinds of call are mixed is part of what a repeated run must reproduce.
	INT SeededRand() { return static_cast<INT>(SeededFrand() * 32767.f); }

	// Counts the updates its owner runs.
	class UCountingEmitter : public USpriteEmitter
	{
		// Registers the class with the object system, so that the fixture's Emitter template can
		// build it through StaticClass like the engine's own emitters.
		DECLARE_CLASS(UCountingEmitter, USpriteEmitter, 0, EngineTest)
		INT Updates = 0;
		// Counts first and then hands on to the sprite emitter, so particles behave as usual.
		// Updates made during warm-up are counted along with those of ordinary ticks.
		INT UpdateParticles(FLOAT DeltaTime) override
		{
			++Updates;
			return USpriteEmitter::UpdateParticles(DeltaTime);
		}
	};
	IMPLEMENT_CLASS(UCountingEmitter)

	class ParticleEmitterTest : public LevelPlayerTest
	{
	protected:
		void SetUp() override
		{
			LevelPlayerTest::SetUp();
			std::srand(7);
		}
		void TearDown() override
		{
			// A test may have installed the seeded functions. They are process-wide, so leaving
			// them in place would change the random numbers of whatever test runs next.
			appRemoveRandomFunctions();
			LevelPlayerTest::TearDown();
		}

		AEmitter* Actor(FVector Location = FVector(0, 0, 0))
		{
			AEmitter* A = Add<AEmitter>();
			A->Location = Location;
			return A;
		}
		// Calls Initialize itself, unlike a plain construction: fields a test changes afterwards
		// no longer shape the pool, which is how the tests set limits that disagree with it. Owner
		// may be null; the emitter then joins no list.
		template <class T = USpriteEmitter> T* Emitter(AEmitter* Owner, INT Pool)
		{
			T* E = static_cast<T*>(UObject::ConstructObject(T::StaticClass(), Level->GetOuter(), NAME_None));
			E->MaxParticles = Pool;
			E->LifetimeRange = FFloatRange(2.f, 2.f);
			E->StartSizeRange = FVectorRange::All(4.f, 4.f);
			if (Owner) Owner->Emitters.AddItem(E);
			E->Initialize(Pool);
			E->Owner = Owner;
			return E;
		}
		UGHX_particle_material* ParticleMaterial(BYTE Blend)
		{
			auto* M = static_cast<UGHX_particle_material*>(
				UObject::ConstructObject(UGHX_particle_material::StaticClass(), Level->GetOuter(), NAME_None));
			M->RenderValueByte = Blend;
			return M;
		}
	};

	// What a run leaves of each particle, to compare two runs.
	std::vector<FLOAT> Snapshot(const UParticleEmitter& E)
	{
		// Each slot adds 14 floats: four vectors of three, then the age and the life. The length
		// of the result thus also tells how many particles were active, so two runs with different
		// counts compare unequal.
		std::vector<FLOAT> Out;
		for (INT i = 0; i < E.ActiveParticles; ++i)
		{
			const FParticleState& P = E.Particles(i);
			for (const FVector* V : {&P.Location, &P.Velocity, &P.Size, &P.ColorMultiplier})
				Out.insert(Out.end(), {V->X, V->Y, V->Z});
			Out.push_back(P.Time);
			Out.push_back(P.Lifetime);
		}
		return Out;
	}
}

using namespace particletest;

TEST_F(ParticleEmitterTest, ARateOfTwoPointSevenSpawnsTwoAndCarriesTheRest)
{
	AEmitter* A = Actor();
	USpriteEmitter* E = Emitter(A, 10);
	// With nothing carried in, 27 a second over 0.1 s is 2.7 particles: two spawn and 0.7 is
	// returned, for the caller to pass in as the next remainder.
	const FLOAT Remainder = E->SpawnParticles(0.f, 27.f, 0.1f);
	EXPECT_EQ(E->ActiveParticles, 2);
	EXPECT_NEAR(Remainder, 0.7f, 1e-5f);
	// Offsets dt + 0 - 1/rate and one step less, minus the life's start time of 0.
	EXPECT_NEAR(E->Particles(0).Time, 0.1f - 1.f / 27.f, 1e-5f);
	EXPECT_NEAR(E->Particles(1).Time, 0.1f - 2.f / 27.f, 1e-5f);
}

TEST_F(ParticleEmitterTest, TheSharedSourceRepeatsARunExactlyFromOneSeed)
{
	// Each run resets the seed and builds a new actor and emitter, so nothing but the seed differs
	// between runs. The sharing flag is set on the actor as well as on the emitter.
	auto Run = [&](DWORD Seed) {
		GSeed = Seed;
		appSetRandomFunctions({&SeededFrand, &SeededRand});
		AEmitter* A = Actor(FVector(10, 20, 30));
		A->EmitterActorRunFlags |= EMITACTORRUN_SharedRandom;
		USpriteEmitter* E = Emitter(A, 40);
		E->RandomFlags |= EMITRANDOM_Shared;
		E->ParticlesPerSecond = E->InitialParticlesPerSecond = 30.f;
		E->EmitterFlags |= EMITTER_RespawnDead;
		E->SpawnBoxRange = FVectorRange::All(-50.f, 50.f);
		E->StartVelocityRange = FVectorRange({-5.f, 5.f}, {-10.f, 10.f}, {20.f, 40.f});
		E->ColorMultiplierRange = FVectorRange::All(0.5f, 1.f);
		E->LifetimeRange = FFloatRange(1.f, 3.f);
		// The machine's own source is consulted too (spin reversal), and must not matter.
		std::srand(Seed * 77u + 3u);
		// Thirty steps of 1/30 s make one second, in which a rate of 30 asks for about 30
		// particles, fewer than the pool of 40.
		for (INT i = 0; i < 30; ++i) A->Tick(1.f / 30.f, 0);
		return Snapshot(*E);
	};
	const std::vector<FLOAT> First = Run(5), Again = Run(5), Other = Run(6);
	// Two empty snapshots would be equal and prove nothing. The run from seed 6 in turn shows that
	// the seed really reaches the particles.
	ASSERT_FALSE(First.empty());
	EXPECT_EQ(First, Again);
	EXPECT_NE(First, Other);
}

TEST_F(ParticleEmitterTest, HostileEmittersEndAndStayInsideTheirPools)
{
	struct FCase
	{
		const char* Name;
		INT Pool;
		FLOAT Rate;
		FFloatRange Life;
		FFloatRange StartTime;
		DWORD Flags;
	};
	// The rates are finite but far beyond an INT: 3.4e38 over a tick of 0.25 s asks for 8.5e37
	// particles, so the count has to be limited before it is converted or looped over.
	const FCase Cases[] = {
		{"no pool, huge rate", 0, 1e30f, {1.f, 1.f}, {}, EMITTER_RespawnDead},
		{"no life, respawning", 8, 1e6f, {0.f, 0.f}, {}, EMITTER_RespawnDead},
		{"huge rate", 16, 3.4e38f, {1.f, 2.f}, {}, 0},
		{"start time far past the life", 8, 100.f, {0.5f, 0.5f}, {1e6f, 1e6f}, EMITTER_RespawnDead},
		{"a pool no package should ask for", 0x7fffffff, 10.f, {1.f, 1.f}, {}, 0},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		AEmitter* A = Actor();
		// The pool is built here from C.Pool alone; the rate, life and start time of the case are
		// put in afterwards and take effect in the ticks.
		USpriteEmitter* E = Emitter(A, C.Pool);
		E->ParticlesPerSecond = E->InitialParticlesPerSecond = C.Rate;
		E->LifetimeRange = C.Life;
		E->InitialTimeRange = C.StartTime;
		E->EmitterFlags = C.Flags;
		for (INT i = 0; i < 5; ++i) EXPECT_TRUE(A->Tick(0.25f, 0));
		EXPECT_LE(E->ActiveParticles, E->Particles.Num());
		// This is the bound for the last case, whose request of 0x7fffffff particles must not be
		// allocated as asked.
		EXPECT_LE(E->Particles.Num(), 65536);
		// An age past the life would mean a particle was left alive after its end. Particles with
		// no life are left out, as they have no span for an age to lie in.
		for (INT i = 0; i < E->ActiveParticles; ++i)
			if ((E->Particles(i).ParticleFlags & PARTICLE_Alive) && E->Particles(i).Lifetime > 0.f) EXPECT_LE(E->Particles(i).Time, E->Particles(i).Lifetime);
	}
}

TEST_F(ParticleEmitterTest, WarmUpRunsItsUpdatesAndNoMoreThanTheCap)
{
	struct FCase
	{
		FLOAT TicksPerSecond, RelativeTime;
		INT Updates;
	} const Cases[] = {
		// Life 1 to 3, relative time 1: two seconds at 10 a second. Nothing spawns, so
		// the emitter is then all dead and the tick's own update does not run.
		{10.f, 1.f, 20},
		{1e9f, 1e9f, UParticleEmitter::MAX_WARMUP_UPDATES},
		// No warm-up at all: only the tick's update.
		{-10.f, 1.f, 1},
	};
	for (const auto& C : Cases)
	{
		AEmitter* A = Actor();
		// No rate is set and nothing is spawned by hand, so the count depends on the warm-up
		// settings and not on particles.
		UCountingEmitter* E = Emitter<UCountingEmitter>(A, 4);
		E->LifetimeRange = FFloatRange(1.f, 3.f);
		E->WarmupTicksPerSecond = C.TicksPerSecond;
		E->WarmupRelativeTime = C.RelativeTime;
		// A single tick sets off the warm-up. In the second case the product of rate and time is
		// about 2e18 updates, and only the cap lets the test end.
		A->Tick(0.1f, 0);
		EXPECT_EQ(E->Updates, C.Updates) << C.TicksPerSecond;
	}
}

TEST_F(ParticleEmitterTest, CurvesWithSegmentsOfNoLengthJumpAndColoursStayInsideAByte)
{
	AEmitter* A = Actor();
	USpriteEmitter* E = Emitter(A, 1);
	// Both colour points lie at time 0, so the segment between them has no length and
	// interpolating across it would divide by zero. The expected colour is that of the first
	// point, not a blend with the second.
	E->bUseColorCurve = 1;
	FColorCurvePoint Red, Blue;
	Red.RelativeTime = Blue.RelativeTime = 0.f;
	Red.Color = FColor(255, 0, 0, 255);
	Blue.Color = FColor(0, 0, 255, 255);
	E->ColorCurve.AddItem(Red);
	E->ColorCurve.AddItem(Blue);
	E->SizeCurveFlags = 1;
	FSizeCurvePoint Grow;
	Grow.RelativeTime = 0.f;
	Grow.SizeScale = 3.f;
	E->SizeCurve.AddItem(Grow);
	// Three times white would wrap to 253 in a byte.
	E->ColorMultiplierRange = FVectorRange::All(3.f, 3.f);
	E->SpawnCount(1);
	// A step of no time applies the curves without ageing the particle.
	E->UpdateParticles(0.f);
	const FParticleState& P = E->Particles(0);
	// Red is 255 * 3 = 765, held to 255. The size starts at 4 and takes the scale of its one curve
	// point: 4 * 3 = 12.
	EXPECT_EQ(P.Color.R, 255);
	EXPECT_EQ(P.Color.G, 0);
	EXPECT_EQ(P.Color.B, 0);
	EXPECT_FLOAT_EQ(P.Size.X, 12.f);
	EXPECT_EQ(E->MaxSizeScale, 3.f);
}

TEST_F(ParticleEmitterTest, BounceSpawnsSkipTargetsWithoutAPoolAndClampTheirIndex)
{
	struct FCase
	{
		const char* Name;
		INT TargetPool;
		INT TargetIndex;
		INT Expected;
	} const Cases[] = {
		{"a target with a pool", 4, 1, 2},
		{"an index past the list names the last", 4, 99, 2},
		{"a target configured for more than it has", 0, 1, 0},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		AEmitter* A = Actor();
		USpriteEmitter* Source = Emitter(A, 4);
		USpriteEmitter* Target = Emitter(A, C.TargetPool);
		// What a package may say while the pool stays as it was built.
		Target->MaxParticles = 64;
		// Both limits now claim 64 while the pool keeps the size it was built with. With a pool of
		// 0, trusting the limits would write past the end of the particle array.
		Target->MaxActiveParticles = 64;
		Source->bUseCollisionPlanes = 1;
		// The plane passes through the origin facing up. A particle starts 5 above it and falls at
		// 100 a second, so the update of 0.1 s would carry it to 5 below: it crosses once and
		// bounces once.
		FPlane Floor(0, 0, 1, 0);
		Source->CollisionPlanes.AddItem(Floor);
		Source->StartVelocityRange = FVectorRange({0.f, 0.f}, {0.f, 0.f}, {-100.f, -100.f});
		Source->SpawnOffset = FVector(0, 0, 5);
		// Source is entry 0 and Target entry 1 of the actor's list. The index 99 is held to the
		// last entry, so it gives the same two spawns as the index 1.
		Source->SpawnOnBounceEmitter = C.TargetIndex;
		Source->SpawnOnBounceCount = 2;
		Source->SpawnCount(1);
		Source->UpdateParticles(0.1f);
		EXPECT_EQ(Source->Particles(0).BounceCount, 1);
		EXPECT_EQ(Target->ActiveParticles, C.Expected);
		EXPECT_LE(Target->ActiveParticles, Target->Particles.Num());
	}
}

TEST_F(ParticleEmitterTest, AKilledActorGoesOnceEveryEmitterIsDone)
{
	AEmitter* A = Actor();
	USpriteEmitter* Short = Emitter(A, 2);
	USpriteEmitter* Long = Emitter(A, 2);
	// The lives are set before SpawnCount, since a particle takes its life when it spawns.
	Short->LifetimeRange = FFloatRange(0.5f, 0.5f);
	Long->LifetimeRange = FFloatRange(1.5f, 1.5f);
	// An empty entry in the list must be stepped over by the kill and by the ticks, and must not
	// hold up the actor's removal.
	A->Emitters.AddItem(nullptr);
	for (USpriteEmitter* E : {Short, Long}) E->SpawnCount(1);
	A->Kill();
	A->Tick(0.4f, 0);
	// After 0.8 s the life of 0.5 is over and the one of 1.5 is not, so the actor has to stay.
	A->Tick(0.4f, 0);
	EXPECT_FALSE(A->IsPendingDelete()) << "the long emitter still has a live particle";
	// The long life ends within the second of these ticks, at 1.6 s. The rest leave room for the
	// actor to notice, and the fixed bound ends the test even if it never does.
	for (INT i = 0; i < 4 && !A->IsPendingDelete(); ++i) A->Tick(0.4f, 0);
	EXPECT_TRUE(A->IsPendingDelete());
}

TEST_F(ParticleEmitterTest, SpritesDrawTheirLiveParticlesInRunsThatSixteenBitIndicesReach)
{
	// Runs lists the sprites per draw. Four corners each let 65536 / 4 = 16384 sprites share one
	// range of 16-bit indices, so 20000 split into 16384 and 3616.
	struct FCase
	{
		INT Pool, Spawned, Killed;
		std::vector<INT> Runs;
	} const Cases[] = {
		{10, 3, 0, {3}},
		{10, 5, 2, {3}},
		{20000, 20000, 0, {16384, 3616}},
	};
	for (const FCase& C : Cases)
	{
		AEmitter* A = Actor();
		USpriteEmitter* E = Emitter(A, C.Pool);
		E->Material = ParticleMaterial(2);
		E->SpawnCount(C.Spawned);
		// Kills the first particles and not the last, so the live ones do not start at slot 0 and
		// the draw has to skip the dead instead of just shortening its count.
		for (INT i = 0; i < C.Killed; ++i) E->Particles(i).ParticleFlags &= ~PARTICLE_Alive;
		FRecordingRenderInterface RI;
		RI.DrawPass = 2;
		FDynamicActor Record(A);
		EXPECT_EQ(E->Render(&Record, nullptr, nullptr, nullptr, &RI), C.Spawned - C.Killed);
		const auto Streams = RI.CallsOf(FRenderCall::SetDynamicStream);
		const auto Draws = RI.CallsOf(FRenderCall::DrawIndexedPrimitive);
		ASSERT_EQ(Draws.size(), C.Runs.size());
		ASSERT_EQ(Streams.size(), C.Runs.size());
		for (size_t r = 0; r < C.Runs.size(); ++r)
		{
			EXPECT_EQ(Streams[r]->Stride, 20);
			// Four corners of 20 bytes per sprite, and below two triangles per sprite: dead
			// particles take no room in the stream or in the draw.
			EXPECT_EQ(static_cast<INT>(Streams[r]->Data.size()), C.Runs[r] * 4 * 20);
			EXPECT_EQ(Draws[r]->Args[2], 2 * C.Runs[r]);
			EXPECT_LE(Draws[r]->Args[4], 65535);
		}
	}
}

TEST_F(ParticleEmitterTest, TheIndexPatternAndPackedNormalsHoldTheirStoredForm)
{
	FSpriteIndexBuffer Indices;
	Indices.Quads = 2;
	_WORD Out[12] = {};
	// The result is in bytes: 2 quads * 6 indices * 2 bytes = 24. The second quad repeats the
	// pattern of the first with 4 added, and its two triangles share the edge between corners 1
	// and 2.
	ASSERT_EQ(Indices.CopyData(Out), 24);
	const _WORD Expected[12] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
	EXPECT_EQ(std::memcmp(Out, Expected, sizeof(Out)), 0);
	// Components from -1 to 1 are stored as bytes from 0 to 255, X in the highest of the three: 1
	// becomes 255, 0 becomes 128 and -1 becomes 0.
	EXPECT_EQ(appPackSpriteNormal(FVector(1, 0, -1)), (255u << 16) | (128u << 8) | 0u);
}

TEST_F(ParticleEmitterTest, TheScriptNativesAreFoundByNameAndDoTheirWork)
{
	AEmitter* A = Actor();
	USpriteEmitter* E = Emitter(A, 8);
	E->ParticlesPerSecond = 10.f;
	// Earlier tests may have emptied the look-ups the program installs at start-up.
	appInstallNativeSymbolLookup(&appFindEmitterNativeSymbol);
	// Looks a native up by its symbol and calls it on Self with the assembled code as its
	// arguments. A failed ASSERT leaves this lambda and not the whole test, so the checks after
	// the call still run.
	auto Run = [](const TCHAR* Symbol, UObject* Self, FScriptAssembler& Code) {
		auto* Handler = static_cast<FNativeHandler*>(appFindNativeSymbol(Symbol));
		ASSERT_NE(Handler, nullptr) << "a native left to its placeholder";
		FScriptFrame Frame(nullptr, Self, Code.Data(), Code.Size(), 0, nullptr);
		(*Handler)(Self, Frame, nullptr);
		EXPECT_FALSE(Frame.Halted);
	};
	FScriptAssembler Spawn;
	Spawn.IntConst(1000).EndParms();
	Run(TEXT("intUParticleEmitterexecSpawnParticle"), E, Spawn);
	// The count is held to the pool.
	EXPECT_EQ(E->ActiveParticles, 8);

	FScriptAssembler Kill;
	// A call without arguments still carries the mark that ends the parameter list.
	Kill.EndParms();
	Run(TEXT("intAEmitterexecKill"), A, Kill);
	// Killing the actor reaches its emitters: the rate of 10 set above drops to 0, and the actor
	// is flagged to go once they are done.
	EXPECT_TRUE(E->bInactive);
	EXPECT_EQ(E->ParticlesPerSecond, 0.f);
	EXPECT_TRUE(A->EmitterActorFlags & EMITACTOR_DestroyWhenDone);

	// Puts the emitter into a state that the reset has to undo, so the checks below cannot pass on
	// default values.
	E->EmitterFlags |= EMITTER_Disabled;
	E->SpawnCounter = 5;
	FScriptAssembler Reset;
	Reset.EndParms();
	Run(TEXT("intAEmitterexecReset"), A, Reset);
	EXPECT_FALSE(E->EmitterFlags & EMITTER_Disabled);
	EXPECT_EQ(E->SpawnCounter, 0);
}

namespace particletest
{
	// Keeps what the shared thermal material held while it drew.
	struct FThermalRecorder : FRecordingRenderInterface
	{
		UMaterial* Wrapped = nullptr;
		UMaterial* Picture = nullptr;
		FLOAT Heat = 0.f, Intensity = 0.f;
		DWORD Flags = 0;
		void RenderThermalVisionMaterial(UMaterial* M, FMaterialPassCallback* C) override
		{
			// The cast gives null for a material of another class, and the fields then keep their
			// defaults. The values are copied during the call because the references are cleared
			// again once the draw is over.
			if (UGHX_thermalvision_material* T = Cast<UGHX_thermalvision_material>(M))
			{
				Wrapped = T->WrappedMaterial;
				Picture = T->ColorSource;
				Heat = T->ThermalValue;
				Intensity = T->ThermalValue2;
				Flags = T->ThermalFlags;
			}
			// Passing the call on keeps it in the recorded list, where the test looks for its
			// material pass.
			FRecordingRenderInterface::RenderThermalVisionMaterial(M, C);
		}
	};
}

// In the thermal view every sprite draws with the particles' shared thermal material, filled with the
// owner's heat; other views draw the sprite's own material.
TEST_F(ParticleEmitterTest, TheThermalViewDrawsSpritesWithTheSharedThermalMaterial)
{
	// View mode 10 is the thermal view and pass mode 5 its blended heat pass. A cold actor gives
	// the same heat with its sign turned, and a blend of 1 adds the additive flag except where the
	// heat pass clears both.
	const struct
	{
		const char* Name;
		INT ViewMode, PassMode;
		BYTE Blend;
		bool Warm;
		bool Thermal;
		FLOAT Heat;
		DWORD Flags;
	} Cases[] = {
		{ "a warm emitter", 10, 0, 2, true, true, 3.f, THERMAL_Lit },
		{ "a cold emitter", 10, 0, 2, false, true, -3.f, THERMAL_Lit },
		{ "alpha-blended sprites", 10, 0, 1, true, true, 3.f, THERMAL_Lit | THERMAL_Additive },
		{ "the blended heat pass", 10, 5, 2, true, true, 3.f, 0 },
		{ "the lit view", 0, 0, 2, true, false, 0.f, 0 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		AEmitter* A = Actor();
		A->ThermalHeat = 3.f;
		A->HeatIntensity = 0.75f;
		if (C.Warm) A->ActorFlags4 |= AF4_ThermalWarm;
		USpriteEmitter* E = Emitter(A, 4);
		UGHX_particle_material* M = ParticleMaterial(C.Blend);
		UTexture* Picture = static_cast<UTexture*>(UObject::ConstructObject(UTexture::StaticClass(), Level->GetOuter(), NAME_None));
		M->Base = Picture;
		E->Material = M;
		E->SpawnCount(2);
		FSceneViewport View;
		View.Level = Level;
		View.ViewMode = C.ViewMode;
		// The view mode reaches the emitter through this node, so a null node, as the other draws
		// here pass, would not do.
		FLevelSceneNode Node(&View);
		FThermalRecorder RI;
		RI.DrawPass = 2;
		RI.PassMode = C.PassMode;
		FDynamicActor Record(A);
		EXPECT_EQ(E->Render(&Record, &Node, nullptr, nullptr, &RI), 2);
		const auto Passes = RI.CallsOf(FRenderCall::MaterialPass);
		ASSERT_EQ(Passes.size(), 1u);
		if (!C.Thermal)
		{
			EXPECT_EQ(Passes[0]->Args[0], RP_Particle);
			EXPECT_EQ(Passes[0]->Object, M);
			continue;
		}
		EXPECT_EQ(Passes[0]->Args[0], RP_ThermalVision);
		EXPECT_EQ(Passes[0]->Object, appParticleThermalMaterial());
		EXPECT_EQ(RI.Wrapped, M);
		EXPECT_EQ(RI.Picture, Picture);
		EXPECT_FLOAT_EQ(RI.Heat, C.Heat);
		// The mask limits the comparison to the two flags the cases name; other bits may be set
		// without failing the test.
		EXPECT_EQ(RI.Flags & (THERMAL_Lit | THERMAL_Additive), C.Flags);
		if (C.PassMode == 5) EXPECT_FLOAT_EQ(RI.Intensity, 0.75f);
		// Kept for the program's life, the shared material lets the emitter's material go.
		EXPECT_EQ(appParticleThermalMaterial()->WrappedMaterial, nullptr);
		EXPECT_EQ(appParticleThermalMaterial()->ColorSource, nullptr);
	}
}

// The material's sub-images are the tiles the quads' corners take: a quarter across and a half down of
// a 4 by 2 grid, offset by the transform's fixed offset; a material without them spans the picture.
TEST_F(ParticleEmitterTest, SpriteCornersTakeTheTilesTheMaterialReports)
{
	// Texture coordinates are whole numbers with 2048 for the full picture: a quarter across is
	// 512 and a half down is 1024. The offset of 0.5 moves the first U by half a picture to the
	// left, -1024.
	const struct
	{
		const char* Name;
		bool Transform;
		INT SpanU, SpanV;
		INT FirstU;
	} Cases[] = {
		{ "a 4 by 2 grid", true, 512, 1024, -1024 },
		{ "no transform", false, 2048, 2048, 0 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		AEmitter* A = Actor();
		USpriteEmitter* E = Emitter(A, 4);
		UGHX_particle_material* M = ParticleMaterial(2);
		if (C.Transform)
		{
			UTexTransformBasic* T =
				static_cast<UTexTransformBasic*>(UObject::ConstructObject(UTexTransformBasic::StaticClass(), Level->GetOuter(), NAME_None));
			T->USteps = 4.f;
			T->VSteps = 2.f;
			T->Transform[0][3] = 0.5f;
			M->BaseTransform = T;
		}
		E->Material = M;
		E->SpawnCount(1);
		FRecordingRenderInterface RI;
		RI.DrawPass = 2;
		FDynamicActor Record(A);
		ASSERT_EQ(E->Render(&Record, nullptr, nullptr, nullptr, &RI), 1);
		const auto Streams = RI.CallsOf(FRenderCall::SetDynamicStream);
		ASSERT_EQ(Streams.size(), 1u);
		ASSERT_EQ(Streams[0]->Data.size(), 4u * sizeof(FSpriteVertex));
		FSpriteVertex V[4];
		// The recorder keeps raw bytes, so they are copied into real vertices before their fields
		// are read.
		std::memcpy(V, Streams[0]->Data.data(), sizeof(V));
		// Corner 0 is (U0, V1), 1 (U1, V1), 2 (U0, V0).
		EXPECT_EQ(V[1].U - V[0].U, C.SpanU);
		EXPECT_EQ(V[0].V - V[2].V, C.SpanV);
		EXPECT_EQ(V[0].U, C.FirstU);
	}
}
