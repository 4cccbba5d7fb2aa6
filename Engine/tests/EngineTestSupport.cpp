#include "EngineTestSupport.h"

#include "core/Base/Names.h"
#include "core/Object/UnObject.h"
#include "core/System/StartUp.h"

void enginetest::StartObjectSystem()
{
	appInitCRCTable();
	if (!FName::GetInitialized()) FName::StaticInit();
	if (!UObject::IsObjectSystemReady()) UObject::StaticInit();
}
