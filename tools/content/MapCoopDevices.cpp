/*
 * Fills the level with the co-operative map's devices, each a coloured box mesh on a spawned
 * actor, then tunes it and links it to its parts and uses. Everything goes through one FPlacer,
 * whose Error string is the shared state: once it holds text, later meshes and spawns yield null
 * and the remaining steps run through without placing more. Within a step a device comes before
 * its use, because the use takes the device as its owner and the two are then pointed at each
 * other. The belt and weather steps look up the conveyor and the lightning spawned here, so they
 * must run after this one.
 */
#include "MapCoopDevices.h"

#include "MapStaticMeshes.h"

#include "core/Math/Color.h"
#include "engine/Level/Level.h"
#include "engine/Mesh/StaticMesh.h"
#include "gameplay/Interactions/CraneInteraction.h"
#include "gameplay/Interactions/CryoTankInteraction.h"
#include "gameplay/Interactions/DetonatorInteraction.h"
#include "gameplay/Interactions/HandCuffsInteraction.h"
#include "gameplay/Inventory/CryoBloodVial.h"
#include "gameplay/Objects/AnimatedObject.h"
#include "gameplay/Objects/Car.h"
#include "gameplay/Objects/Conveyor.h"
#include "gameplay/Objects/CraneController.h"
#include "gameplay/Objects/CraneControllerStick.h"
#include "gameplay/Objects/CruiseMissile.h"
#include "gameplay/Objects/CryoTank.h"
#include "gameplay/Objects/Detonator.h"
#include "gameplay/Objects/HandCuffs.h"
#include "gameplay/Objects/Helicopter.h"
#include "gameplay/Objects/IFVTank.h"
#include "gameplay/Objects/Lightning.h"
#include "gameplay/Objects/Mope.h"
#include "gameplay/Objects/SmallObjects.h"

namespace
{
	// One placing step: its meshes and actors come from here, and the first failure is kept in Error.
	struct FPlacer
	{
		UObject* Package;
		ULevel* Level;
		FString& Error;

		// Relies on appBuildBoxMesh writing Error when it fails. Device returns null for a missing
		// mesh without a message of its own, and the final result is judged by Error alone.
		UStaticMesh* Mesh(const TCHAR* Name, const FVector& HalfSize, FColor Color)
		{
			return Error.IsEmpty() ? appBuildBoxMesh(Package, Name, HalfSize, Color, Error) : nullptr;
		}
		// Returns null both after an earlier failure and when this spawn fails, so callers must
		// test the result before using it. What is only the wording for the message; the first
		// message is kept because later calls leave at the check.
		template <class T> T* Spawn(const TCHAR* What, const FVector& At, INT Yaw = 0, AActor* Owner = nullptr)
		{
			if (!Error.IsEmpty()) return nullptr;
			T* A = Cast<T>(Level->SpawnActor(T::StaticClass(), NAME_None, At, FRotator(0, Yaw, 0), nullptr, 1, 0, Owner));
			if (!A) Error = FString::Printf(TEXT("the %s found no room in the co-operative map"), What);
			return A;
		}
		// A device drawn as a box of its own colour.
		template <class T> T* Device(const TCHAR* What, const TCHAR* MeshName, const FVector& At, const FVector& HalfSize, FColor Color, INT Yaw = 0)
		{
			// The mesh is made first, so a failed mesh leaves no bare actor behind in the level.
			UStaticMesh* Body = Mesh(MeshName, HalfSize, Color);
			T* A = Body ? Spawn<T>(What, At, Yaw) : nullptr;
			if (!A) return nullptr;
			A->SetStaticMesh(Body);
			A->SetDrawType(DrawAsStaticMesh);
			// Collision is an upright cylinder: the radius is the larger horizontal half size and
			// the height is the half height. The missile's box of 20 by 50 by 40 gets radius 50
			// and height 40, so it also blocks 30 units beyond its narrow sides. The size is set
			// after the spawn, which therefore cannot take it into account.
			A->SetCollisionSize(HalfSize.X > HalfSize.Y ? HalfSize.X : HalfSize.Y, HalfSize.Z);
			return A;
		}
	};

