// The bridge as an engine class. Its objects carry no state of their own:
// the bridge's state is one per process, reached through the bridge's
// operations.
#include "core/Base/OutputDevice.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnObject.h"
#include "core/Package/StaticClassRegistry.h"

class UnZanthe : public UObject
{
	DECLARE_CLASS(UnZanthe, UObject, 0x4084004, Engine)
};

IMPLEMENT_CLASS(UnZanthe)

namespace
{
	const UBOOL GBridgeClassInstalled = appInstallStaticClassAccessor(TEXT("UnZanthe"), &UnZanthe::StaticClass);
}
