// Fuzz entry of the lightning's stored states: the bytes are the lists a map
// or a saved game holds after the lightning's reflected fields. They must be
// read whole or refused whole, whatever their counts, and then tick.
#include "core/Base/CoreGlobals.h"
#include "core/Base/MemoryArchives.h"
#include "core/Base/Names.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/System/StartUp.h"
#include "gameplay/Objects/Lightning.h"
#include "platform/win32/Win32Layer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
	plat::BoxAnswer Quiet(const char16_t*, const char16_t*, plat::BoxType) { return plat::BoxAnswer::Ok; }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	static bool Ready = false;
	if (!Ready)
	{
		appInitCRCTable();
		if (!FName::GetInitialized()) FName::StaticInit();
		if (!UObject::IsObjectSystemReady()) UObject::StaticInit();
		plat::SetDialogHook(&Quiet);
		Ready = true;
	}
	AELightning* Sky = static_cast<AELightning*>(UObject::ConstructObject(AELightning::StaticClass(), GTransientPackage));
	FMemoryReader Reader(Data, static_cast<INT>(Size < 65536 ? Size : 65536));
	Sky->SerializeStates(Reader);
	if (Reader.IsError() && (Sky->States.Num() || Sky->LightStates.Num())) std::abort();
	// Whatever came back selects, strikes and ticks without a fault.
	for (INT i = 0; i < Sky->States.Num() && i < 4; ++i)
	{
		FStateRequest Request;
		Request.Key = Sky->States(i).Key;
		Sky->RequestState(&Request);
		Sky->Strike();
		Sky->UpdateFlash(0.25f);
	}
	// What was read is written again without fault.
	FBufferArchive Writer;
	Sky->SerializeStates(Writer);
	delete Sky;
	return 0;
}
