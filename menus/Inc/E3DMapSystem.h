// AE3DMapSystem: the level's scale model of itself, one mesh actor per room
// with marker actors for the mission's objects, and the view that orbits it
// while the organiser's map page is open. Gameplay marks the room the player is
// in, reveals rooms and switches map objects; the map shows what it was told.
#pragma once

#include "core/Base/Strings.h"
#include "engine/Level/Actor.h"

class AEPlayerController;
class UMaterial;

// Bits of FMapRoom::Flags.
enum EMapRoomFlags : INT
{
	MAPROOM_Undiscovered = 0x1,
	MAPROOM_Visited = 0x2,
	MAPROOM_PlayerInside = 0x4,
};

// One room of the model.
struct FMapRoom
{
	FString Name;
	// Its first two skin slots carry the room's materials; its hidden bit shows or hides the room.
	AActor* RoomMesh = nullptr;
	TArray<AActor*> AdjacentMeshes;
	// Where the camera looks when the room is selected; without one, the mesh's middle.
	AActor* FocusActor = nullptr;
	// An older map's single content, moved into Contents when the map loads.
	AActor* LegacyContent = nullptr;
	TArray<AActor*> Contents;
	TArray<UObject*> Zones;
	FVector RoomFocus;
	TArray<INT> AdjacentRooms;
	INT Flags = 0;
};

// A thing shown on the map, one actor per state; at most one of them is visible.
struct FMapObject
{
	FString Name;
	TArray<AActor*> StateActors;
};

enum EMapGroupFlags : INT
{
	// Hidden once for good: its objects no longer answer to their names.
	MAPGROUP_Disabled = 0x1,
};

struct FMapGroup
{
	FString Name;
	TArray<FMapObject> Objects;
	INT Flags = 0;
};

class AE3DMapSystem : public AActor
{
	DECLARE_CLASS(AE3DMapSystem, AActor, 0x4084004, Tessera)

	// The skin modes' slots: 1 the second, 2 the first, 3 both.
	enum { SKIN_Second = 1, SKIN_First = 2, SKIN_Both = 3 };
	// The view's control request on its controller.
	enum { MapControlMode = 5 };

	TArray<FMapRoom> Rooms;
	TArray<FMapGroup> Groups;
	// The room meshes in the order the player steps through them, and each one's room.
	TArray<AActor*> RoomOrder;
	TArray<INT> RoomOrderIndices;
	UMaterial* BaseMaterial = nullptr;
	UMaterial* OtherRoomMaterial = nullptr;
	UMaterial* PlayerRoomMaterial = nullptr;
	UMaterial* SelectedRoomMaterial = nullptr;
	UMaterial* PlayerSelectedRoomMaterial = nullptr;
	BYTE PlayerRoomSkinMode = SKIN_Both;
	BYTE SelectedRoomSkinMode = SKIN_Both;
	FLOAT MinDistance = 0.f;
	FLOAT MaxDistance = 0.f;
	FLOAT ZoomSpeed = 0.f;
	FLOAT Distance = 0.f;
	INT MinPitch = 0;
	INT MaxPitch = 0;
	FLOAT TurnSpeed = 0.f;
	FVector FocusPoint;
	UBOOL bActive = 0;
	// 0 all discovered rooms, 1 the selected room and its neighbours, 2 the selected room only.
	BYTE VisibilityMode = 0;
	// Kept after the map closes until the close has settled.
	AEPlayerController* Viewer = nullptr;
	INT SelectedRoom = 0;
	INT SelectedOrderIndex = 0;

	void Serialize(FArchive& Ar) override;
	// The rooms, groups, room order and view settings a map or a saved game holds after the reflected fields.
	void SerializeMap(FArchive& Ar);
	void PostLoad() override;
	void OnPropertyChanged(UObject* Property) override;
	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	void PostEditMove() override;
	void PostBeginPlay() override;

	// Opens or closes the map for Controller.
	void SetActive(AEPlayerController* Controller, UBOOL bShow);
	UBOOL HasRoomContent() const;
	void SetVisibilityMode(BYTE Mode);
	void SetPlayerZone(UObject* Zone);
	void RevealRoom(const FString& Name, UBOOL bShow);
	void ShowMapGroup(const FString& Name, UBOOL bShow);
	void ShowMapObject(const FString& Name, UBOOL bShow);
	void SetMapObjectState(const FString& Name, INT State);
	// Every room's mesh to the map's place and turn.
	void AlignRooms();
	void UpdateRoomMaterials();
	void UpdateRoomVisibility();
	// The controller's previous- and next-room requests step the selection along RoomOrderIndices.
	void CycleSelectedRoom();

private:
	FMapRoom* SelectedRoomPtr();
	FMapObject* FindMapObject(const FString& Name);
	// Where the view stands: Distance back from the focus along the controller's view.
	void PlaceViewer();
	void GlideFocus(FLOAT DeltaSeconds);
	void ReadZoom(FLOAT DeltaSeconds);
	void TurnView(FLOAT DeltaSeconds);
};

// A plain marker a level designer places to give a room its focus point.
class AE3DCameraTarget : public AActor
{
	DECLARE_CLASS(AE3DCameraTarget, AActor, 0x4084004, Tessera)
};

// Shows one state of a map object (the first), or none.
void appShowMapObject(FMapObject& Object, UBOOL bShow);

// The map's natives bound by name ("intAE3DMapSystemexec..."), or none.
void* appFindMapSystemNativeSymbol(const TCHAR* Symbol);
