#include "menus/E3DMapSystem.h"

#include "game/Rules/LevelMapLink.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/SafeArith.h"
#include "core/Math/Box.h"
#include "core/Math/MathSerialization.h"
#include "core/Object/NativeRegistry.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Render/Material.h"
#include "engine/Render/Streamer.h"
#include "engine/World/Primitive.h"
#include "game/Pawns/EPlayerController.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS(AE3DMapSystem)
IMPLEMENT_CLASS(AE3DCameraTarget)

namespace
{
	void SetHidden(AActor* Actor, UBOOL bHidden)
	{
		if (!Actor) return;
		if (bHidden) Actor->ActorFlags3 |= AF3_Hidden;
		else Actor->ActorFlags3 &= ~AF3_Hidden;
	}

	void SetSkin(AActor* Mesh, INT Slot, UMaterial* Material)
	{
		if (Mesh->SectionMaterials.IsValidIndex(Slot)) Mesh->SectionMaterials(Slot) = Material;
	}

	// The skin mode names which of the first two slots take Material.
	void SetSkinsByMode(AActor* Mesh, BYTE Mode, UMaterial* Material)
	{
		if (Mode == AE3DMapSystem::SKIN_Second || Mode == AE3DMapSystem::SKIN_Both) SetSkin(Mesh, 1, Material);
		if (Mode == AE3DMapSystem::SKIN_First || Mode == AE3DMapSystem::SKIN_Both) SetSkin(Mesh, 0, Material);
	}

	UBOOL SameName(const FString& A, const FString& B) { return appStricmp(*A, *B) == 0; }

	UStreamer* LevelStreamer(AActor* Actor)
	{
		return Actor->LevelInfo ? Cast<UStreamer>(Actor->LevelInfo->Streamers) : nullptr;
	}
}

void appShowMapObject(FMapObject& Object, UBOOL bShow)
{
	for (INT i = 0; i < Object.StateActors.Num(); ++i) SetHidden(Object.StateActors(i), !(bShow && i == 0));
}

// --- Loading and editing ------------------------------------------------------------------

// The stored forms are found by the arrays' own operator, so they stay outside the unnamed namespace.
static FArchive& operator<<(FArchive& Ar, FMapRoom& Room)
{
	Ar << Room.Name << Room.RoomMesh << Room.AdjacentMeshes << Room.FocusActor << Room.LegacyContent;
	return Ar << Room.Contents << Room.Zones << Room.RoomFocus << Room.AdjacentRooms << Room.Flags;
}

static FArchive& operator<<(FArchive& Ar, FMapObject& Object) { return Ar << Object.Name << Object.StateActors; }

static FArchive& operator<<(FArchive& Ar, FMapGroup& Group) { return Ar << Group.Name << Group.Objects << Group.Flags; }

namespace
{
	constexpr INT KnownRoomFlags = MAPROOM_Undiscovered | MAPROOM_Visited | MAPROOM_PlayerInside;

	UBOOL IsFinite(const FVector& V) { return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z); }

	UBOOL IndicesWithin(const TArray<INT>& Indices, INT Count)
	{
		for (INT i = 0; i < Indices.Num(); ++i)
			if (Indices(i) < 0 || Indices(i) >= Count) return 0;
		return 1;
	}
}

void AE3DMapSystem::Serialize(FArchive& Ar)
{
	AActor::Serialize(Ar);
	if (!Ar.IsError()) SerializeMap(Ar);
}

