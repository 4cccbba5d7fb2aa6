// The world's classes join the static class table with their own accessors,
// so a map that names them by path ("Engine.PlayerStart") loads real actors
// whatever code happened to ask for the class first; without an accessor the
// table stands in a class built on the super class's constructor.
#include "engine/Level/Actor.h"
#include "engine/Level/Brush.h"
#include "engine/Level/Controller.h"
#include "engine/Level/GameLists.h"
#include "engine/Level/Info.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Light.h"
#include "engine/Level/NavigationPoint.h"
#include "engine/Level/OceanInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PhysicsMover.h"
#include "engine/Level/PlayerController.h"
#include "engine/Level/PlayerInput.h"
#include "engine/Level/ReachPath.h"
#include "engine/Level/SmallActors.h"
#include "engine/Level/TerrainInfo.h"
#include "engine/Level/ZoneInfo.h"
#include "engine/World/ConvexVolume.h"
#include "engine/World/Model.h"
#include "engine/World/Polys.h"
#include "engine/World/Primitive.h"
#include "core/Package/StaticClassRegistry.h"

namespace
{
	// Pairs class names with the functions that yield those classes and enters the pairs in the
	// static class table while the program's static objects are being initialised. The table below
	// is plain data; InstallWorldClassAccessors walks it once, called by the initialiser of the
	// constant at the end. Nothing has to call into this code, but a lookup made before that
	// initialiser has run won't find these accessors.
	struct FWorldClassAccessor
	{
		// The C++ name with its A or U prefix, such as "APlayerStart", not the package path a map
		// uses.
		const TCHAR* Name;
		FStaticClassAccessor Accessor;
	};

	// Only the addresses of the StaticClass functions are taken here, so filling the table calls
	// none of them. A new entry needs the header that declares its class, and its name and
	// function must be changed together: the compiler can't notice a name paired with another
	// class's accessor.
	const FWorldClassAccessor GWorldClassAccessors[] = {
		{TEXT("AActor"), &AActor::StaticClass},
		{TEXT("AInfo"), &AInfo::StaticClass},
		{TEXT("AReflectionReferInfo"), &AReflectionReferInfo::StaticClass},
		{TEXT("AGameInfo"), &AGameInfo::StaticClass},
		{TEXT("AZoneInfo"), &AZoneInfo::StaticClass},
		{TEXT("ASkyZoneInfo"), &ASkyZoneInfo::StaticClass},
		{TEXT("AEOceanInfo"), &AEOceanInfo::StaticClass},
		{TEXT("AEOceanWaterInfo"), &AEOceanWaterInfo::StaticClass},
		{TEXT("ATerrainInfo"), &ATerrainInfo::StaticClass},
		{TEXT("ALevelInfo"), &ALevelInfo::StaticClass},
		{TEXT("ANavigationPoint"), &ANavigationPoint::StaticClass},
		{TEXT("APathNode"), &APathNode::StaticClass},
		{TEXT("APlayerStart"), &APlayerStart::StaticClass},
		{TEXT("UReachSpec"), &UReachSpec::StaticClass},
		{TEXT("APawn"), &APawn::StaticClass},
		{TEXT("AMover"), &AMover::StaticClass},
		{TEXT("AKeypoint"), &AKeypoint::StaticClass},
		{TEXT("ATriggers"), &ATriggers::StaticClass},
		{TEXT("ATrigger"), &ATrigger::StaticClass},
		{TEXT("AHUD"), &AHUD::StaticClass},
		{TEXT("AController"), &AController::StaticClass},
		{TEXT("AAIController"), &AAIController::StaticClass},
		{TEXT("APlayerController"), &APlayerController::StaticClass},
		{TEXT("ACamera"), &ACamera::StaticClass},
		{TEXT("ABrush"), &ABrush::StaticClass},
		{TEXT("AVolume"), &AVolume::StaticClass},
		{TEXT("ASpecialVolume"), &ASpecialVolume::StaticClass},
		{TEXT("APhysicsVolume"), &APhysicsVolume::StaticClass},
		{TEXT("ADefaultPhysicsVolume"), &ADefaultPhysicsVolume::StaticClass},
		{TEXT("AAntiPortalActor"), &AAntiPortalActor::StaticClass},
		{TEXT("AEVariable"), &AEVariable::StaticClass},
		{TEXT("AClipMarker"), &AClipMarker::StaticClass},
		{TEXT("APolyMarker"), &APolyMarker::StaticClass},
		{TEXT("ANote"), &ANote::StaticClass},
		{TEXT("ALight"), &ALight::StaticClass},
		{TEXT("ULevelBase"), &ULevelBase::StaticClass},
		{TEXT("ULevel"), &ULevel::StaticClass},
		{TEXT("UPrimitive"), &UPrimitive::StaticClass},
		{TEXT("UModel"), &UModel::StaticClass},
		{TEXT("UPolys"), &UPolys::StaticClass},
		{TEXT("UConvexVolume"), &UConvexVolume::StaticClass},
		{TEXT("UEListNode"), &UEListNode::StaticClass},
		{TEXT("UESList"), &UESList::StaticClass},
		{TEXT("UEPatrolInfo"), &UEPatrolInfo::StaticClass},
		{TEXT("UECinInfo"), &UECinInfo::StaticClass},
		{TEXT("UCheatManager"), &UCheatManager::StaticClass},
		{TEXT("UPlayerInput"), &UPlayerInput::StaticClass},
	};

	INT InstallWorldClassAccessors()
	{
		INT Installed = 0;
		// Each accepted entry adds 1 and a refused one adds 0, and a refusal doesn't stop the
		// loop. If 2 entries were refused, the answer would be the table's size less 2.
		for (const FWorldClassAccessor& A : GWorldClassAccessors) Installed += appInstallStaticClassAccessor(A.Name, A.Accessor) ? 1 : 0;
		return Installed;
	}

	// Initialising this constant is what runs the install, so removing it as a mere number would
	// leave the accessors out of the table. It must stay below GWorldClassAccessors, as objects in
	// one source file are initialised in the order they are defined.
	const INT GInstalledWorldClassAccessors = InstallWorldClassAccessors();
}
