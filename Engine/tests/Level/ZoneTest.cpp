// Zones and volumes on the real level: two rooms of a box model joined by a
// doorway, each its own zone with its own zone actor, and water volumes whose
// brushes are box models too. Actors walk through the level's own moves.
#include "PhysicsBoxModel.h"
#include "LevelRoomFixture.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/Controller.h"
#include "engine/Level/ZoneInfo.h"
#include "engine/Level/Brush.h"
#include "engine/Level/ActiveZones.h"
#include "core/Object/UnObjectTable.h"
#include "core/Object/CoreClasses.h"

#include <string>
#include <vector>

namespace
{
	struct FZoneEvent
	{
		std::string Name;
		AActor* Receiver;
		AActor* Other;
		bool operator==(const FZoneEvent& B) const { return Name == B.Name && Receiver == B.Receiver && Other == B.Other; }
	};
	std::vector<FZoneEvent>& ZoneEvents()
	{
		static std::vector<FZoneEvent> Events;
		return Events;
	}
	// Every event of these tests carries an actor first (or nothing).
	void Record(AActor* Receiver, FName Event, void* Parms)
	{
		ZoneEvents().push_back({enginetest::Narrow(*Event), Receiver, Parms ? *static_cast<AActor**>(Parms) : nullptr});
	}
}

// Each test class records the events it is sent.
#define ZONE_TEST_RECORDER(TClass, TSuper) \
	class TClass : public TSuper \
	{ \
		DECLARE_CLASS(TClass, TSuper, 0, EngineTest) \
		void DeliverEvent(FName Event, void* Parms) override { Record(this, Event, Parms); } \
	}; \
	IMPLEMENT_CLASS(TClass)
ZONE_TEST_RECORDER(AZoneTestZone, AZoneInfo)
ZONE_TEST_RECORDER(AZoneTestVolume, APhysicsVolume)
ZONE_TEST_RECORDER(AZoneTestDefaultVolume, ADefaultPhysicsVolume)
ZONE_TEST_RECORDER(AZoneTestActor, AActor)
ZONE_TEST_RECORDER(AZoneTestPawn, APawn)
ZONE_TEST_RECORDER(AZoneTestController, AController)
#undef ZONE_TEST_RECORDER

namespace
{
	constexpr DWORD TouchVolumes = 0x80000000u;
	constexpr FLOAT StandZ = 42.f;

	// The box model of Room and Solids under a root portal at X = SplitX (a
	// node without a polygon, so it never blocks): behind it the model's copy
	// whose open leaves are zone 1, in front the copy whose open leaves are zone 2.
	void BuildTwoZoneModel(UModel& Out, const FBox& Room, const std::vector<FBox>& Solids, FLOAT SplitX)
	{
		UModel* Box = worldtest::NewObject<UModel>();
		physicstest::BuildBoxModel(*Box, Room, Solids);
		const INT N = Box->Nodes.Num();
		const INT L = Box->Leaves.Num();
		const INT H = Box->HullIndices.Num();
		Out.Points = Box->Points;
		Out.Vectors = Box->Vectors;
		Out.Vertices = Box->Vertices;
		Out.Surfaces = Box->Surfaces;
		Out.Surfaces.AddZeroed(1);
		FBspNode& Portal = Out.Nodes(Out.Nodes.Add(1));
		Portal.Plane = FPlane(FVector(1, 0, 0), SplitX);
		Portal.Surface = Out.Surfaces.Num() - 1;
		Portal.Back = 1;
		Portal.Front = 1 + N;
		for (INT Copy = 0; Copy < 2; ++Copy)
		{
			const BYTE OpenZone = static_cast<BYTE>(Copy + 1);
			const INT NodeBase = 1 + Copy * N;
			for (INT i = 0; i < N; ++i)
			{
				FBspNode Node = Box->Nodes(i);
				auto Move = [NodeBase](INT& Index) { if (Index != INDEX_NONE) Index += NodeBase; };
				Move(Node.Back);
				Move(Node.Front);
				Move(Node.Coplanar);
				if (Node.FrontLeaf != INDEX_NONE) Node.FrontLeaf += Copy * L;
				if (Node.BackLeaf != INDEX_NONE) Node.BackLeaf += Copy * L;
				if (Node.FrontZone == 1) Node.FrontZone = OpenZone;
				if (Node.BackZone == 1) Node.BackZone = OpenZone;
				if (Node.AuxIndex0 != INDEX_NONE) Node.AuxIndex0 += Copy * H;
				Out.Nodes.AddItem(Node);
			}
			for (INT i = 0; i < L; ++i)
			{
				FBspLeaf Leaf = Box->Leaves(i);
				if (Leaf.Zone == 1) Leaf.Zone = OpenZone;
				Out.Leaves.AddItem(Leaf);
			}
			// Hull records: node references up to the terminator, then six box words.
			const INT First = Out.HullIndices.Num();
			for (INT i = 0; i < H; ++i) Out.HullIndices.AddItem(Box->HullIndices(i));
			for (INT i = First; i < Out.HullIndices.Num(); i += 7)
				for (; Out.HullIndices(i) != INDEX_NONE; ++i)
				{
					const INT Flip = Out.HullIndices(i) & 0x40000000;
					Out.HullIndices(i) = ((Out.HullIndices(i) & ~0x40000000) + NodeBase) | Flip;
				}
		}
		Out.ZoneCount = 3;
		Out.Zones.Add(3);
		Out.RootIsOutside = 0;
		Out.BoundingBox = Room;
		delete Box;
	}