void AE3DMapSystem::SerializeMap(FArchive& Ar)
{
	Ar << Rooms;
	if (!Ar.IsError()) Ar << Groups;
	if (!Ar.IsError()) Ar << RoomOrder << RoomOrderIndices;
	if (!Ar.IsError()) Ar << BaseMaterial << OtherRoomMaterial << PlayerRoomMaterial << SelectedRoomMaterial << PlayerSelectedRoomMaterial;
	if (!Ar.IsError()) Ar << PlayerRoomSkinMode << SelectedRoomSkinMode << VisibilityMode;
	if (!Ar.IsError()) Ar << MinDistance << MaxDistance << ZoomSpeed << MinPitch << MaxPitch << TurnSpeed;
	if (!Ar.IsLoading()) return;
	// The lists are read whole before they are judged: a room may name a neighbour stored after it.
	UBOOL bSound = !Ar.IsError();
	for (INT r = 0; bSound && r < Rooms.Num(); ++r)
		bSound = !(Rooms(r).Flags & ~KnownRoomFlags) && IsFinite(Rooms(r).RoomFocus) && IndicesWithin(Rooms(r).AdjacentRooms, Rooms.Num());
	for (INT g = 0; bSound && g < Groups.Num(); ++g) bSound = !(Groups(g).Flags & ~MAPGROUP_Disabled);
	bSound = bSound && IndicesWithin(RoomOrderIndices, Rooms.Num()) && (RoomOrderIndices.Num() == 0 || RoomOrderIndices.Num() == RoomOrder.Num());
	bSound = bSound && PlayerRoomSkinMode <= SKIN_Both && SelectedRoomSkinMode <= SKIN_Both && VisibilityMode <= 2;
	bSound = bSound && std::isfinite(MinDistance) && std::isfinite(MaxDistance) && std::isfinite(ZoomSpeed) && std::isfinite(TurnSpeed);
	bSound = bSound && MinDistance >= 0.f && MinDistance <= MaxDistance && MinPitch <= MaxPitch;
	if (bSound) return;
	// A half-read map would select, show and step through rooms that are not there: it stays empty instead.
	Ar.SetError();
	GLog->Logf(TEXT("3D map %s: its stored rooms are damaged and were dropped"), GetName());
	Rooms.Empty();
	Groups.Empty();
	RoomOrder.Empty();
	RoomOrderIndices.Empty();
	SelectedRoom = 0;
	SelectedOrderIndex = 0;
	PlayerRoomSkinMode = SelectedRoomSkinMode = SKIN_Both;
	VisibilityMode = 0;
	MinDistance = MaxDistance = ZoomSpeed = Distance = TurnSpeed = 0.f;
	MinPitch = MaxPitch = 0;
}

void AE3DMapSystem::PostLoad()
{
	AActor::PostLoad();
	for (INT r = 0; r < Rooms.Num(); ++r)
	{
		FMapRoom& Room = Rooms(r);
		if (Room.LegacyContent && Room.Contents.Num() == 0)
		{
			Room.Contents.AddItem(Room.LegacyContent);
			Room.LegacyContent = nullptr;
		}
	}
}

void AE3DMapSystem::OnPropertyChanged(UObject* Property)
{
	AActor::OnPropertyChanged(Property);
	if (Property && appStricmp(Property->GetName(), TEXT("BBRoom")) == 0) AlignRooms();
}

void AE3DMapSystem::PostEditMove()
{
	AActor::PostEditMove();
	AlignRooms();
}

void AE3DMapSystem::AlignRooms()
{
	for (INT r = 0; r < Rooms.Num(); ++r)
		if (AActor* Mesh = Rooms(r).RoomMesh)
		{
			Mesh->SetLocation(Location, 1);
			Mesh->SetRotation(Rotation);
		}
}

