// Penetration by surface kind: which hits of the level geometry a penetrating
// actor may move through (the node's box, sphere or hull against the actor's
// widened cylinder), and the sound a shot through a sounding surface plays.
#include "ActorTestFixtures.h"
#include "engine/Audio/AudioSubsystem.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Session/UnEngine.h"
#include "engine/World/Model.h"
#include "engine/World/Primitive.h"
#include "core/Math/MathFunctions.h"
#include "../World/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

// Asks which hits a shot may pass through, and what a passing shot costs and plays. The fixture
// gives a test its own level, model and shooter; AddNode supplies a marked node and HitOn turns
// its index into the hit record that the level judges. For sounds, the global engine is swapped
// for one whose audio device writes the calls to a list. The slab takes the place of real geometry
// in the exit search and remembers the trace flags it received. Because the engine is global and
// the objects are deleted by hand, the order of restoring and deleting matters.
class UPenetrationTestAudio : public UAudioSubsystem
{
	DECLARE_CLASS(UPenetrationTestAudio, UAudioSubsystem, 0, EngineTest)
	struct FPlayed { AActor* Actor; USound* Sound; BYTE Kind; };
	std::vector<FPlayed> Played;
	UBOOL PlaySound(AActor* Actor, USound* Sound, BYTE Kind, FLOAT, INT, FLOAT, INT) override
	{
		Played.push_back({Actor, Sound, Kind});
		return 1;
	}
};
IMPLEMENT_CLASS(UPenetrationTestAudio)

class UPenetrationTestEngine : public UEngine
{
	DECLARE_BASE_CLASS(UPenetrationTestEngine, UEngine, 0, EngineTest)
	explicit UPenetrationTestEngine(EInternal X) : UEngine(X) {}
	~UPenetrationTestEngine() override { DestroyOnce(); }
};
IMPLEMENT_CLASS(UPenetrationTestEngine)

// A slab 10 thick whose far face, at X 50, any line check from behind finds.
class UPenetrationTestSlab : public UPrimitive
{
	DECLARE_CLASS(UPenetrationTestSlab, UPrimitive, 0, EngineTest)
	DWORD Flags = 0;
	UBOOL LineCheck(FCheckResult& Result, AActor*, const FVector& End, const FVector& Start, const FVector&, DWORD TraceFlags) override
	{
		// Stored before the early return, so a line that misses leaves its flags too.
		Flags = TraceFlags;
		// 1 means a miss and 0 a hit. The line has to start beyond X 50 and end short of it, so a
		// line in the direction of the shot finds nothing and only the search back from the far
		// side does.
		if (Start.X <= 50.f || End.X >= 50.f) return 1;
		// The fraction of the line covered before the face: from X 90 to X 40 it is 40 / 50 = 0.8.
		Result.Time = (Start.X - 50.f) / (Start.X - End.X);
		Result.Location = FVector(50.f, Start.Y, Start.Z);
		Result.Normal = FVector(1.f, 0.f, 0.f);
		return 0;
	}
};
IMPLEMENT_CLASS(UPenetrationTestSlab)

namespace
{
	// Either marker is enough to make a surface passable. This one is read from PolyFlags, the
	// next from SurfaceMask.
	constexpr DWORD MarkedPolyFlag = 0x80;
	constexpr DWORD MarkedSurfaceFlag = 0x8;

	class ShotPenetrationTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			enginetest::StartObjectSystem();
			Level = worldtest::NewObject<ULevel>();
			Info = worldtest::NewObject<ALevelInfo>();
			Level->Actors.AddItem(Info);
			Level->Model = worldtest::NewObject<UModel>();
			Shot = worldtest::NewObject<ATestEventActor>();
			Shot->Level = Level;
			Shot->LevelInfo = Info;
			Shot->CollisionRadius = 10.f;
			Shot->CollisionHeight = 20.f;
			Shot->ActorFlags2 |= AF2_CanPenetrate;
		}
		void TearDown() override
		{
			// Needed here as well as in the sound test, because a failed ASSERT there returns
			// before its own restore and would leave the global on the test engine.
			GTheEngine = SavedEngine;
			delete Shot;
			// The sound test has already deleted the model and set the pointer to null, and
			// deleting null does nothing.
			delete Level->Model;
			Level->Model = nullptr;
			// Emptied before Info is deleted, so the level does not go into its own destruction
			// holding a pointer to a dead actor.
			Level->Actors.Empty();
			delete Info;
			delete Level;
		}
		// One node on one surface with the given markers; its bounds as the case says.
		INT AddNode(DWORD PolyFlags, DWORD SurfaceMask)
		{
			UModel& M = *Level->Model;
			FBspSurface S;
			S.PolyFlags = PolyFlags;
			S.SurfaceMask = SurfaceMask;
			M.Surfaces.AddItem(S);
			FBspNode N;
			// The surface was added just above, so the last index names it. A call adds one
			// surface and one node, so nodes do not share markers.
			N.Surface = M.Surfaces.Num() - 1;
			M.Nodes.AddItem(N);
			return M.Nodes.Num() - 1;
		}
		// The level info as the actor is what marks a hit on the level geometry, and Item names
		// the node. Passing By makes it a hit on some other actor.
		FCheckResult HitOn(INT Node, AActor* By = nullptr)
		{
			FCheckResult H;
			H.Actor = By ? By : Info;
			H.Item = Node;
			H.Time = 0.5f;
			return H;
		}
		ULevel* Level = nullptr;
		ALevelInfo* Info = nullptr;
		ATestEventActor* Shot = nullptr;
		// Set when the fixture is constructed, before SetUp and the test body, so it holds the
		// engine from before any swap.
		UEngine* SavedEngine = GTheEngine;
	};
}

