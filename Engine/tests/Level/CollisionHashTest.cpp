// The actor collision hash over plain cylinder records: grid cells, links,
// each query's list, and the ray walk against a brute-force check.
#include "engine/Level/CollisionHash.h"
#include "engine/Level/ActorTree.h"
#include "engine/World/TraceFlags.h"
#include "engine/World/Primitive.h"
#include "core/Base/ChunkStack.h"
#include "../World/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <set>

using namespace worldtest;

namespace
{
	// The memory behind every AActor pointer in these tests. No real AActor is built: the hash
	// asks FTestAccess for what it needs, and that casts the pointer back through Of.
	struct FHashActor
	{
		FFakeActor Fake;
		DWORD Stamp = 0;
		FRotator Rotation;
		UBOOL bPendingDelete = 0, bStatic = 0, bPawn = 0, bVolume = 0;
		INT HashedCount = 0;
	};
	// Valid only for pointers made by the fixture's Make; a real AActor would be read with the
	// wrong layout.
	FHashActor& Of(AActor* A) { return *reinterpret_cast<FHashActor*>(A); }

	class FTestAccess : public FCollisionActorAccess
	{
	public:
		// One primitive is shared by all actors, so differences between hits come from each
		// record's location and cylinder.
		UPrimitive* Primitive = nullptr;
		UBOOL CanBeHashed(AActor* A) override { return !Of(A).bPendingDelete && !Of(A).bStatic; }
		UBOOL IsPendingDelete(AActor* A) override { return Of(A).bPendingDelete; }
		// Handed out by reference so that the caller can write its mark into the record.
		DWORD& Stamp(AActor* A) override { return Of(A).Stamp; }
		void NoteHashed(AActor* A) override { ++Of(A).HashedCount; }
		UPrimitive* GetPrimitive(AActor*, UBOOL) override { return Primitive; }
		UPrimitive* GetCollisionPrimitiveFor(AActor*, AActor*, DWORD, INT& Flag) override { Flag = 0; return Primitive; }
		UPrimitive* GetCollisionStaticMesh(AActor*) override { return nullptr; }
		UPrimitive* GetSimpleCollisionPrimitive(AActor*) override { return nullptr; }
		FVector GetLocation(AActor* A) override { return Of(A).Fake.View.Location; }
		FRotator GetRotation(AActor* A) override { return Of(A).Rotation; }
		void SetPlacement(AActor* A, const FVector& L, const FRotator& R) override { Of(A).Fake.View.Location = L; Of(A).Rotation = R; }
		FVector GetCylinderExtent(AActor* A) override
		{
			const FPrimitiveOwner& V = Of(A).Fake.View;
			// CollisionHeight is a half height: the extent reaches that far above and below the
			// location.
			return FVector(V.CollisionRadius, V.CollisionRadius, V.CollisionHeight);
		}
		UBOOL IsAIPawn(AActor*) override { return 0; }
		UBOOL IsPawn(AActor* A) override { return Of(A).bPawn; }
		UBOOL IsVolume(AActor* A) override { return Of(A).bVolume; }
		UBOOL IsStaticMeshEncroacher(AActor*) override { return 0; }
		void MarkTraceMetAIChannel(AActor*) override {}
	};

	class CollisionHashTest : public ::testing::Test
	{
	protected:
		// The tree and the hash share one access object, and the hash is given the tree so that
		// its queries can find static actors too.
		void SetUp() override
		{
			Access.Primitive = NewObject<UPrimitive>();
			Tree.Access = &Access;
			Hash.StaticActorTree = &Tree;
			GMem.Init(65536);
		}
		void TearDown() override { DeleteObject(Access.Primitive); }

		AActor* Make(const FVector& Location, FLOAT Radius, FLOAT Height)
		{
			FHashActor& A = Actors.emplace_back();
			A.Fake.View.Location = Location;
			A.Fake.View.CollisionRadius = Radius;
			A.Fake.View.CollisionHeight = Height;
			return reinterpret_cast<AActor*>(&A);
		}
		AActor* Add(const FVector& Location, FLOAT Radius, FLOAT Height)
		{
			AActor* A = Make(Location, Radius, Height);
			Hash.AddActor(A);
			return A;
		}
		// Keeps order and duplicates, so an actor reported twice stays visible. Read the list
		// before the memory mark is popped, since the records are allocated from GMem.
		static std::vector<const void*> ActorsOf(FCheckResult* List)
		{
			std::vector<const void*> Out;
			for (; List; List = List->Next) Out.push_back(List->Actor);
			return Out;
		}

		FHooksScope Hooks;
		FTestAccess Access;
		FActorTree Tree;
		FCollisionHash Hash{&Access};
		// A deque does not move its elements when it grows at the end, so the pointers given out
		// by Make stay valid; a vector could leave them dangling.
		std::deque<FHashActor> Actors;
	};
}

