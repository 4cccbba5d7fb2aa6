// Feeds arbitrary bytes to the world archive reader: it must refuse or read,
// never crash or read outside the input; a world it reads must step.
#include "platform/physicskit/KitArchive.h"
#include "platform/physicskit/KitWorld.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	KitNameRegistry* Names = new KitNameRegistry();
	KitArchiveReader Reader(Names);
	std::string Error;
	if (KitWorld* World = Reader.ReadWorld(Data, Size, Error))
	{
		World->Step(1.f / 60.f);
		World->RemoveReference();
	}
	Names->RemoveReference();
	return 0;
}

// The header's payload length follows the input, so mutations reach the body.
extern "C" void GhFuzzKeepLengthInStep(uint8_t* Data, size_t Size)
{
	if (Size < 12) return;
	const uint32_t Payload = uint32_t(Size - 12);
	for (int i = 0; i < 4; ++i) Data[8 + i] = uint8_t(Payload >> (8 * i));
}