TEST_F(ShotPenetrationTest, OnlyAPenetratingActorOverlappingAMarkedNodeMayPass)
{
	UModel& M = *Level->Model;
	// A node whose box spans X 0..10 near the origin.
	const INT Boxed = AddNode(MarkedPolyFlag, 0);
	M.Bounds.AddItem(FBox(FVector(0.f, -50.f, -50.f), FVector(10.f, 50.f, 50.f)));
	M.Nodes(Boxed).AuxIndex1 = 0;
	const INT Unmarked = AddNode(0, 0);
	// Uses the same box as the marked node, so the missing marker is the one reason for a
	// different answer.
	M.Nodes(Unmarked).AuxIndex1 = 0;
	const INT SecondMarker = AddNode(0, MarkedSurfaceFlag);
	M.Nodes(SecondMarker).AuxIndex1 = 0;
	// A bad box index from stored data is no overlap.
	const INT BadBox = AddNode(MarkedPolyFlag, 0);
	// Bounds holds a single box, so 7 lies outside the array and must be refused without being
	// read.
	M.Nodes(BadBox).AuxIndex1 = 7;
	// No box and no hull, but children: never passable.
	const INT Inner = AddNode(MarkedPolyFlag, 0);
	M.Nodes(Inner).Front = Boxed;
	// A leaf with a square polygon of half-size 20 round (0, 0, 0) in the YZ plane: sphere radius 20 * sqrt 2.
	const INT Leaf = AddNode(MarkedPolyFlag, 0);
	for (const FVector& P : {FVector(0, -20, -20), FVector(0, 20, -20), FVector(0, 20, 20), FVector(0, -20, 20)})
	{
		M.Points.AddItem(P);
		FBspVertex V;
		V.Point = M.Points.Num() - 1;
		M.Vertices.AddItem(V);
	}
	M.Nodes(Leaf).FirstVertex = 0;
	M.Nodes(Leaf).VertexCount = 4;
	// About 28.28 for the polygon's corners plus the shot's radius of 10, so 38.28. The two leaf
	// cases stand half a unit to either side. The extra 5 that widens the box test has no part in
	// this sum.
	const FLOAT SphereReach = 20.f * 1.41421356f + 10.f;

	struct FCase { const char* What; INT Node; FVector At; bool bCan; bool bPass; };
	const FCase Cases[] = {
		// The cylinder's box of radius 10, widened by 5, reaches 15 past the actor's centre.
		{"its box reaches the actor's", Boxed, FVector(-14.5f, 0.f, 0.f), true, true},
		{"its box lies beyond the widened box", Boxed, FVector(-15.5f, 0.f, 0.f), true, false},
		{"the surface is not marked", Unmarked, FVector(0.f, 0.f, 0.f), true, false},
		{"the second marker", SecondMarker, FVector(0.f, 0.f, 0.f), true, true},
		{"an actor not allowed to penetrate", Boxed, FVector(0.f, 0.f, 0.f), false, false},
		{"a box index outside the model", BadBox, FVector(0.f, 0.f, 0.f), true, false},
		{"a node with children and no bounds", Inner, FVector(0.f, 0.f, 0.f), true, false},
		{"inside the leaf's sphere", Leaf, FVector(SphereReach - 0.5f, 0.f, 0.f), true, true},
		{"outside the leaf's sphere", Leaf, FVector(SphereReach + 0.5f, 0.f, 0.f), true, false},
	};
	for (const FCase& C : Cases)
	{
		// The shooter is shared by the cases, so the bit is written both ways; one case clears it
		// and the next needs it back.
		AActor::SetBit(Shot->ActorFlags2, AF2_CanPenetrate, C.bCan);
		EXPECT_EQ(Level->IsPenetrableHit(Shot, C.At, HitOn(C.Node)) != 0, C.bPass) << C.What;
	}
	// Only hits of the level geometry itself, naming a node, count.
	AActor::SetBit(Shot->ActorFlags2, AF2_CanPenetrate, 1);
	// At this position the box does overlap and the actor may penetrate, so the three refusals
	// come from the hit record alone: another actor, no node, and an index beyond the six nodes.
	EXPECT_FALSE(Level->IsPenetrableHit(Shot, FVector(0.f, 0.f, 0.f), HitOn(Boxed, Shot)));
	EXPECT_FALSE(Level->IsPenetrableHit(Shot, FVector(0.f, 0.f, 0.f), HitOn(INDEX_NONE)));
	EXPECT_FALSE(Level->IsPenetrableHit(Shot, FVector(0.f, 0.f, 0.f), HitOn(999)));
}