TEST(CollisionHashGrid, CellIndicesRoundAndClamp)
{
	struct FCase { FLOAT Coordinate; INT Cell; };
	// Cells are 256 units wide, and coordinate 0 lies in the middle of cell 1024. 127 / 256 is
	// just under a half and stays there, 129 / 256 is just over and goes to 1025. Results outside
	// 0..16383 are clamped, even for 1e30.
	const FCase Cases[] = {
		{0.f, 1024}, {127.f, 1024}, {129.f, 1025}, {-129.f, 1023}, {256.f, 1025},
		{-262144.f - 129.f, 0}, {-1e30f, 0}, {16382.5f * 256.f - 262144.f + 1.f, 16383}, {1e30f, 16383},
	};
	for (const FCase& C : Cases) EXPECT_EQ(C.Cell, FCollisionHash::CellIndex(C.Coordinate)) << C.Coordinate;
	// Keys wrap in 32 bits and may coincide for different cells.
	EXPECT_EQ(FCollisionHash::CellKey(0, 1, 0), FCollisionHash::CellKey(1024, 0, 0));
	// The shifted Z index exceeds 32 bits, so the sum is formed unsigned, where wrapping is
	// defined, and cast to INT at the end.
	EXPECT_EQ(static_cast<INT>(16383u + (16383u << 10) + (16383u << 20)), FCollisionHash::CellKey(16383, 16383, 16383));
}

TEST_F(CollisionHashTest, LargeActorIsLinkedPerCellAndReportedOnce)
{
	AActor* Big = Add(FVector(0, 0, 0), 600.f, 40.f);
	// Box -601..601 on X and Y: cells 1022..1026, and one cell on Z.
	EXPECT_EQ(5 * 5 * 1, Hash.CountLinks(Big));
	FChunkMark Mark(GMem);
	// The query box covers all 25 cells, so the walk meets the same actor through many links and
	// must still list it once.
	FCheckResult* Hits = Hash.ActorPointCheck(GMem, FVector(0, 0, 0), FVector(700, 700, 10), TF_Pawns, nullptr);
	EXPECT_EQ(std::vector<const void*>{Big}, ActorsOf(Hits));
	Hash.RemoveActor(Big);
	EXPECT_EQ(0, Hash.CountLinks(Big));
	Mark.Pop();
}

TEST_F(CollisionHashTest, RemovalOfPendingDeleteActorsAndStaticActors)
{
	AActor* A = Add(FVector(10, 0, 0), 20.f, 20.f);
	// The flag is set after the actor was hashed, and RemoveActor then leaves the link in place.
	// Removal therefore has to come before an actor is marked for deletion.
	Of(A).bPendingDelete = 1;
	Hash.RemoveActor(A);
	EXPECT_EQ(1, Hash.CountLinks(A));

	// A static actor stays out of the hash but is found through the tree.
	AActor* S = Make(FVector(500, 0, 0), 20.f, 20.f);
	Of(S).bStatic = 1;
	Hash.AddActor(S);
	EXPECT_EQ(0, Hash.CountLinks(S));
	Tree.AddActor(S);
	FChunkMark Mark(GMem);
	// The actor has no link in the hash, so this hit can only come from the tree.
	EXPECT_EQ(std::vector<const void*>{S}, ActorsOf(Hash.ActorPointCheck(GMem, FVector(500, 0, 0), FVector(1, 1, 1), TF_Pawns, nullptr)));
	Mark.Pop();
}

TEST_F(CollisionHashTest, OverlapTouchingFaceAndRadiusBoundary)
{
	// Collision box of the primitive: radius + 1, height + 1 around the location.
	AActor* A = Add(FVector(0, 0, 0), 9.f, 9.f);
	FChunkMark Mark(GMem);
	// The query box starts at 20 - 10 = 10 and the actor's box ends at 9 + 1 = 10: touching faces
	// count as overlap, a gap of 0.01 does not.
	FActorLink* Touching = Hash.ActorOverlapCheck(GMem, FVector(20, 0, 0), FVector(10, 10, 10));
	ASSERT_TRUE(Touching != nullptr);
	EXPECT_EQ(static_cast<const void*>(A), static_cast<const void*>(Touching->Actor));
	EXPECT_TRUE(nullptr == Hash.ActorOverlapCheck(GMem, FVector(20.01f, 0, 0), FVector(10, 10, 10)));

	// Distance is taken to the actor's location and must be less than the radius. At exactly 30
	// there is no hit, although the cylinder reaches 9 units nearer.
	EXPECT_TRUE(nullptr == Hash.ActorRadiusCheck(GMem, FVector(30, 0, 0), 30.f, 0));
	EXPECT_EQ(std::vector<const void*>{A}, ActorsOf(Hash.ActorRadiusCheck(GMem, FVector(30, 0, 0), 30.01f, 0)));
	Mark.Pop();
}