	class ZoneTest : public roomtest::LevelRoomTest
	{
	protected:
		void SetUp() override
		{
			LevelRoomTest::SetUp();
			ZoneEvents().clear();
			Info->SetBegunPlay(1);
			DefaultVolume = Construct<AZoneTestDefaultVolume>();
			DefaultVolume->VolumePriority = -1000000;
			Info->PhysicsVolume = DefaultVolume;
			ZoneA = Construct<AZoneTestZone>();
			ZoneB = Construct<AZoneTestZone>();
			// Room A runs from X -500 to 0, room B from 0 to 500; the wall between
			// them has a doorway 100 units wide around Y 0.
			worldtest::DeleteObject(Level->Model);
			Level->Model = worldtest::NewObject<UModel>();
			BuildTwoZoneModel(*Level->Model, FBox(FVector(-500, -200, 0), FVector(500, 200, 300)),
				{FBox(FVector(-10, -200, 0), FVector(10, -50, 300)), FBox(FVector(-10, 50, 0), FVector(10, 200, 300))}, 0.f);
			Level->Model->Zones(1).ZoneActor = ZoneA;
			Level->Model->Zones(2).ZoneActor = ZoneB;
			GActiveZonesDirty = 0;
		}
		void TearDown() override
		{
			// The zone actors and the default volume leave the level's zone lists
			// when they go, so they go while the level and its model still exist.
			delete DefaultVolume;
			delete ZoneA;
			delete ZoneB;
			LevelRoomTest::TearDown();
			for (UModel* M : Brushes) worldtest::DeleteObject(M);
			ZoneEvents().clear();
		}
		template <class T> T* Construct()
		{
			T* A = ConstructObject<T>(T::StaticClass(), GTransientPackage);
			A->Level = Level;
			A->LevelInfo = Info;
			A->AttachBoneIndex = INDEX_NONE;
			return A;
		}
		template <class T> T* Place(const FVector& Location)
		{
			T* A = Construct<T>();
			A->Location = Location;
			A->CollisionRadius = 20.f;
			A->CollisionHeight = 40.f;
			A->OwnPrimitive = Cylinder;
			A->ActorFlags3 |= AF3_CollideWorld;
			Level->Actors.AddItem(A);
			return A;
		}
		AZoneTestPawn* PlacePawn(const FVector& Location)
		{
			AZoneTestPawn* P = Place<AZoneTestPawn>(Location);
			P->ActorFlags2 |= AF2_IsPawn;
			P->ActorFlags1 |= TouchVolumes;
			P->ActorFlags3 |= AF3_CollideActors;
			Level->CollisionHash->AddActor(P);
			return P;
		}
		// A physics volume whose brush is the solid box Where, in the hash.
		AZoneTestVolume* PlaceVolume(const FBox& Where, INT Priority)
		{
			AZoneTestVolume* V = Construct<AZoneTestVolume>();
			UModel* Brush = worldtest::NewObject<UModel>();
			Brushes.push_back(Brush);
			physicstest::BuildBoxModel(*Brush, FBox(FVector(-4000, -4000, -4000), FVector(4000, 4000, 4000)), {Where});
			V->Brush = Brush;
			V->VolumePriority = Priority;
			V->ActorFlags3 |= AF3_CollideActors;
			// Player movement sweeps meet the brush without being blocked by it.
			V->ChannelResponse[0] = 1;
			Level->Actors.AddItem(V);
			Level->CollisionHash->AddActor(V);
			return V;
		}
		// Walks A along X in steps of Step units (the level's swept move), stopping at To.
		void WalkTo(AActor* A, FLOAT ToX, FLOAT Step = 20.f)
		{
			for (INT Guard = 0; Guard < 200 && A->Location.X < ToX - 0.01f; ++Guard)
			{
				FCheckResult Hit;
				const FLOAT D = std::min(Step, ToX - A->Location.X);
				Level->MoveActor(A, FVector(D, 0, 0), A->Rotation, Hit);
				if (Hit.Time < 1.f) break;
			}
		}
		// A pawn went from zone From into zone To, told in the order the events go out.
		void ExpectPawnZoneChange(AActor* Pawn, AActor* From, AActor* To)
		{
			EXPECT_EQ(To, Pawn->Region.Zone);
			const std::vector<FZoneEvent> Expected = {{"ActorLeaving", From, Pawn}, {"ZoneChange", Pawn, To}, {"ActorEntered", To, Pawn}};
			EXPECT_EQ(Expected, EventsNamed({"ActorLeaving", "ZoneChange", "ActorEntered"}));
			EXPECT_TRUE(GActiveZonesDirty);
		}
		std::vector<FZoneEvent> EventsNamed(std::initializer_list<const char*> Names)
		{
			std::vector<FZoneEvent> Out;
			for (const FZoneEvent& E : ZoneEvents())
				for (const char* N : Names)
					if (E.Name == N) Out.push_back(E);
			return Out;
		}