	void PlaceMissile(FPlacer& P)
	{
		using namespace FirstMap;
		AECruiseMissile* Missile = P.Device<AECruiseMissile>(TEXT("cruise missile"), TEXT("MissileBody"), MissileAt, FVector(20.f, 50.f, 40.f), FColor(90, 95, 80, 255));
		if (!Missile) return;
		// Part meshes are assigned without a test. If one fails the record holds null, but Error
		// is then set and the whole placing reports failure.
		Missile->HatchDesc.Mesh = P.Mesh(TEXT("MissileHatch"), FVector(16.f, 16.f, 2.f), FColor(120, 120, 110, 255));
		// 42 is the body's half height of 40 plus the hatch's 2, so the hatch lies flush on top.
		// The payload at -10 with half height 8 spans -18 to -2, inside the body.
		Missile->HatchDesc.RelativeLocation = FVector(0.f, 0.f, 42.f);
		Missile->PayloadDesc.Mesh = P.Mesh(TEXT("MissilePayload"), FVector(8.f, 8.f, 8.f), FColor(200, 60, 40, 255));
		Missile->PayloadDesc.RelativeLocation = FVector(0.f, 0.f, -10.f);
		Missile->HatchTravel = 20.f;
		Missile->PayloadTravel = 30.f;
		Missile->Countdown = 10.f;
	}

	void PlaceCryoTank(FPlacer& P)
	{
		using namespace FirstMap;
		AECryoTank* Tank = P.Device<AECryoTank>(TEXT("cryo tank"), TEXT("CryoTankBody"), CryoTankAt, FVector(28.f, 28.f, 50.f), FColor(150, 200, 230, 255));
		if (!Tank) return;
		// Must agree with the number of pairs added to Formula below. Each of those pairs names a
		// colour of SideAColors first and one of SideBColors second; a new pair has to keep that
		// order and use colours listed for its side.
		Tank->PairCount = 2;
		Tank->Attempts = 3;
		Tank->Doses = 3;
		Tank->PartnerWindow = 3.f;
		Tank->ResetTime = 5.f;
		Tank->DrainTime = 2.f;
		Tank->BloodType = CoopCryoBloodType;
		for (BYTE C : {CRYO_Green, CRYO_Red, CRYO_Violet}) Tank->SideAColors.AddItem(C);
		for (BYTE C : {CRYO_Blue, CRYO_Yellow, CRYO_Aqua}) Tank->SideBColors.AddItem(C);
		// The map's own formula, so that both players' games read the same notes.
		Tank->Formula.AddItem(FCryoColorPair{CRYO_Red, CRYO_Aqua});
		Tank->Formula.AddItem(FCryoColorPair{CRYO_Green, CRYO_Blue});
		// If the holder fails, Error is set and the first use below comes back null, so the
		// function leaves before a null holder is stored in a use.
		AActor* Holder = P.Device<AEGameplayObject>(TEXT("cryo tank's vial holder"), TEXT("CryoVialHolder"), CryoTankAt + FVector(0.f, 34.f, 10.f),
			FVector(4.f, 4.f, 8.f), FColor(60, 60, 70, 255));
		// A side each, left and right of the tank.
		for (FLOAT Side : {-1.f, 1.f})
		{
			// The uses stand 44 units to either side in X and 30 in front of the tank's centre.
			// The tank's centre is 50 above the floor, so -34 puts them 16 above it.
			AECryoTankInteraction* Use = P.Spawn<AECryoTankInteraction>(TEXT("cryo tank's use"), CryoTankAt + FVector(44.f * Side, 30.f, -34.f), 16384, Tank);
			if (!Use) return;
			Use->CryoTank = Tank;
			Use->VialHolder = Holder;
			// Both uses name the tank, but the tank keeps one zone: the first made, at Side -1, if
			// it had none before.
			if (!Tank->InteractionZone) Tank->InteractionZone = Use;
		}
		// 46 below the tank's centre is 4 above the floor, the vial's own half height, so it rests
		// on the floor.
		AECryoBloodVial* Vial = P.Device<AECryoBloodVial>(TEXT("blood vial"), TEXT("CryoBloodVial"), CryoTankAt + FVector(70.f, 60.f, -46.f),
			FVector(2.f, 2.f, 4.f), FColor(170, 20, 30, 255));
		if (Vial) Vial->BloodType = CoopCryoBloodType;
	}