TEST_F(CollisionHashTest, EncroachmentLeavesPlacementAndKeepsDiscoveryOrder)
{
	AActor* Mover = Add(FVector(0, 0, 0), 50.f, 50.f);
	AActor* B = Add(FVector(300, 0, 0), 20.f, 20.f);
	AActor* C = Add(FVector(330, 0, 0), 20.f, 20.f);
	Of(Mover).Rotation = FRotator(1, 2, 3);
	FChunkMark Mark(GMem);
	// The mover is asked about a place it is not at: there it spans 259..361 on X and meets both
	// others. It is hashed itself but must not be listed, and its own location and rotation must
	// read as before.
	FCheckResult* Hits = Hash.ActorEncroachmentCheck(GMem, Mover, FVector(310, 0, 0), FRotator(0, 16384, 0), 7);
	std::vector<const void*> Got = ActorsOf(Hits);
	std::sort(Got.begin(), Got.end());
	std::vector<const void*> Want{B, C};
	std::sort(Want.begin(), Want.end());
	EXPECT_EQ(Want, Got);
	for (FCheckResult* H = Hits; H; H = H->Next) EXPECT_TRUE(H->Primitive == nullptr);
	EXPECT_EQ(0.f, Of(Mover).Fake.View.Location.X);
	EXPECT_EQ(FRotator(1, 2, 3), Of(Mover).Rotation);
	Mark.Pop();
}

TEST_F(CollisionHashTest, StopAtFirstHitGivesOneRecord)
{
	for (INT i = 0; i < 5; ++i) Add(FVector(100.f + 300.f * i, 0, 0), 20.f, 20.f);
	FChunkMark Mark(GMem);
	// The end comes before the start in the arguments. The segment runs from 0 to 1600 and passes
	// through the actors at 100, 400, 700, 1000 and 1300.
	EXPECT_EQ(5u, ActorsOf(Hash.ActorLineCheck(GMem, FVector(1600, 0, 0), FVector(0, 0, 0), FVector(0, 0, 0), TF_Pawns, nullptr, false)).size());
	EXPECT_EQ(1u, ActorsOf(Hash.ActorLineCheck(GMem, FVector(1600, 0, 0), FVector(0, 0, 0), FVector(0, 0, 0), TF_Pawns | TF_StopAtFirstHit, nullptr, false)).size());
	EXPECT_EQ(1u, ActorsOf(Hash.ActorLineCheck(GMem, FVector(1600, 0, 0), FVector(0, 0, 0), FVector(5, 5, 5), TF_Pawns | TF_StopAtFirstHit, nullptr, false)).size());
	Mark.Pop();
}

TEST_F(CollisionHashTest, RayWalkMatchesBruteForceOverRandomActors)
{
	// The seed is fixed so that a failing ray can be repeated. The distributions may give other
	// numbers with another standard library, which does no harm because the expected hits are
	// computed, not written down.
	std::mt19937 Rng(20261215);
	std::uniform_real_distribution<FLOAT> Pos(-3000.f, 3000.f), Size(5.f, 300.f);
	std::vector<AActor*> All;
	for (INT i = 0; i < 400; ++i) All.push_back(Add(FVector(Pos(Rng), Pos(Rng), Pos(Rng) * 0.2f), Size(Rng), Size(Rng)));
	for (INT Ray = 0; Ray < 300; ++Ray)
	{
		FVector Start(Pos(Rng), Pos(Rng), Pos(Rng) * 0.2f), End(Pos(Rng), Pos(Rng), Pos(Rng) * 0.2f);
		// With no change in Y or Z the walk has to cope with a zero step on two axes, which random
		// end points would hardly ever give.
		if (Ray % 10 == 0) End = FVector(Start.X + 2000.f, Start.Y, Start.Z); // along an axis
		std::set<const void*> Expected;
		for (AActor* A : All)
		{
			FCheckResult R;
			R.Time = 1.f;
			// LineCheck returns zero for a hit, hence the negation.
			if (!Access.Primitive->LineCheck(R, A, End, Start, FVector(0, 0, 0), TF_Pawns)) Expected.insert(A);
		}
		FChunkMark Mark(GMem);
		std::vector<const void*> Got = ActorsOf(Hash.ActorLineCheck(GMem, End, Start, FVector(0, 0, 0), TF_Pawns, nullptr, false));
		const std::set<const void*> GotSet(Got.begin(), Got.end());
		// The set hides repeats, so the sizes are compared first.
		EXPECT_EQ(Got.size(), GotSet.size()) << "an actor was reported twice on ray " << Ray;
		EXPECT_EQ(Expected, GotSet) << "ray " << Ray;
		Mark.Pop();
	}
}
