// Feeds arbitrary bytes as the end of a map or save file to the physics block
// reader: no block, a refused one, or a world that steps.
#include "physics/World/HkPhysicsFile.h"

#include "engine/Session/SaveGameTrailer.h"
#include "platform/physicskit/KitArchive.h"
#include "platform/physicskit/KitWorld.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size > 0x7FFFFFF) return 0;
	FSaveTrailerView View;
	if (appFindSaveTrailer(Data, static_cast<INT>(Size), View) != SAVETRAILER_Found) return 0;
	KitNameRegistry* Names = new KitNameRegistry();
	FString Error;
	if (KitWorld* World = appReadPhysicsArchive(Data + View.Offset, View.Size, Names, Error))
	{
		World->Step(1.f / 60.f);
		World->RemoveReference();
	}
	Names->RemoveReference();
	return 0;
}

// The trailer's length follows the input, so mutations reach the archive.
extern "C" void GhFuzzKeepLengthInStep(uint8_t* Data, size_t Size)
{
	if (Size < 24) return;
	const uint32_t Archive = uint32_t(Size - 12);
	for (int i = 0; i < 4; ++i) Data[Size - 12 + i] = uint8_t(Archive >> (8 * i));
	for (int i = 0; i < 4; ++i) Data[8 + i] = uint8_t((Archive - 12) >> (8 * i));
}