	void PlaceDetonators(FPlacer& P)
	{
		using namespace FirstMap;
		// Filled only as each detonator is complete with its use. An early return leaves the
		// partners unlinked, so the links after the loop never meet a null entry.
		AEDetonator* Pair[2] = {};
		for (INT i = 0; i < 2; ++i)
		{
			// Against the south wall, facing into the room.
			AEDetonator* D = P.Device<AEDetonator>(TEXT("detonator"), i ? TEXT("DetonatorBodyB") : TEXT("DetonatorBodyA"), DetonatorAt[i],
				FVector(4.f, 14.f, 18.f), FColor(70, 70, 75, 255), 16384);
			if (!D) return;
			D->OnTime = 1.f;
			D->OffTime = 0.5f;
			D->GraceTime = 2.f;
			D->Countdown = 10.f;
			// Reads back the mesh that Device has just set, so this must stay after the Device
			// call.
			D->DetonatorMeshes.AddItem(D->StaticMesh);
			// The detonator hangs 110 above the floor, so -94 brings its use to 16 above it, 40
			// out from the wall side. The yaw of -16384 is a quarter turn opposite to the
			// detonator's, so the two face each other.
			AEDetonatorInteraction* Use = P.Spawn<AEDetonatorInteraction>(TEXT("detonator's use"), DetonatorAt[i] + FVector(0.f, 40.f, -94.f), -16384, D);
			if (!Use) return;
			Use->Detonator = D;
			D->InteractionZone = Use;
			Pair[i] = D;
		}
		Pair[0]->Partner = Pair[1];
		Pair[1]->Partner = Pair[0];
	}

	void PlaceSmallObjects(FPlacer& P)
	{
		using namespace FirstMap;
		AEWallMine* Mine = P.Device<AEWallMine>(TEXT("wall mine"), TEXT("WallMine"), FVector(-60.f, -507.f, RoomAFloor + 120.f), FVector(3.f, 8.f, 8.f),
			FColor(50, 70, 40, 255), 16384);
		// Adds the flag to those the mine already has rather than replacing them.
		if (Mine) Mine->MineFlags |= WMF_SeenInDarkness;
		P.Device<AEFlare>(TEXT("flare"), TEXT("Flare"), FVector(60.f, -400.f, RoomAFloor + 3.f), FVector(8.f, 2.f, 2.f), FColor(200, 40, 30, 255));
		P.Device<AEMope>(TEXT("mop"), TEXT("Mop"), FVector(-60.f, -495.f, RoomAFloor + 50.f), FVector(2.f, 2.f, 50.f), FColor(140, 110, 70, 255));
		P.Device<AEChair>(TEXT("chair"), TEXT("Chair"), FVector(80.f, -440.f, RoomAFloor + 24.f), FVector(14.f, 14.f, 24.f), FColor(110, 80, 60, 255));
		// The chair is 48 high, its half height of 24 being also its height above the floor. The
		// cuffs at 50 with half height 1 have their underside at 49, just over it.
		AEHandCuffs* Cuffs = P.Device<AEHandCuffs>(TEXT("handcuffs"), TEXT("HandCuffs"), FVector(80.f, -440.f, RoomAFloor + 50.f), FVector(6.f, 3.f, 1.f),
			FColor(180, 180, 190, 255));
		if (!Cuffs) return;
		// A fixed sequence of digits, the same on every build: 3, 0, 7, 4, 1 and so on. As 7
		// shares no factor with 10, no digit comes twice within ten places.
		for (INT i = 0; i < PICK_LOCK_VALUE_COUNT; ++i) Cuffs->LockValues[i] = (i * 7 + 3) % 10;
		AEHandCuffsInteraction* Use = P.Spawn<AEHandCuffsInteraction>(TEXT("handcuffs' use"), Cuffs->Location, 0, Cuffs);
		if (Use) Cuffs->InteractionZone = Use;
	}