		AZoneTestDefaultVolume* DefaultVolume = nullptr;
		AZoneTestZone* ZoneA = nullptr;
		AZoneTestZone* ZoneB = nullptr;
		std::vector<UModel*> Brushes;
	};
}

// The main road: a pawn walks from room A through the doorway into room B.
TEST_F(ZoneTest, PawnWalkingThroughTheDoorwayChangesZoneWithItsEventsInOrder)
{
	AZoneTestPawn* Pawn = PlacePawn(FVector(-200, 0, StandZ));
	Pawn->SetZone(0, 1);
	ASSERT_EQ(ZoneA, Pawn->Region.Zone);
	EXPECT_EQ(1, Pawn->Region.ZoneNumber);
	EXPECT_EQ(DefaultVolume, Pawn->PhysicsVolume);
	ZoneEvents().clear();
	GActiveZonesDirty = 0;

	WalkTo(Pawn, -40.f);
	EXPECT_EQ(ZoneA, Pawn->Region.Zone);
	EXPECT_TRUE(EventsNamed({"ActorLeaving", "ZoneChange", "ActorEntered"}).empty());
	EXPECT_FALSE(GActiveZonesDirty);

	WalkTo(Pawn, 200.f);
	EXPECT_FLOAT_EQ(200.f, Pawn->Location.X) << "the doorway let the pawn through";
	EXPECT_EQ(2, Pawn->Region.ZoneNumber);
	EXPECT_NE(INDEX_NONE, Pawn->Region.iLeaf);
	ExpectPawnZoneChange(Pawn, ZoneA, ZoneB);
}

