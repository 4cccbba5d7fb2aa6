#include "game/Zones/EZoneInfo.h"

#include "core/Base/OutputDevice.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(AEZoneInfo)

namespace
{
	const UBOOL GEZoneInfoInstalled = appInstallStaticClassAccessor(TEXT("AEZoneInfo"), &AEZoneInfo::StaticClass);
}

void AEZoneInfo::eventSetDistanceFog(const FSetDistanceFogParms& Parms)
{
	// The script may write into its parameters; the caller's values stay as they were.
	FSetDistanceFogParms Copy = Parms;
	RaiseEvent(FName(TEXT("SetDistanceFog")), &Copy);
}