	void PlaceCrane(FPlacer& P)
	{
		using namespace FirstMap;
		AECraneController* Desk = P.Device<AECraneController>(TEXT("crane desk"), TEXT("CraneDesk"), CraneDeskAt, FVector(20.f, 30.f, 40.f),
			FColor(200, 170, 40, 255), 32768);
		if (!Desk) return;
		const FLOAT Top = Ceiling - 20.f;
		// Rail, trolley and claw share the desk's X and Y and hang below one another. The
		// trolley's centre is 12 under the rail's, the sum of their half heights of 6, so they
		// touch.
		Desk->Rail = P.Device<AEGameplayObject>(TEXT("crane rail"), TEXT("CraneRail"), FVector(1960.f, -250.f, Top), FVector(8.f, 200.f, 6.f), FColor(160, 160, 60, 255));
		Desk->LilRail = P.Device<AEGameplayObject>(TEXT("crane trolley"), TEXT("CraneTrolley"), FVector(1960.f, -250.f, Top - 12.f), FVector(40.f, 6.f, 6.f),
			FColor(160, 120, 40, 255));
		Desk->Claw = P.Device<AEGameplayObject>(TEXT("crane claw"), TEXT("CraneClaw"), FVector(1960.f, -250.f, Top - 80.f), FVector(10.f, 10.f, 10.f),
			FColor(90, 90, 90, 255));
		Desk->CableMesh = P.Mesh(TEXT("CraneCable"), FVector(1.f, 1.f, 0.5f), FColor(30, 30, 30, 255));
		Desk->RailRange = 200.f;
		Desk->LilRailRange = 30.f;
		Desk->ClawTop = 20.f;
		Desk->ClawBottom = 150.f;
		Desk->RailSpeed = 60.f;
		Desk->LilRailSpeed = 40.f;
		Desk->ClawSpeed = 50.f;
		AECraneControllerStick* Stick = P.Device<AECraneControllerStick>(TEXT("crane stick"), TEXT("CraneStickBase"), CraneDeskAt + FVector(0.f, 0.f, 44.f),
			FVector(6.f, 6.f, 3.f), FColor(40, 40, 40, 255));
		// Also catches a failed rail, trolley, claw or cable: each leaves Error set, which makes
		// the stick null as well.
		if (!Stick) return;
		Stick->StickPartDesc.Mesh = P.Mesh(TEXT("CraneStick"), FVector(1.5f, 1.5f, 8.f), FColor(20, 20, 20, 255));
		Stick->StickPartDesc.RelativeLocation = FVector(0.f, 0.f, 10.f);
		Stick->ButtonPartDesc.Mesh = P.Mesh(TEXT("CraneStickButton"), FVector(2.f, 2.f, 1.f), FColor(200, 30, 30, 255));
		// The stick's part reaches from 2 to 18 above the base's centre, so a button of half
		// height 1 at 19 sits exactly on its tip.
		Stick->ButtonPartDesc.RelativeLocation = FVector(0.f, 0.f, 19.f);
		Desk->Stick = Stick;
		// Stands 50 units towards -X and faces +X, while the desk is turned by half a circle
		// (32768) to face it.
		AECraneInteraction* Use = P.Spawn<AECraneInteraction>(TEXT("crane desk's use"), CraneDeskAt + FVector(-50.f, 0.f, 0.f), 0, Desk);
		if (!Use) return;
		Use->CraneController = Desk;
		Desk->InteractionZone = Use;
	}