// A teleport through the wall zones the pawn like a walk does; in test mode
// the pawn still goes and takes the region, but nobody is told.
TEST_F(ZoneTest, TeleportIntoTheOtherZoneSendsItsEventsInOrder)
{
	AZoneTestPawn* Pawn = PlacePawn(FVector(-200, 100, StandZ));
	Pawn->SetZone(0, 1);
	ZoneEvents().clear();
	GActiveZonesDirty = 0;

	ASSERT_TRUE(Level->FarMoveActor(Pawn, FVector(200, 100, StandZ), 1));
	EXPECT_FLOAT_EQ(200.f, Pawn->Location.X);
	EXPECT_EQ(ZoneB, Pawn->Region.Zone);
	EXPECT_TRUE(EventsNamed({"ActorLeaving", "ZoneChange", "ActorEntered"}).empty());
	EXPECT_TRUE(GActiveZonesDirty);

	GActiveZonesDirty = 0;
	ASSERT_TRUE(Level->FarMoveActor(Pawn, FVector(-200, 100, StandZ)));
	EXPECT_FLOAT_EQ(-200.f, Pawn->Location.X);
	ExpectPawnZoneChange(Pawn, ZoneB, ZoneA);
}

// Which zone events each form sends on a change of zone, with and without the test flag.
TEST_F(ZoneTest, EachFormSendsItsZoneEvents)
{
	struct FCase
	{
		const char* What;
		int Kind; // 0 actor, 1 player-flagged actor, 2 pawn, 3 physics volume
		UBOOL bTest;
		std::vector<std::string> Expected;
		bool bMarksActiveZones;
	};
	const FCase Cases[] = {
		{"plain actor", 0, 0, {"ZoneChange", "ActorEntered"}, false},
		{"player-flagged actor", 1, 0, {"ActorLeaving", "ZoneChange", "ActorEntered"}, false},
		{"pawn", 2, 0, {"ActorLeaving", "ZoneChange", "ActorEntered"}, true},
		{"physics volume", 3, 0, {"ActorLeaving", "ZoneChange", "ActorEntered"}, false},
		{"actor in test mode", 1, 1, {}, false},
		{"pawn in test mode", 2, 1, {}, true},
		{"volume in test mode", 3, 1, {}, false},
	};
	for (const FCase& C : Cases)
	{
		AActor* A = nullptr;
		if (C.Kind <= 1) A = Place<AZoneTestActor>(FVector(-200, 0, StandZ));
		if (C.Kind == 1) A->ActorFlags2 |= AF2_IsPlayerPawn;
		if (C.Kind == 2) A = PlacePawn(FVector(-200, 0, StandZ));
		if (C.Kind == 3) A = Place<AZoneTestVolume>(FVector(-200, 0, StandZ));
		A->SetZone(0, 1);
		ASSERT_EQ(ZoneA, A->Region.Zone) << C.What;
		ZoneEvents().clear();
		GActiveZonesDirty = 0;
		A->Location = FVector(200, 0, StandZ);
		A->SetZone(C.bTest, 0);
		EXPECT_EQ(ZoneB, A->Region.Zone) << C.What << ": the region follows in test mode too";
		std::vector<std::string> Got;
		for (const FZoneEvent& E : EventsNamed({"ActorLeaving", "ZoneChange", "ActorEntered"})) Got.push_back(E.Name);
		EXPECT_EQ(C.Expected, Got) << C.What;
		EXPECT_EQ(C.bMarksActiveZones, GActiveZonesDirty != 0) << C.What;
		if (C.Kind == 3)
		{
			EXPECT_EQ(static_cast<AActor*>(A), A->PhysicsVolume) << "a volume is its own physics volume";
		}
	}
}

// Refreshing puts the actor at the level information first; one being destroyed is left alone.
TEST_F(ZoneTest, ForcedRefreshAndDestroyedActors)
{
	AZoneTestActor* A = Place<AZoneTestActor>(FVector(200, 0, StandZ));
	A->Region = FPointRegion(ZoneB, 3, 2);
	A->SetZone(0, 1);
	// Forced: from the level information's region to zone B is a change.
	EXPECT_EQ((std::vector<FZoneEvent>{{"ZoneChange", A, ZoneB}, {"ActorEntered", ZoneB, A}}),
		EventsNamed({"ActorLeaving", "ZoneChange", "ActorEntered"}));

	ZoneEvents().clear();
	A->SetZone(0, 0);
	EXPECT_TRUE(ZoneEvents().empty()) << "same zone: nothing to tell";

	A->ActorFlags1 |= AF1_PendingDestroy;
	A->Location = FVector(-200, 0, StandZ);
	A->SetZone(0, 1);
	EXPECT_EQ(ZoneB, A->Region.Zone);
	EXPECT_TRUE(ZoneEvents().empty());
}

