// The two-player devices and the periphery objects of the co-operative map:
// in room A's south strip (between the wall crates and the wall) the missile,
// the cryo tank, the detonator pair and the small objects; at room B's far
// end, past the guard's round, the crane, the car, the helicopter, the
// armoured vehicle, the conveyor, the animated object and a lightning. Both
// strips lie off the recorded co-operative walk along +X from the starts.
#pragma once

#include "MapLayout.h"

#include "core/Base/Strings.h"
#include "core/Math/Vector.h"

class UObject;
class ULevel;

namespace FirstMap
{
	inline const FVector MissileAt(0.f, -450.f, RoomAFloor + 40.f);
	inline const FVector CryoTankAt(-150.f, -455.f, RoomAFloor + 50.f);
	inline const FVector DetonatorAt[2] = {FVector(140.f, -500.f, RoomAFloor + 110.f), FVector(200.f, -500.f, RoomAFloor + 110.f)};
	inline const FVector CraneDeskAt(1960.f, -250.f, RoomBFloor + 40.f);
	inline const FVector CarAt(1950.f, 40.f, RoomBFloor + 30.f);
	inline const FVector HelicopterAt(1950.f, 280.f, RoomBFloor + 200.f);
	inline const FVector ArmouredVehicleAt(1890.f, -430.f, RoomBFloor + 40.f);
	inline const FVector ConveyorAt(1750.f, 450.f, RoomBFloor + 4.f);
	// The cryo tank's blood type, which the vial lying beside it carries.
	inline constexpr BYTE CoopCryoBloodType = 2;
}

// Places the devices with their parts' records, their uses and what they
// need; false with Error when a mesh or an actor cannot be made.
bool appPlaceCoopMapDevices(UObject* Package, ULevel* Level, FString& Error);