	// The null tests here guard only each vehicle's own part records. There is no early return,
	// since after a failure the later calls yield null by themselves.
	void PlaceVehicles(FPlacer& P)
	{
		using namespace FirstMap;
		AECar* Car = P.Device<AECar>(TEXT("car"), TEXT("CarBody"), CarAt, FVector(40.f, 90.f, 30.f), FColor(60, 90, 150, 255), 16384);
		if (Car)
		{
			Car->CarParts[4].Mesh = P.Mesh(TEXT("CarDoor"), FVector(2.f, 30.f, 20.f), FColor(60, 90, 150, 255));
			// The body's half width of 40 plus the door's 2 sets the door flush against the side.
			Car->CarParts[4].RelativeLocation = FVector(42.f, 0.f, 0.f);
			Car->CarParts[9].Mesh = P.Mesh(TEXT("CarDoorPane"), FVector(1.f, 26.f, 10.f), FColor(150, 190, 210, 255));
			Car->CarParts[9].RelativeLocation = FVector(0.f, 0.f, 28.f);
		}
		AEHelicopter* Heli = P.Device<AEHelicopter>(TEXT("helicopter"), TEXT("HelicopterBody"), HelicopterAt, FVector(40.f, 60.f, 25.f), FColor(50, 60, 50, 255));
		if (Heli)
		{
			Heli->PartRecords[0].Mesh = P.Mesh(TEXT("HelicopterRotor"), FVector(70.f, 3.f, 1.f), FColor(30, 30, 30, 255));
			Heli->PartRecords[0].Offset = FVector(0.f, 0.f, 30.f);
			Heli->PartRecords[0].RotationRate = FRotator(0, 30000, 0);
		}
		AEIFVTank* Tank = P.Device<AEIFVTank>(TEXT("armoured vehicle"), TEXT("ArmouredVehicleBody"), ArmouredVehicleAt, FVector(50.f, 40.f, 30.f),
			FColor(80, 90, 60, 255), 32768);
		if (Tank)
		{
			Tank->HullPart.Mesh = P.Mesh(TEXT("ArmouredVehicleHull"), FVector(20.f, 20.f, 10.f), FColor(80, 90, 60, 255));
			Tank->HullPart.RelativeLocation = FVector(0.f, 0.f, 40.f);
			Tank->CannonPart.Mesh = P.Mesh(TEXT("ArmouredVehicleCannon"), FVector(40.f, 3.f, 3.f), FColor(40, 40, 40, 255));
			Tank->CannonPart.RelativeLocation = FVector(30.f, 0.f, 4.f);
			// Parked: its gun does not look for the players.
			Tank->SensorState = SENSOR_Off;
		}
		AEConveyor* Belt = P.Device<AEConveyor>(TEXT("conveyor"), TEXT("ConveyorBelt"), ConveyorAt, FVector(100.f, 30.f, 4.f), FColor(40, 40, 45, 255));
		if (Belt) Belt->BeltSpeed = 40.f;
		AEAnimatedObject* Animated = P.Device<AEAnimatedObject>(TEXT("animated object"), TEXT("AnimatedFan"), FVector(1990.f, 440.f, RoomBFloor + 160.f),
			FVector(4.f, 30.f, 30.f), FColor(120, 120, 130, 255), 32768);
		(void)Animated;
		// High in room B: its flashes light nothing until lights are given to it.
		P.Spawn<AELightning>(TEXT("lightning"), FVector(1536.f, 0.f, Ceiling - 10.f));
	}
}

bool appPlaceCoopMapDevices(UObject* Package, ULevel* Level, FString& Error)
{
	if (!Package || !Level)
	{
		Error = TEXT("no level to place the co-operative devices in");
		return false;
	}
	// Error is held by reference, so it must be empty on entry: with text already in it nothing is
	// placed and the result is false.
	FPlacer P{Package, Level, Error};
	PlaceMissile(P);
	PlaceCryoTank(P);
	PlaceDetonators(P);
	PlaceSmallObjects(P);
	PlaceCrane(P);
	PlaceVehicles(P);
	// Nothing placed before a failure is removed, so false can mean a partly filled level.
	return Error.IsEmpty();
}