TEST_F(ShotPenetrationTest, AShotThroughASoundingSurfacePlaysTheLevelsPenetrationSound)
{
	UPenetrationTestEngine* Engine = worldtest::NewObject<UPenetrationTestEngine>();
	UPenetrationTestAudio* Audio = worldtest::NewObject<UPenetrationTestAudio>();
	Engine->Audio = Audio;
	GTheEngine = Engine;
	USound* Crack = static_cast<USound*>(UObject::ConstructObject(USound::StaticClass(), GTransientPackage));
	Info->PenetrationSound = Crack;
	UPenetrationTestSlab* Slab = worldtest::NewObject<UPenetrationTestSlab>();
	// No model: the exit is not checked against solid geometry.
	delete Level->Model;
	Level->Model = nullptr;

	struct FCase { const char* What; INT ShooterType, SurfaceType, Power; bool bPasses, bSound; INT PowerLeft; };
	// A pass costs 10 in these cases: 11 leaves 1 and 50 leaves 40. Exactly 10 is not enough, and
	// a refused shot keeps its power. Type 20 brings the sound whether the surface or the shooter
	// has it, provided the shot passes.
	const FCase Cases[] = {
		{"power exactly the kind's need", 0, 0, 10, false, false, 10},
		{"one above it", 0, 0, 11, true, false, 1},
		{"a sounding surface", 0, 20, 50, true, true, 40},
		{"a sounding shooter", 20, 3, 50, true, true, 40},
		{"a sounding surface the shot cannot pass", 0, 20, 5, false, false, 5},
	};
	for (const FCase& C : Cases)
	{
		Audio->Played.clear();
		Shot->SurfaceType = static_cast<BYTE>(C.ShooterType);
		FPenetrationSurface Surface;
		Surface.Kind = 1;
		Surface.SurfaceType = C.SurfaceType;
		INT Power = C.Power;
		FVector Exit, NewDir, Normal;
		UMaterial* Material = nullptr;
		const UBOOL bPassed =
			Shot->ComputePenetration(0, &Surface, FVector(40.f, 0.f, 0.f), FVector(1.f, 0.f, 0.f), Power, Exit, NewDir, Normal, Material, Slab);
		EXPECT_EQ(bPassed != 0, C.bPasses) << C.What;
		EXPECT_EQ(Power, C.PowerLeft) << C.What;
		// The checks below read the first entry, so a wrong count has to stop the test here.
		ASSERT_EQ(Audio->Played.size(), C.bSound ? 1u : 0u) << C.What;
		if (C.bSound)
		{
			EXPECT_EQ(Audio->Played[0].Actor, Shot) << C.What;
			EXPECT_EQ(Audio->Played[0].Sound, Crack) << C.What;
			EXPECT_EQ(Audio->Played[0].Kind, 8) << C.What;
		}
		// The slab's far face is at 50 and the exit lies one unit past it along the shot.
		if (bPassed) EXPECT_NEAR(Exit.X, 51.f, 1e-4f) << C.What;
	}
	// The global goes back before the engine is deleted, and Audio is cleared before its object is
	// deleted, so neither pointer is left on a dead object while the rest is torn down.
	GTheEngine = SavedEngine;
	Engine->Audio = nullptr;
	delete Audio;
	delete Engine;
	delete Slab;
	delete Crack;
}

TEST_F(ShotPenetrationTest, AnAIStyleActorsExitSearchAlsoMeetsTheAIChannel)
{
	UPenetrationTestSlab* Slab = worldtest::NewObject<UPenetrationTestSlab>();
	struct FCase { const char* What; DWORD Flags2; DWORD Expected; };
	const FCase Cases[] = {
		{"an AI-style actor", AF2_TracesChannel2, 0x20180},
		{"a pawn without the AI style", AF2_IsPawn, 0x80},
		{"a player's pawn", AF2_IsPawn | AF2_IsPlayerPawn, 0x80},
	};
	for (const FCase& C : Cases)
	{
		// The whole word is replaced, which also drops the penetrate bit from SetUp; the exit
		// search is still expected to succeed.
		Shot->ActorFlags2 = C.Flags2;
		UMaterial* Material = nullptr;
		FVector Exit, Normal;
		ASSERT_TRUE(Shot->FindPenetrationExit(FVector(40.f, 0.f, 0.f), FVector(1.f, 0.f, 0.f), Material, Exit, Normal, Slab)) << C.What;
		// The AI-style value contains the 0x80 that both pawns get and adds further bits to it.
		EXPECT_EQ(Slab->Flags, C.Expected) << C.What;
	}
	delete Slab;
}