void AE3DMapSystem::PostBeginPlay()
{
	AActor::PostBeginPlay();
	// Worked out afresh from the meshes: a saved game already holds them.
	RoomOrderIndices.Empty();
	for (INT r = 0; r < Rooms.Num(); ++r)
	{
		FMapRoom& Room = Rooms(r);
		Room.AdjacentRooms.Empty();
		if (AActor* Mesh = Room.RoomMesh; Mesh && Mesh->SectionMaterials.Num() < 2)
		{
			Mesh->SectionMaterials.Empty();
			Mesh->SectionMaterials.AddZeroed(2);
		}
		for (INT a = 0; a < Room.AdjacentMeshes.Num(); ++a)
		{
			AActor* Adjacent = Room.AdjacentMeshes(a);
			if (!Adjacent) continue;
			for (INT o = 0; o < Rooms.Num(); ++o)
				if (Rooms(o).RoomMesh == Adjacent)
				{
					Room.AdjacentRooms.AddItem(o);
					break;
				}
		}
		if (Room.Flags & MAPROOM_Undiscovered) SetHidden(Room.RoomMesh, 1);
		if (Room.FocusActor) Room.RoomFocus = Room.FocusActor->Location;
		else if (Room.RoomMesh)
		{
			UPrimitive* Shape = Room.RoomMesh->GetPrimitive();
			Room.RoomFocus = Shape ? Shape->BoundingBox.TransformBy(Room.RoomMesh->GetLocalToWorldMatrix()).GetCenter() : Room.RoomMesh->Location;
		}
	}
	for (INT g = 0; g < Groups.Num(); ++g)
		for (INT o = 0; o < Groups(g).Objects.Num(); ++o) appShowMapObject(Groups(g).Objects(o), 0);
	for (INT i = 0; i < RoomOrder.Num(); ++i)
	{
		INT Index = 0;
		for (INT r = 0; r < Rooms.Num(); ++r)
			if (RoomOrder(i) && Rooms(r).RoomMesh == RoomOrder(i))
			{
				Index = r;
				break;
			}
		RoomOrderIndices.AddItem(Index);
	}
}

// --- Opening and closing ------------------------------------------------------------------

void AE3DMapSystem::SetActive(AEPlayerController* Controller, UBOOL bShow)
{
	bActive = bShow;
	Viewer = Controller;
	if (Controller) Controller->bMapView = Controller->bMapInput = bShow ? 1 : 0;
	Distance = MaxDistance;
	SelectedRoom = 0;
	for (INT r = 0; r < Rooms.Num(); ++r)
		if (Rooms(r).Flags & MAPROOM_PlayerInside)
		{
			SelectedRoom = r;
			break;
		}
	SelectedOrderIndex = std::max(0, RoomOrderIndices.FindItemIndex(SelectedRoom));
	if (UStreamer* Streamer = LevelStreamer(this)) Streamer->SetZoneStreaming(!bShow, UStreamer::STREAM_Textures);
	if (Controller && bShow)
	{
		Controller->MapSavedRotation = Controller->Rotation;
		Controller->MapSavedZone = Controller->Region.ZoneNumber;
		Controller->eventActorGotoState(reinterpret_cast<AActor*>(Controller->PlayerCam), FName(TEXT("s_Fixed")));
		Controller->SetRequestMode(this, MapControlMode);
		if (const FMapRoom* Room = SelectedRoomPtr()) FocusPoint = Room->RoomFocus;
		PlaceViewer();
	}
	else if (Controller)
	{
		Controller->SetRotation(Controller->MapSavedRotation);
		if (Controller->MapSavedZone >= 0 && Controller->MapSavedZone <= 255) Controller->Region.ZoneNumber = static_cast<BYTE>(Controller->MapSavedZone);
		Controller->MapSavedZone = -1;
		Controller->eventActorGotoState(reinterpret_cast<AActor*>(Controller->PlayerCam), FName(TEXT("s_Following")));
		Controller->RemoveControlRequest(this);
	}
	// The players wait while the streamer catches up with the model; the tick lets them go.
	appSetPlayersPaused(this, 1);
	for (INT g = 0; g < Groups.Num(); ++g)
		for (INT o = 0; o < Groups(g).Objects.Num(); ++o)
			for (AActor* Actor : Groups(g).Objects(o).StateActors)
				if (Actor)
				{
					// The model's markers tick only while someone looks at them.
					if (bShow) Actor->ActorFlags1 &= ~AF1_DormantWhenUnseen;
					else Actor->ActorFlags1 |= AF1_DormantWhenUnseen;
				}
	UpdateRoomMaterials();
	UpdateRoomVisibility();
}

