/*
 * Furnishes room A with a breakable pane and a med kit on the wall. Each gets two box meshes, one
 * for how it looks at first and one for later use: the pane's broken look, the kit's items. The
 * actor is then spawned and given its meshes and numbers, and the kit also gets an interaction
 * actor tied to it. The pane is placed first, and if it fails the kit is not tried.
 */
#include "MapGlassMedKit.h"

#include "MapStaticMeshes.h"

#include "core/Math/Color.h"
#include "engine/Level/CollisionChannels.h"
#include "engine/Level/Level.h"
#include "engine/Mesh/StaticMesh.h"
#include "gameplay/Interactions/MedKitInteraction.h"
#include "gameplay/Objects/Glass.h"
#include "gameplay/Objects/MedKit.h"

namespace
{
	// A med item's box, and where the two stand inside the kit's front.
	const FVector MedItemHalfSize(2.f, 4.f, 6.f);
	// Offsets in the kit's own frame. With a half width of 4 the items span Y from -11 to -3 and
	// from 3 to 11, inside the box's 16, with a gap of 6 between them.
	const FVector MedItemSlots[] = {FVector(2.f, -7.f, 0.f), FVector(2.f, 7.f, 0.f)};
	// The use reaches this far round the box.
	constexpr FLOAT MedKitUseRadius = 40.f;

	bool PlacePane(UObject* Package, ULevel* Level, FString& Error)
	{
		using namespace FirstMap;
		UStaticMesh* Clear = appBuildBoxMesh(Package, TEXT("RoomAGlassPane"), GlassPaneHalfSize, FColor(170, 205, 220, 255), Error);
		// The broken mesh has the clear one's half size, so the pane keeps its outline when its
		// look changes.
		UStaticMesh* Crazed = Clear ? appBuildBoxMesh(Package, TEXT("RoomAGlassPaneBroken"), GlassPaneHalfSize, FColor(228, 232, 236, 255), Error) : nullptr;
		if (!Crazed) return false;
		AEGlass* Pane = Cast<AEGlass>(Level->SpawnActor(AEGlass::StaticClass(), NAME_None, GlassPaneAt, FRotator(0, GlassPaneYaw, 0)));
		if (!Pane)
		{
			Error = TEXT("the pane of glass found no room in room A");
			return false;
		}
		Pane->SetStaticMesh(Clear);
		Pane->SetDrawType(DrawAsStaticMesh);
		// Shots, thrown things and pawns meet its mesh.
		Pane->ColType = BlocksEveryChannel;
		// The preset fills the responses from ColType, so ColType has to be set first.
		appApplyCollisionPreset(Pane->ColType, Pane->ChannelResponse);
		Pane->SetCollision(1);
		Pane->BreakSpeed = GlassPaneBreakSpeed;
		Pane->DamageFlags |= GDF_Destructible;
		Pane->HitPoints = Pane->InitialHitPoints = GlassPaneHitPoints;
		// Broken, it shows crazed.
		FDamageMesh Broken;
		Broken.Mesh = Crazed;
		Broken.Percent = 100.f;
		Pane->DamageMeshes.AddItem(Broken);
		return true;
	}

	bool PlaceMedKit(UObject* Package, ULevel* Level, FString& Error)
	{
		using namespace FirstMap;
		UStaticMesh* Box = appBuildBoxMesh(Package, TEXT("MedKitBox"), MedKitHalfSize, FColor(235, 235, 230, 255), Error);
		UStaticMesh* Item = Box ? appBuildBoxMesh(Package, TEXT("MedKitItem"), MedItemHalfSize, FColor(200, 40, 40, 255), Error) : nullptr;
		if (!Item) return false;
		// The quarter turn lays the box's depth along Y. Its half depth of 5 equals the offset in
		// MedKitAt, which puts its back exactly at StepX.
		AEMedKit* Kit = Cast<AEMedKit>(Level->SpawnActor(AEMedKit::StaticClass(), NAME_None, MedKitAt, FRotator(0, MedKitYaw, 0)));
		if (!Kit)
		{
			Error = TEXT("the med kit found no room on room A's wall");
			return false;
		}
		Kit->SetStaticMesh(Box);
		Kit->SetDrawType(DrawAsStaticMesh);
		// The count must agree with MedItemSlots, which has two entries; at 25 each the kit heals
		// 50 in all.
		Kit->ItemCount = MedKitItems;
		Kit->HealAmount = MedKitHeal;
		for (const FVector& At : MedItemSlots)
		{
			FMedItemSlot Slot;
			Slot.Mesh = Item;
			Slot.RelLocation = At;
			Kit->ItemSlots.AddItem(Slot);
		}
		// Its use rides on the box; the box lays its items out and hangs its lid as play begins.
		AEMedKitInteraction* Use = Cast<AEMedKitInteraction>(
			Level->SpawnActor(AEMedKitInteraction::StaticClass(), NAME_None, MedKitAt, Kit->Rotation, nullptr, 1, 0, Kit));
		if (!Use)
		{
			Error = TEXT("the med kit's use found no room");
			return false;
		}
		// The link is made from the use's side: it is based on the kit and also holds a pointer to
		// it.
		Use->SetBase(Kit);
		Use->MedKit = Kit;
		Use->SetCollisionSize(MedKitUseRadius, MedKitUseRadius, 1);
		return true;
	}
}

bool appPlaceFirstMapGlassAndMedKit(UObject* Package, ULevel* Level, FString& Error)
{
	if (!Level)
	{
		Error = TEXT("no level to place the glass and the med kit in");
		return false;
	}
	return PlacePane(Package, Level, Error) && PlaceMedKit(Package, Level, Error);
}
