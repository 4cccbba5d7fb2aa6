/*
 * Builds a small copy of the first map out of box meshes, one for each space of its layout, and
 * spawns the map actor that lists them. That actor gets its view limits and paints first; then the
 * rooms are added, and linked to their neighbours once all the meshes exist. The level info is
 * given the map in the last step, so a failed call leaves its map as it was.
 */
#include "Map3DMap.h"

#include "MapLayout.h"
#include "MapStaticMeshes.h"

#include "core/Math/Color.h"
#include "engine/Level/Level.h"
#include "engine/Level/StaticMeshActor.h"
#include "engine/Render/MaterialClasses.h"
#include "gameplay/Rules/TesseraLevelInfo.h"
#include "menus/E3DMapSystem.h"

namespace
{
	// The name ends the mesh's name, names the room in the map and appears in the error text; the
	// colour is built into the mesh.
	struct FModelRoom
	{
		const TCHAR* Name;
		FColor Color;
	};

	// In the layout's order: room A, the corridor, room B.
	const FModelRoom ModelRooms[] = {
		{TEXT("RoomA"), FColor(70, 110, 160, 255)},
		{TEXT("Corridor"), FColor(90, 140, 110, 255)},
		{TEXT("RoomB"), FColor(160, 120, 70, 255)},
	};

	UMaterial* MakePaint(UObject* Package, const TCHAR* Name, FColor Color, FString& Error)
	{
		UConstantColor* Paint = ConstructObject<UConstantColor>(UConstantColor::StaticClass(), Package, FName(Name), OF_Public);
		if (!Paint)
		{
			Error = FString::Printf(TEXT("the 3D map's paint %s could not be made"), Name);
			return nullptr;
		}
		Paint->Color = Color;
		return Paint;
	}
}

bool appPlaceFirstMap3DMap(UObject* Package, ULevel* Level, FString& Error)
{
	using namespace FirstMap;
	ATesseraLevelInfo* Info = Level ? Cast<ATesseraLevelInfo>(Level->GetLevelInfo()) : nullptr;
	if (!Info)
	{
		Error = TEXT("the 3D map has no level info to belong to");
		return false;
	}
	const FMapLayout Layout = FirstMap::Layout();
	constexpr INT RoomCount = sizeof(ModelRooms) / sizeof(ModelRooms[0]);
	// Names and colours pair with the layout's spaces by index. The count is all that is compared,
	// so spaces that swap places must be swapped in the table too.
	if (static_cast<INT>(Layout.Spaces.size()) != RoomCount)
	{
		Error = TEXT("the 3D map's rooms no longer match the first map's spaces");
		return false;
	}
	AE3DMapSystem* Map = Cast<AE3DMapSystem>(Level->SpawnActor(AE3DMapSystem::StaticClass(), NAME_None, ModelOrigin, FRotator(0, 0, 0)));
	if (!Map)
	{
		Error = TEXT("the 3D map found no room");
		return false;
	}
	Map->MinDistance = 48.f;
	Map->MaxDistance = 160.f;
	Map->ZoomSpeed = 96.f;
	// At 65536 units to a full turn, the pitch runs from about -77 to -11 degrees, looking down on
	// the model.
	Map->MinPitch = -14000;
	Map->MaxPitch = -2000;
	Map->TurnSpeed = 16384.f;
	// The other rooms dim, the selected one bright, the player's green; the boxes have one face set, so one slot each.
	Map->OtherRoomMaterial = MakePaint(Package, TEXT("MapModelOtherRoom"), FColor(60, 70, 90, 255), Error);
	Map->SelectedRoomMaterial = MakePaint(Package, TEXT("MapModelSelectedRoom"), FColor(230, 200, 90, 255), Error);
	Map->PlayerRoomMaterial = MakePaint(Package, TEXT("MapModelPlayerRoom"), FColor(70, 160, 80, 255), Error);
	Map->PlayerSelectedRoomMaterial = MakePaint(Package, TEXT("MapModelPlayerSelectedRoom"), FColor(120, 230, 120, 255), Error);
	if (!Map->OtherRoomMaterial || !Map->SelectedRoomMaterial || !Map->PlayerRoomMaterial || !Map->PlayerSelectedRoomMaterial) return false;
	Map->PlayerRoomSkinMode = Map->SelectedRoomSkinMode = AE3DMapSystem::SKIN_First;
	TArray<AActor*> Meshes;
	for (INT r = 0; r < RoomCount; ++r)
	{
		const FMapSpace& Space = Layout.Spaces[r];
		// A space from 512 to 1024 on one axis gets a half size of 512 / 32 = 16 and a centre 1536
		// / 32 = 48 from the model's origin, so the boxes keep the rooms' places as well as their
		// sizes.
		const FVector Half = (Space.Max - Space.Min) * (0.5f * ModelScale);
		const FVector Centre = ModelOrigin + (Space.Max + Space.Min) * (0.5f * ModelScale);
		const FString MeshName = FString(TEXT("MapModel")) + ModelRooms[r].Name;
		UStaticMesh* Mesh = appBuildBoxMesh(Package, *MeshName, Half, ModelRooms[r].Color, Error);
		if (!Mesh) return false;
		AStaticMeshActor* Actor = Cast<AStaticMeshActor>(Level->SpawnActor(AStaticMeshActor::StaticClass(), NAME_None, Centre, FRotator(0, 0, 0)));
		if (!Actor)
		{
			Error = FString::Printf(TEXT("the 3D map's %s found no room"), ModelRooms[r].Name);
			return false;
		}
		Actor->SetStaticMesh(Mesh);
		Actor->SetDrawType(DrawAsStaticMesh);
		Meshes.AddItem(Actor);
		FMapRoom Room;
		Room.Name = ModelRooms[r].Name;
		Room.RoomMesh = Actor;
		Map->Rooms.AddItem(Room);
		Map->RoomOrder.AddItem(Actor);
	}
	// Each room opens on the next: A on the corridor, the corridor on both, B on the corridor.
	for (INT r = 0; r < RoomCount; ++r)
	{
		// Linking by index holds only while the rooms form a chain in the table's order; a
		// branching layout would need its links listed.
		if (r > 0) Map->Rooms(r).AdjacentMeshes.AddItem(Meshes(r - 1));
		if (r + 1 < RoomCount) Map->Rooms(r).AdjacentMeshes.AddItem(Meshes(r + 1));
	}
	Info->MapSystem = Map;
	return true;
}
