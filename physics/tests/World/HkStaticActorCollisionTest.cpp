// The world build's static actors: which of them give the world a fixed mesh
// (static, colliding, without a physics object, asking for their own or their
// simple collision mesh), the log line each gives, and the mesh placed by the
// actor's transform, so a crate dropped on it rests on its top.
#include "PhysicsTestLevel.h"

#include "engine/Level/ActorFlags.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/World/Model.h"
#include "core/System/FileManager.h"
#include "core/System/TextFiles.h"
#include "EngineTestSupport.h"
#include "platform/physicskit/KitWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
	// A square slab face of the given half size at local Z 0, as two collision triangles.
	UStaticMesh* MakeSlab(UObject* Outer, const TCHAR* Name, FLOAT Half)
	{
		UStaticMesh* Mesh = ConstructObject<UStaticMesh>(UStaticMesh::StaticClass(), Outer, FName(Name));
		Mesh->CollisionVertices.AddItem(FVector(-Half, -Half, 0.f));
		Mesh->CollisionVertices.AddItem(FVector(Half, -Half, 0.f));
		Mesh->CollisionVertices.AddItem(FVector(Half, Half, 0.f));
		Mesh->CollisionVertices.AddItem(FVector(-Half, Half, 0.f));
		TArray<FStaticMeshCollisionTriangle> Triangles;
		Triangles.AddItem(FStaticMeshCollisionTriangle{{0, 1, 2}, 0});
		Triangles.AddItem(FStaticMeshCollisionTriangle{{0, 2, 3}, 0});
		Mesh->PackCollisionTriangles(Triangles);
		return Mesh;
	}

	// A static, colliding table in the level's actor list whose own slab mesh is its collision, 50 units up.
	AActor* PlaceTable(FPhysicsLevel& L)
	{
		AActor* Table = L.Spawn<AActor>(FVector(0.f, 0.f, 50.f));
		// The fake level spawns outside its actor list, which the build walks.
		L.Level->Actors.AddItem(Table);
		Table->StaticMesh = MakeSlab(L.Level, TEXT("TableTop"), 100.f);
		Table->ActorFlags1 |= AF1_Static;
		Table->ActorFlags3 |= AF3_CollideActors;
		Table->ChannelResponse[HK_PHYSICS_CHANNEL] = HK_RESPONSE_OwnMesh;
		return Table;
	}

	std::vector<std::string> BuildLines(FPhysicsLevel& L)
	{
		std::vector<std::string> Lines;
		L.Data->BuildStaticActorCollision(L.Level, [&](const std::string& Text) { Lines.push_back(Text); });
		return Lines;
	}
}

TEST(HkStaticActorCollision, OnlyStaticCollidingActorsWithoutABodyGiveTheMeshTheirResponseAsksFor)
{
	struct FCase
	{
		const char* What;
		bool bStatic, bColliding, bPhysicsObject;
		BYTE Response;
		bool bSimpleMesh;
		const char* Line; // the mesh part of the log line, or none
	};
	const FCase Cases[] = {
		{"its own mesh", true, true, false, HK_RESPONSE_OwnMesh, true, " - OwnSlab\t4\t6"},
		{"the simple collision mesh, never its own", true, true, false, HK_RESPONSE_SimpleMesh, true, " - SimpleSlab\t4\t6"},
		{"the simple collision mesh it does not have", true, true, false, HK_RESPONSE_SimpleMesh, false, nullptr},
		{"a physics object of its own", true, true, true, HK_RESPONSE_OwnMesh, true, nullptr},
		{"a dynamic actor", false, true, false, HK_RESPONSE_OwnMesh, true, nullptr},
		{"an actor that does not collide", true, false, false, HK_RESPONSE_OwnMesh, true, nullptr},
		{"a response that asks for no mesh", true, true, false, 0, true, nullptr},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		FPhysicsLevel L;
		AActor* Actor = L.Spawn<AActor>(FVector(0.f, 0.f, 50.f));
		L.Level->Actors.AddItem(Actor);
		Actor->StaticMesh = MakeSlab(L.Level, TEXT("OwnSlab"), 100.f);
		if (C.bSimpleMesh) Actor->SecondaryPrimitive = MakeSlab(L.Level, TEXT("SimpleSlab"), 100.f);
		if (C.bStatic) Actor->ActorFlags1 |= AF1_Static;
		if (C.bColliding) Actor->ActorFlags3 |= AF3_CollideActors;
		if (C.bPhysicsObject) Actor->PhysicsObject = ConstructObject<UEHkRigidBody>(UEHkRigidBody::StaticClass(), L.Level);
		Actor->ChannelResponse[HK_PHYSICS_CHANNEL] = C.Response;
		const size_t BodiesBefore = L.Data->World->GetBodies().size();
		const std::vector<std::string> Lines = BuildLines(L);
		if (!C.Line)
		{
			EXPECT_TRUE(Lines.empty());
			EXPECT_EQ(BodiesBefore, L.Data->World->GetBodies().size());
			continue;
		}
		ASSERT_EQ(1u, Lines.size());
		ANSICHAR Name[128];
		EXPECT_EQ(std::string(appToAnsiInto(Name, sizeof(Name), Actor->GetName())) + C.Line, Lines[0]);
		EXPECT_EQ(BodiesBefore + 1, L.Data->World->GetBodies().size());
	}
}

