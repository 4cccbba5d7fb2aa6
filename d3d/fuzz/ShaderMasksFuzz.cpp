// The import file of shader-switch masks: any bytes give one mask per whole four.
#include "d3d/D3DRenderDevice.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	TArray<INT> Masks;
	const INT Count = static_cast<INT>(Size > 1u << 20 ? 1u << 20 : Size);
	appReadShaderSwitchMasks(Data, Count, Masks);
	if (Masks.Num() != Count / 4) std::abort();
	for (INT i = 0; i < Masks.Num(); ++i)
		if (static_cast<uint8_t>(Masks(i) & 0xFF) != Data[4 * i]) std::abort();
	return 0;
}