// A pawn wading into water: the touched volume of highest priority holding its
// location becomes its physics volume, with the events of each side.
TEST_F(ZoneTest, PawnWalkingIntoWaterTakesTheVolumeWithItsEvents)
{
	AZoneTestVolume* Water = PlaceVolume(FBox(FVector(100, -200, 0), FVector(300, 200, 300)), 10);
	AZoneTestPawn* Pawn = PlacePawn(FVector(40, 0, StandZ));
	Pawn->ActorFlags2 |= AF2_IsPlayerPawn;
	AZoneTestController* Controller = Construct<AZoneTestController>();
	Pawn->Controller = Controller;
	Pawn->PhysicsVolume = DefaultVolume;
	Pawn->SetZone(0, 1);
	ZoneEvents().clear();

	WalkTo(Pawn, 200.f);
	EXPECT_FLOAT_EQ(200.f, Pawn->Location.X);
	EXPECT_TRUE(Pawn->Touching.ContainsItem(Water));
	EXPECT_EQ(Water, Pawn->PhysicsVolume);
	const std::vector<FZoneEvent> Expected = {{"PawnLeavingVolume", DefaultVolume, Pawn}, {"PhysicsVolumeChange", Pawn, Water},
		{"NotifyPhysicsVolumeChange", Controller, Water}, {"PawnEnteredVolume", Water, Pawn}};
	EXPECT_EQ(Expected, EventsNamed({"PawnLeavingVolume", "PhysicsVolumeChange", "NotifyPhysicsVolumeChange", "PawnEnteredVolume",
		"ActorLeavingVolume", "ActorEnteredVolume"}));

	// Out of the water again: the pawn stops touching it and falls back to the default volume.
	ZoneEvents().clear();
	WalkTo(Pawn, 400.f);
	EXPECT_FALSE(Pawn->Touching.ContainsItem(Water));
	EXPECT_EQ(DefaultVolume, Pawn->PhysicsVolume);
	EXPECT_EQ((std::vector<FZoneEvent>{{"PawnLeavingVolume", Water, Pawn}, {"PhysicsVolumeChange", Pawn, DefaultVolume},
		{"NotifyPhysicsVolumeChange", Controller, DefaultVolume}, {"PawnEnteredVolume", DefaultVolume, Pawn}}),
		EventsNamed({"PawnLeavingVolume", "PhysicsVolumeChange", "NotifyPhysicsVolumeChange", "PawnEnteredVolume"}));
	delete Controller;
}

// The volume step picks by priority among touched volumes that hold the location.
TEST_F(ZoneTest, PhysicsVolumeChoice)
{
	AZoneTestVolume* Low = PlaceVolume(FBox(FVector(100, -200, 0), FVector(300, 200, 300)), 5);
	AZoneTestVolume* High = PlaceVolume(FBox(FVector(150, -200, 0), FVector(250, 200, 300)), 9);
	AZoneTestVolume* Below = PlaceVolume(FBox(FVector(100, -200, 0), FVector(300, 200, 300)), -2000000);
	struct FCase
	{
		const char* What;
		FVector Where;
		std::vector<AActor*> Touching;
		UBOOL bTest;
		AActor* Expected;
	};
	const FCase Cases[] = {
		{"inside both, higher priority wins", FVector(200, 0, StandZ), {Low, High}, 0, High},
		{"order of touching does not matter", FVector(200, 0, StandZ), {High, Low}, 0, High},
		{"only the low one holds the point", FVector(120, 0, StandZ), {Low, High}, 0, Low},
		{"untouched volumes do not count", FVector(200, 0, StandZ), {}, 0, DefaultVolume},
		{"below the default volume's priority", FVector(200, 0, StandZ), {Below}, 0, DefaultVolume},
		{"a pawn takes it in test mode too", FVector(200, 0, StandZ), {Low}, 1, Low},
	};
	for (const FCase& C : Cases)
	{
		AZoneTestPawn* Pawn = PlacePawn(C.Where);
		Pawn->PhysicsVolume = DefaultVolume;
		for (AActor* T : C.Touching) Pawn->Touching.AddItem(T);
		ZoneEvents().clear();
		Pawn->SetZone(C.bTest, 0);
		EXPECT_EQ(C.Expected, Pawn->PhysicsVolume) << C.What;
		if (C.bTest)
		{
			EXPECT_TRUE(ZoneEvents().empty()) << C.What;
		}
		Pawn->Touching.Empty();
	}

	// A plain actor keeps its volume in test mode and sends the actor's events otherwise.
	AZoneTestActor* A = Place<AZoneTestActor>(FVector(200, 0, StandZ));
	A->PhysicsVolume = DefaultVolume;
	A->Touching.AddItem(Low);
	A->SetZone(1, 0);
	EXPECT_EQ(DefaultVolume, A->PhysicsVolume);
	ZoneEvents().clear();
	A->SetZone(0, 0);
	EXPECT_EQ(Low, A->PhysicsVolume);
	EXPECT_EQ((std::vector<FZoneEvent>{{"ActorLeavingVolume", DefaultVolume, A}, {"PhysicsVolumeChange", A, Low},
		{"ActorEnteredVolume", Low, A}}),
		EventsNamed({"ActorLeavingVolume", "PhysicsVolumeChange", "ActorEnteredVolume", "PawnLeavingVolume", "PawnEnteredVolume"}));
	A->Touching.Empty();
}