UBOOL AE3DMapSystem::HasRoomContent() const
{
	for (INT r = 0; r < Rooms.Num(); ++r)
		for (INT c = 0; c < Rooms(r).Contents.Num(); ++c)
			if (Rooms(r).Contents(c)) return 1;
	return 0;
}

// --- The view -----------------------------------------------------------------------------

UBOOL AE3DMapSystem::Tick(FLOAT DeltaSeconds, INT TickType)
{
	if (!AActor::Tick(DeltaSeconds, TickType)) return 0;
	if (Viewer && Viewer->bPlayersPaused)
	{
		UStreamer* Streamer = LevelStreamer(this);
		if (Streamer && Streamer->IsStreaming(0, Level ? Level->TimeSeconds : 0.0)) return 1;
		appSetPlayersPaused(this, 0);
		if (!bActive)
		{
			Viewer = nullptr;
			return 1;
		}
	}
	else if (!bActive) return 1;
	if (!Viewer) return 1;
	UpdateRoomMaterials();
	TurnView(DeltaSeconds);
	ReadZoom(DeltaSeconds);
	if (Viewer->bMapToggleVisibility)
	{
		VisibilityMode = VisibilityMode == 0 ? 2 : VisibilityMode == 2 ? 1 : 0;
		Viewer->bMapToggleVisibility = 0;
		UpdateRoomVisibility();
	}
	GlideFocus(DeltaSeconds);
	PlaceViewer();
	CycleSelectedRoom();
	return 1;
}

void AE3DMapSystem::TurnView(FLOAT DeltaSeconds)
{
	FRotator View = Viewer->Rotation;
	if ((Viewer->InputTurn != 0.f || Viewer->InputLookUp != 0.f) && Viewer->bMapLookEnabled)
	{
		View.Yaw = appTruncToInt(Viewer->InputTurn * TurnSpeed * DeltaSeconds + View.Yaw);
		View.Pitch = appTruncToInt(View.Pitch - Viewer->InputLookUp * TurnSpeed * DeltaSeconds);
	}
	if (View.Pitch < MinPitch) View.Pitch = MinPitch;
	else if (View.Pitch >= MaxPitch) View.Pitch = MaxPitch;
	Viewer->SetRotation(View);
}

void AE3DMapSystem::ReadZoom(FLOAT DeltaSeconds)
{
	auto Clamped = [this](FLOAT D) { return std::clamp(D, MinDistance, std::max(MinDistance, MaxDistance)); };
	if (Viewer->MapZoomAxis != 0.f) Distance = Clamped(Distance - DeltaSeconds * ZoomSpeed * Viewer->MapZoomAxis);
	if (Viewer->bMapZoomIn)
	{
		Distance = Clamped(Distance - DeltaSeconds * ZoomSpeed);
		Viewer->bMapZoomIn = 0;
	}
	if (Viewer->bMapZoomOut)
	{
		Distance = Clamped(Distance + DeltaSeconds * ZoomSpeed);
		Viewer->bMapZoomOut = 0;
	}
}

void AE3DMapSystem::GlideFocus(FLOAT DeltaSeconds)
{
	const FMapRoom* Room = SelectedRoomPtr();
	if (!Room) return;
	const FVector Towards = Room->RoomFocus - FocusPoint;
	const FLOAT Gap = Towards.Size();
	const FLOAT Step = 5.f * std::clamp(Gap, 10.f, 100.f) * DeltaSeconds;
	FocusPoint = Step >= Gap ? Room->RoomFocus : FocusPoint + Towards * (Step / Gap);
}

void AE3DMapSystem::PlaceViewer()
{
	if (Viewer) Viewer->SetLocation(FocusPoint - Viewer->Rotation.Vector() * Distance, 1);
}

