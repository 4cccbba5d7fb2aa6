// The first map's 3D level map: as the game loads it, the level info names it,
// and it holds room A, the corridor and room B as the model's meshes, each
// opening on the next, stepped through in that order; begun, it gives each
// room its neighbours and its focus in the middle of its mesh.
#include "Map3DMap.h"

#include "MapLayout.h"
#include "engine/Level/Level.h"
#include "engine/Level/StaticMeshActor.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Render/Material.h"
#include "gameplay/Rules/TesseraLevelInfo.h"
#include "menus/E3DMapSystem.h"
#include "FirstMapPlay.h"

using namespace firstmapplay;
using namespace FirstMap;

namespace
{
	class FirstMap3DMapLoadTest : public FirstMapPlayTest
	{
	};

	TEST_F(FirstMap3DMapLoadTest, TheLevelInfoNamesAMapOfTheTwoRoomsAndTheCorridor)
	{
		FLoadedMap Loaded = Load();
		ASSERT_NE(nullptr, Loaded.Level);
		ATesseraLevelInfo* Info = Cast<ATesseraLevelInfo>(Loaded.Level->GetLevelInfo());
		ASSERT_NE(nullptr, Info);
		AE3DMapSystem* Map = Cast<AE3DMapSystem>(Info->MapSystem);
		ASSERT_NE(nullptr, Map) << "the level info's map is stored with it";
		ASSERT_EQ(Map->Rooms.Num(), 3);
		const TCHAR* const Names[] = {TEXT("RoomA"), TEXT("Corridor"), TEXT("RoomB")};
		const INT Neighbours[] = {1, 2, 1};
		ASSERT_EQ(Map->RoomOrder.Num(), 3);
		for (INT r = 0; r < 3; ++r)
		{
			SCOPED_TRACE(r);
			const FMapRoom& Room = Map->Rooms(r);
			EXPECT_EQ(Room.Name, FString(Names[r]));
			AStaticMeshActor* Mesh = Cast<AStaticMeshActor>(Room.RoomMesh);
			ASSERT_NE(nullptr, Mesh) << "its mesh is stored with it";
			EXPECT_NE(nullptr, Mesh->StaticMesh) << "it is drawn with its box";
			EXPECT_EQ(Map->RoomOrder(r), Mesh);
			EXPECT_EQ(Room.AdjacentMeshes.Num(), Neighbours[r]);
		}
		EXPECT_EQ(Map->Rooms(1).AdjacentMeshes(0), Map->Rooms(0).RoomMesh);
		EXPECT_EQ(Map->Rooms(1).AdjacentMeshes(1), Map->Rooms(2).RoomMesh);

		Map->PostBeginPlay();
		ASSERT_EQ(Map->Rooms(1).AdjacentRooms.Num(), 2);
		EXPECT_EQ(Map->Rooms(1).AdjacentRooms(0), 0);
		EXPECT_EQ(Map->Rooms(1).AdjacentRooms(1), 2);
		ASSERT_EQ(Map->RoomOrderIndices.Num(), 3);
		EXPECT_EQ(Map->RoomOrderIndices(2), 2);
		// Room B's middle, at the model's scale, below the rooms.
		const FMapSpace B = Layout().Spaces[2];
		const FVector Want = ModelOrigin + (B.Min + B.Max) * (0.5f * ModelScale);
		EXPECT_NEAR(Map->Rooms(2).RoomFocus.X, Want.X, 0.5f);
		EXPECT_NEAR(Map->Rooms(2).RoomFocus.Z, Want.Z, 0.5f);
		EXPECT_LT(Map->Rooms(2).RoomFocus.Z, RoomBFloor) << "out of the player's sight";

		// Opened, the first room is selected and painted apart from the others.
		ASSERT_NE(nullptr, Map->SelectedRoomMaterial);
		ASSERT_NE(nullptr, Map->OtherRoomMaterial);
		Map->SetActive(nullptr, 1);
		EXPECT_EQ(Map->Rooms(0).RoomMesh->SectionMaterials(0), Map->SelectedRoomMaterial);
		EXPECT_EQ(Map->Rooms(2).RoomMesh->SectionMaterials(0), Map->OtherRoomMaterial);
		Map->SetActive(nullptr, 0);
	}
}