TEST(HkStaticActorCollision, ACrateDroppedOnAPlacedMeshRestsOnItsTop)
{
	FPhysicsLevel L;
	PlaceTable(L);
	ASSERT_EQ(1u, BuildLines(L).size());
	AHkTestCrate* Crate = L.SpawnCrate(FVector(0.f, 0.f, 200.f));
	for (INT Frame = 0; Frame < 600; ++Frame) L.Data->StepPhysicsWorld(1.f / 60.f);
	// The crate's half extent and radius over the slab's mesh radius, placed 50 units up;
	// the solver may leave it that far apart or sunk by up to the two radii.
	EXPECT_NEAR(Crate->Location.Z, 50.f + 24.f + 1.f + 1.f, 2.f);
}

TEST(HkStaticActorCollision, TheBuildLogListsTheBspEvenEmptyThenEachPieceAndNeedsABspWithPoints)
{
	enginetest::FEngineEnvironment Files{""};
	// The build log goes where the main log goes, never into the working folder.
	std::filesystem::create_directories(Files.Dir.Path + "/Logs");
	Files.SetCommandLine(("ABSLOG=" + Files.Dir.Path + "/Logs/Game.log").c_str());
	const FString LogPath(coretest::Wide(Files.Dir.Path + "/Logs/PhyskitBuild.log").c_str());
	const TCHAR* LogName = *LogPath;
	GFileManager->Delete(TEXT("PhyskitBuild.log"), 0, 1);
	FPhysicsLevel L;
	AActor* Table = PlaceTable(L);
	UModel* Model = ConstructObject<UModel>(UModel::StaticClass(), L.Level);
	L.Level->Model = Model;

	// A model without points: no static collision and no log.
	GFileManager->Delete(LogName, 0, 1);
	const size_t Bodies = L.Data->World->GetBodies().size();
	L.Data->BuildLevelCollision(L.Level);
	EXPECT_LT(GFileManager->FileSize(LogName), 0);
	EXPECT_EQ(L.Data->World->GetBodies().size(), Bodies);

	// Points but no polygon: the BSP piece is added and logged empty, then the table.
	Model->Points.AddItem(FVector(0.f, 0.f, 0.f));
	L.Data->BuildLevelCollision(L.Level);
	TArray<BYTE> Bytes;
	ASSERT_TRUE(appLoadFileToArray(Bytes, LogName));
	const std::string Log(reinterpret_cast<const char*>(Bytes.GetData()), Bytes.Num());
	ANSICHAR Name[128];
	EXPECT_EQ(Log, "Data output to Physkit (Name - Mesh / vertices / indices)\r\nBSP\t0\t0\r\n" +
		std::string(appToAnsiInto(Name, sizeof(Name), Table->GetName())) + " - TableTop\t4\t6\r\n");
	EXPECT_EQ(L.Data->World->GetBodies().size(), Bodies + 2);
	EXPECT_LT(GFileManager->FileSize(TEXT("PhyskitBuild.log")), 0) << "nothing in the working folder";
	GFileManager->Delete(LogName, 0, 1);
	L.Level->Model = nullptr;
}