void AE3DMapSystem::CycleSelectedRoom()
{
	// The requests are the viewer's: a map nobody opened has none.
	if (!Viewer) return;
	const UBOOL bPrevious = Viewer->bMapPreviousRoom != 0, bNext = Viewer->bMapNextRoom != 0;
	if (!bPrevious && !bNext) return;
	Viewer->bMapPreviousRoom = Viewer->bMapNextRoom = 0;
	for (;;)
	{
		if (bPrevious && SelectedOrderIndex > 0) --SelectedOrderIndex;
		else if (bNext && SelectedOrderIndex < RoomOrderIndices.Num() - 1) ++SelectedOrderIndex;
		else return;
		// A bad index of the order names no room: it is passed over like an undiscovered one.
		const INT Room = RoomOrderIndices(SelectedOrderIndex);
		if (!Rooms.IsValidIndex(Room) || (Rooms(Room).Flags & MAPROOM_Undiscovered) || Room == SelectedRoom) continue;
		SelectedRoom = Room;
		UpdateRoomMaterials();
		UpdateRoomVisibility();
		return;
	}
}

// --- What the rooms show ------------------------------------------------------------------

FMapRoom* AE3DMapSystem::SelectedRoomPtr()
{
	return Rooms.IsValidIndex(SelectedRoom) ? &Rooms(SelectedRoom) : nullptr;
}

void AE3DMapSystem::UpdateRoomMaterials()
{
	for (INT r = 0; r < Rooms.Num(); ++r)
	{
		AActor* Mesh = Rooms(r).RoomMesh;
		if (!Mesh) continue;
		SetSkin(Mesh, 1, BaseMaterial);
		const UBOOL bSelected = r == SelectedRoom;
		if (Rooms(r).Flags & MAPROOM_PlayerInside) SetSkinsByMode(Mesh, PlayerRoomSkinMode, bSelected ? PlayerSelectedRoomMaterial : PlayerRoomMaterial);
		else if (bSelected) SetSkinsByMode(Mesh, SelectedRoomSkinMode, SelectedRoomMaterial);
		else SetSkin(Mesh, 0, OtherRoomMaterial);
	}
}

void AE3DMapSystem::UpdateRoomVisibility()
{
	for (INT r = 0; r < Rooms.Num(); ++r)
	{
		const FMapRoom& Room = Rooms(r);
		if (!Room.RoomMesh || (Room.Flags & MAPROOM_Undiscovered)) continue;
		if (VisibilityMode == 0) SetHidden(Room.RoomMesh, 0);
		else if (VisibilityMode == 1) SetHidden(Room.RoomMesh, !(r == SelectedRoom || Room.AdjacentRooms.ContainsItem(SelectedRoom)));
		else if (VisibilityMode == 2) SetHidden(Room.RoomMesh, r != SelectedRoom);
	}
}

void AE3DMapSystem::SetVisibilityMode(BYTE Mode)
{
	VisibilityMode = Mode;
	UpdateRoomVisibility();
}

// --- What gameplay tells the map ----------------------------------------------------------

void AE3DMapSystem::SetPlayerZone(UObject* Zone)
{
	for (INT r = 0; r < Rooms.Num(); ++r)
	{
		FMapRoom& Room = Rooms(r);
		Room.Flags &= ~MAPROOM_PlayerInside;
		if (!Zone || !Room.Zones.ContainsItem(Zone)) continue;
		Room.Flags |= MAPROOM_Visited | MAPROOM_PlayerInside;
		if (Room.Flags & MAPROOM_Undiscovered)
		{
			SetHidden(Room.RoomMesh, 0);
			Room.Flags &= ~MAPROOM_Undiscovered;
		}
	}
	UpdateRoomMaterials();
	UpdateRoomVisibility();
}

