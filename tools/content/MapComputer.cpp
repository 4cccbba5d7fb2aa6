/*
 * Builds a usable terminal from three actors: a body that blocks, a screen above it and the
 * interaction a player works it by. The body is the centre of it all, holding the entries and the
 * pointers to the other two. The level's security camera must be placed before this runs, because
 * one entry looks through it. A failure at any step returns false, and the actors spawned until
 * then stay in the level.
 */
#include "MapComputer.h"

#include "MapStaticMeshes.h"

#include "core/Math/Color.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/CollisionChannels.h"
#include "engine/Level/Level.h"
#include "engine/Level/StaticMeshActor.h"
#include "engine/Mesh/StaticMesh.h"
#include "gameplay/Interactions/ComputerInteractions.h"
#include "gameplay/Objects/Computer.h"
#include "gameplay/Objects/ComputerAccess.h"
#include "gameplay/Objects/SecurityCamera.h"

namespace
{
	// The map's localisation file holds the texts under these keys.
	constexpr const TCHAR* MemoKey = TEXT("GuardMemo");
	constexpr const TCHAR* CameraKey = TEXT("RoomBCamera");

	// Takes the first camera in the actor list, so it is room B's only while no other camera comes
	// before it.
	AEBaseCam* RoomBCamera(ULevel* Level)
	{
		for (AActor* A : Level->Actors)
			if (AEBaseCam* Camera = Cast<AEBaseCam>(A)) return Camera;
		return nullptr;
	}

	AStaticMeshActor* PlaceScreen(UObject* Package, ULevel* Level, FString& Error)
	{
		using namespace FirstMap;
		UStaticMesh* Mesh = appBuildBoxMesh(Package, TEXT("ComputerScreen"), ComputerScreenHalfSize, FColor(40, 90, 70, 255), Error);
		if (!Mesh) return nullptr;
		AStaticMeshActor* Screen =
			Cast<AStaticMeshActor>(Level->SpawnActor(AStaticMeshActor::StaticClass(), NAME_None, ComputerScreenAt, FRotator(0, ComputerYaw, 0)));
		if (!Screen)
		{
			Error = TEXT("the computer's screen found no room");
			return nullptr;
		}
		Screen->SetStaticMesh(Mesh);
		Screen->SetDrawType(DrawAsStaticMesh);
		// Its size tells the use how far round it the player reaches it; the body below takes the bumps.
		Screen->SetCollisionSize(ComputerScreenHalfSize.Y, ComputerScreenHalfSize.Z);
		return Screen;
	}

	bool AddEntries(AEComputerSystem* Computer, ULevel* Level, FString& Error)
	{
		// Looked up before either entry is made, so a level with no camera leaves the computer's
		// list empty.
		AEBaseCam* Camera = RoomBCamera(Level);
		if (!Camera)
		{
			Error = TEXT("the computer has no camera to look through");
			return false;
		}
		UComputerEmail* Memo = ConstructObject<UComputerEmail>(UComputerEmail::StaticClass(), Level);
		// All five fields start as the memo's key and then get their own ending, so the sender's
		// text is looked up as GuardMemoFrom and the body as GuardMemoBody. The file's keys must
		// match these joined names.
		for (FString* Field : {&Memo->From, &Memo->To, &Memo->Date, &Memo->Subject, &Memo->Body}) *Field = MemoKey;
		Memo->From += TEXT("From");
		Memo->To += TEXT("To");
		Memo->Date += TEXT("Date");
		Memo->Subject += TEXT("Subject");
		Memo->Body += TEXT("Body");
		Memo->TypeText = TEXT("TypeEmail");
		UComputerObjectControl* View = ConstructObject<UComputerObjectControl>(UComputerObjectControl::StaticClass(), Level);
		View->Title = CameraKey;
		View->TypeText = TEXT("TypeCamera");
		View->Cameras.AddItem(Camera);
		// Added together at the end, the memo first and the camera second.
		Computer->PublicComponents.AddItem(Memo);
		Computer->PublicComponents.AddItem(View);
		return true;
	}
}

bool appPlaceFirstMapComputer(UObject* Package, ULevel* Level, FString& Error)
{
	using namespace FirstMap;
	if (!Level)
	{
		Error = TEXT("no level to place the computer in");
		return false;
	}
	UStaticMesh* Body = appBuildBoxMesh(Package, TEXT("ComputerBody"), ComputerHalfSize, FColor(150, 150, 155, 255), Error);
	if (!Body) return false;
	AEComputerSystem* Computer =
		Cast<AEComputerSystem>(Level->SpawnActor(AEComputerSystem::StaticClass(), NAME_None, ComputerAt, FRotator(0, ComputerYaw, 0)));
	if (!Computer)
	{
		Error = TEXT("the computer found no room against room A's wall");
		return false;
	}
	Computer->SetStaticMesh(Body);
	Computer->SetDrawType(DrawAsStaticMesh);
	// Set before the preset is applied, since the preset takes the type and fills in the channel
	// responses from it.
	Computer->ColType = BlocksEveryChannel;
	appApplyCollisionPreset(Computer->ColType, Computer->ChannelResponse);
	// The radius is the half width of 24, not the half depth of 10, so the sides are covered as
	// well. The half height of 40 equals the centre's height above the floor, so the collision
	// reaches down to it.
	Computer->SetCollisionSize(ComputerHalfSize.Y, ComputerHalfSize.Z);
	Computer->SetCollision(1);
	// Nobody shuts it down: its screen is all it offers.
	Computer->ComputerFlags |= CF_CannotShutDown;
	AStaticMeshActor* Screen = PlaceScreen(Package, Level, Error);
	if (!Screen || !AddEntries(Computer, Level, Error)) return false;
	Computer->Monitor = Screen;
	// Its use rides on the screen once play begins.
	AEComputerInteraction* Use = Cast<AEComputerInteraction>(
		Level->SpawnActor(AEComputerInteraction::StaticClass(), NAME_None, ComputerScreenAt, Computer->Rotation, nullptr, 1, 0, Computer));
	if (!Use)
	{
		Error = TEXT("the computer's use found no room");
		return false;
	}
	// Set last, when body, screen and entries are all in place.
	Computer->InteractionZone = Use;
	return true;
}