// Volume touches when play begins: touched both ways only when both collide,
// the physics volume by priority, volumes themselves untouched.
TEST_F(ZoneTest, VolumeTouchesAtBeginPlay)
{
	AZoneTestVolume* Water = PlaceVolume(FBox(FVector(100, -200, 0), FVector(300, 200, 300)), 5);
	AZoneTestVolume* Deep = PlaceVolume(FBox(FVector(150, -200, 0), FVector(250, 200, 300)), 9);
	AZoneTestVolume* Far = PlaceVolume(FBox(FVector(-400, -200, 0), FVector(-300, 200, 300)), 50);
	const TArray<AActor*> Volumes = [&] { TArray<AActor*> L; L.AddItem(Water); L.AddItem(Deep); L.AddItem(Far); L.AddItem(nullptr); return L; }();

	AZoneTestPawn* Pawn = PlacePawn(FVector(200, 0, StandZ));
	Pawn->PhysicsVolume = DefaultVolume;
	Pawn->UpdateVolumeTouches(Volumes);
	Pawn->UpdateVolumeTouches(Volumes);
	EXPECT_EQ(Deep, Pawn->PhysicsVolume);
	EXPECT_EQ(2, Pawn->Touching.Num()) << "each volume once, the far one not at all";
	EXPECT_EQ(1, Water->Touching.Num());
	EXPECT_TRUE(Deep->Touching.ContainsItem(Pawn));
	EXPECT_TRUE(ZoneEvents().empty()) << "no events at begin play";

	// An actor that does not collide takes the volume but touches nothing.
	AZoneTestActor* Ghost = Place<AZoneTestActor>(FVector(120, 0, StandZ));
	Ghost->PhysicsVolume = DefaultVolume;
	Ghost->UpdateVolumeTouches(Volumes);
	EXPECT_EQ(Water, Ghost->PhysicsVolume);
	EXPECT_EQ(0, Ghost->Touching.Num());

	// A volume holding another's location does nothing.
	Far->Location = FVector(200, 0, StandZ);
	Far->UpdateVolumeTouches(Volumes);
	EXPECT_EQ(0, Far->Touching.Num());
}

TEST_F(ZoneTest, EncompassesPointFollowsTheBrush)
{
	AZoneTestVolume* V = PlaceVolume(FBox(FVector(100, -50, 0), FVector(300, 50, 100)), 0);
	const struct { FVector P; bool bInside; } Cases[] = {
		{FVector(200, 0, 50), true}, {FVector(99, 0, 50), false}, {FVector(200, 60, 50), false}, {FVector(200, 0, 101), false},
		{FVector(299, 49, 1), true},
	};
	for (const auto& C : Cases) EXPECT_EQ(C.bInside, V->EncompassesPoint(C.P) != 0) << C.P.X << " " << C.P.Y << " " << C.P.Z;
	V->Brush = nullptr;
	EXPECT_FALSE(V->EncompassesPoint(FVector(200, 0, 50))) << "no brush holds nothing";
}
