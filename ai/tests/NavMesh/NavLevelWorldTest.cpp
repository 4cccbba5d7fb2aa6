// What a real level answers the navigation mesh's build about doors and the
// information points that split the mesh into areas.
#include "NavMeshFixture.h"

#include "ai/NavMesh/NavLevelWorld.h"
#include "engine/Level/Actor.h"
#include "engine/Level/InfoPoint.h"
#include "engine/Level/Level.h"

namespace
{
	class NavLevelWorldTest : public coretest::ObjectSystemTest
	{
	protected:
		void SetUp() override
		{
			coretest::ObjectSystemTest::SetUp();
			Level = static_cast<ULevel*>(UObject::ConstructObject(ULevel::StaticClass(), GTransientPackage));
		}
		// Frees what Add registered, so a test must not delete those actors itself.
		void TearDown() override
		{
			// The actors go before their level: a later collection must not find them pointing at it.
			for (INT i = 0; i < Level->Actors.Num(); ++i) delete Level->Actors(i);
			// The slots still hold the deleted actors' pointers, so they are cleared before the
			// level itself is destroyed.
			Level->Actors.Empty();
			delete Level;
		}
		// T must derive from AActor. Without an AttachTag the field keeps its constructed value.
		template <class T> T* Add(const TCHAR* Tag, const TCHAR* AttachTag = nullptr)
		{
			T* A = static_cast<T*>(UObject::ConstructObject(T::StaticClass(), GTransientPackage));
			A->Level = Level;
			A->Tag = FName(Tag);
			if (AttachTag) A->AttachTag = FName(AttachTag);
			Level->Actors.AddItem(A);
			return A;
		}

		ULevel* Level = nullptr;
	};

	TEST_F(NavLevelWorldTest, DoorsAreKnownByTheirFlagOrThroughTheActorNamingThem)
	{
		AActor* Door = Add<AActor>(TEXT("VaultDoor"));
		Door->ActorFlags1 |= 0x40000;
		AActor* Crate = Add<AActor>(TEXT("Crate"));
		// Linked by name: this AttachTag equals the door's Tag. The frame does not become a door
		// itself.
		AActor* Frame = Add<AActor>(TEXT("Frame"), TEXT("VaultDoor"));
		// A link leads to whatever actor bears the name, door or not, so LinkedActor alone does
		// not prove a door.
		AActor* Shelf = Add<AActor>(TEXT("Shelf"), TEXT("Crate"));
		AActor* Lost = Add<AActor>(TEXT("Lost"), TEXT("Nobody"));
		AActor* Pending = Add<AActor>(TEXT("Pending"));
		// Carries the same door bit as Door, so only the destroy flag can account for their
		// different answers below.
		Pending->ActorFlags1 |= 0x40000 | AF1_PendingDestroy;
		FNavLevelWorld World(*Level);
		struct FCase
		{
			const char* What;
			AActor* Actor;
			UBOOL Door;
			AActor* Linked;
		} Cases[] = {
			{"the door", Door, 1, nullptr},
			{"a plain actor", Crate, 0, nullptr},
			{"a frame naming the door", Frame, 0, Door},
			{"a shelf naming a plain actor", Shelf, 0, Crate},
			{"a name no actor has", Lost, 0, nullptr},
			{"no actor", nullptr, 0, nullptr},
		};
		for (const FCase& Case : Cases)
		{
			EXPECT_EQ(World.IsDoor(Case.Actor), Case.Door) << Case.What;
			EXPECT_EQ(World.LinkedActor(Case.Actor), Case.Linked) << Case.What;
		}
		EXPECT_TRUE(World.IsPendingDelete(Pending)) << "a door being destroyed no longer holds its link";
		EXPECT_FALSE(World.IsPendingDelete(Door));
	}

	TEST_F(NavLevelWorldTest, OnlyInformationPointsMarkedAsSeparatorsSplitAreas)
	{
		AEInfoPoint* Separator = Add<AEInfoPoint>(TEXT("Split"));
		// Shares IPF_SearchPoint with the next point, which leaves 0x8 as the only flag that tells
		// the separator apart.
		Separator->PointFlags = 0x8 | IPF_SearchPoint;
		Separator->Location = FVector(150.f, 50.f, 40.f);
		AEInfoPoint* Search = Add<AEInfoPoint>(TEXT("Search"));
		Search->PointFlags = IPF_SearchPoint;
		AActor* Plain = Add<AActor>(TEXT("Plain"));
		Plain->Location = FVector(1.f, 2.f, 3.f);
		FNavLevelWorld World(*Level);
		TArray<FVector> Points;
		World.AreaSeparatorPoints(Points);
		// Stops the test here on a wrong count, since the next line reads the first element.
		ASSERT_EQ(Points.Num(), 1);
		EXPECT_EQ(Points(0), Separator->Location);

		// On the level's side, the build's areas follow the point.
		UENavMesh* Mesh = navtest::NewMesh();
		// Three squares in a row, with the separator's X of 150 falling in the middle one; the
		// strip is expected to split in two.
		navtest::FillGrid(*Mesh, 3, 1);
		Mesh->OrientTriangles();
		Mesh->ComputeCentroids();
		// Linking comes before the areas, which are worked out on the finished mesh.
		Mesh->LinkTriangles(Mesh->Triangles, 1, 0, 0);
		Mesh->ComputeAreas(World);
		EXPECT_EQ(Mesh->Areas.Num(), 2);
		// The mesh is not among the level's actors, so TearDown would not free it.
		delete Mesh;
	}
}
