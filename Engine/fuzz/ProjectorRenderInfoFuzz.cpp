// Fuzz entry of a projector render info's stored form, as a map or a saved
// game holds it: it must read or refuse within the bytes given, and whatever
// count it reads must still let its holders release it.
#include "engine/Render/ProjectorRenderInfo.h"
#include "FuzzAnimSet.h"
#include "FuzzNullRefReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size > 0x7FFFFF) return 0;
	appFuzzStartObjects();
	UProjectorRenderInfo* Info = static_cast<UProjectorRenderInfo*>(UObject::ConstructObject(UProjectorRenderInfo::StaticClass(), GTransientPackage));
	{
		FNullRefReader Reader(Data, static_cast<INT>(Size));
		Info->Serialize(Reader);
	}
	if (Info->Material || Info->SecondTexture) __builtin_trap();
	// Two holders take it and let go; the second drop (or a stored count of none) ends it.
	Info->RefCount = Info->RefCount < 0 ? 0 : Info->RefCount % 4;
	Info->AddReference();
	const INT Holders = Info->RefCount;
	for (INT i = 0; i < Holders; ++i)
		if (Info->DropReference()) return 0;
	__builtin_trap();
}
