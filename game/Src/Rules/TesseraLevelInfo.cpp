#include "game/Rules/TesseraLevelInfo.h"

#include "core/Base/OutputDevice.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(ATesseraLevelInfo)

namespace
{
	const UBOOL GTesseraLevelInfoInstalled = appInstallStaticClassAccessor(TEXT("ATesseraLevelInfo"), &ATesseraLevelInfo::StaticClass);
}