void AE3DMapSystem::RevealRoom(const FString& Name, UBOOL bShow)
{
	for (INT r = 0; r < Rooms.Num(); ++r)
	{
		FMapRoom& Room = Rooms(r);
		if (!SameName(Room.Name, Name)) continue;
		if (bShow) Room.Flags &= ~MAPROOM_Undiscovered;
		SetHidden(Room.RoomMesh, !bShow);
		return;
	}
}

void AE3DMapSystem::ShowMapGroup(const FString& Name, UBOOL bShow)
{
	for (INT g = 0; g < Groups.Num(); ++g)
	{
		FMapGroup& Group = Groups(g);
		if (!SameName(Group.Name, Name)) continue;
		for (INT o = 0; o < Group.Objects.Num(); ++o) appShowMapObject(Group.Objects(o), bShow);
		if (!bShow) Group.Flags |= MAPGROUP_Disabled;
		return;
	}
}

FMapObject* AE3DMapSystem::FindMapObject(const FString& Name)
{
	for (INT g = 0; g < Groups.Num(); ++g)
	{
		if (Groups(g).Flags & MAPGROUP_Disabled) continue;
		for (INT o = 0; o < Groups(g).Objects.Num(); ++o)
			if (SameName(Groups(g).Objects(o).Name, Name)) return &Groups(g).Objects(o);
	}
	return nullptr;
}

void AE3DMapSystem::ShowMapObject(const FString& Name, UBOOL bShow)
{
	if (FMapObject* Object = FindMapObject(Name)) appShowMapObject(*Object, bShow);
}

void AE3DMapSystem::SetMapObjectState(const FString& Name, INT State)
{
	if (FMapObject* Object = FindMapObject(Name))
		for (INT i = 0; i < Object->StateActors.Num(); ++i) SetHidden(Object->StateActors(i), i != State);
}

// --- What the level's scenes and its level information change ------------------------

namespace
{
	const FLevelMapLink GMapSystemLink = {
		[](AActor* Map, const FString& Name, UBOOL bShow)
		{
			if (AE3DMapSystem* System = Cast<AE3DMapSystem>(Map)) System->ShowMapObject(Name, bShow);
		},
		[](AActor* Map, const FString& Name, INT Index)
		{
			if (AE3DMapSystem* System = Cast<AE3DMapSystem>(Map)) System->SetMapObjectState(Name, Index);
		},
		[](AActor* Map, const FString& Name, UBOOL bShow)
		{
			if (AE3DMapSystem* System = Cast<AE3DMapSystem>(Map)) System->RevealRoom(Name, bShow);
		},
		[](AActor* Map, UObject* Zone)
		{
			if (AE3DMapSystem* System = Cast<AE3DMapSystem>(Map)) System->SetPlayerZone(Zone);
		},
	};
	const UBOOL GMapSystemLinkInstalled = (appInstallLevelMapLink(&GMapSystemLink), 1);
}

// --- What script calls -------------------------------------------------------------------

namespace
{
	// The zone is read whatever the object is, so the calling code stays in step.
	void intAE3DMapSystemexecSetPlayerZone(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Result;
		P_GET(UObject*, Zone)
		P_FINISH
		if (AE3DMapSystem* Map = Cast<AE3DMapSystem>(Self))
			Map->SetPlayerZone(Zone);
		else
			Stack.Logf(NAME_ScriptWarning, TEXT("SetPlayerZone was called on an object that is no 3D map"));
	}

	FNativeSymbol GMapSystemSymbols[] = {
		{TEXT("intAE3DMapSystemexecSetPlayerZone"), &intAE3DMapSystemexecSetPlayerZone},
		{nullptr, nullptr},
	};
}

void* appFindMapSystemNativeSymbol(const TCHAR* Symbol)
{
	return appFindNativeSymbolIn(GMapSystemSymbols, Symbol);
}

namespace
{
	// Binding by name asks every installed look-up; the map's goes in with the program.
	const UBOOL GMapSystemSymbolsInstalled = appInstallNativeSymbolLookup(&appFindMapSystemNativeSymbol);
}
