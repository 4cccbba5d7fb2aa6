// Fuzz entry of the TGA reader: any bytes decode to a picture or a clear
// refusal, and a decoded picture copies into the screen texture in bounds.
#include "engine/Game/TgaImage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	FTgaImage Image;
	FString Error;
	if (appDecodeTga(Data, Size, Image, Error))
	{
		if (Image.Pixels.size() != static_cast<size_t>(Image.Width) * static_cast<size_t>(Image.Height)) __builtin_trap();
		std::vector<DWORD> Texture;
		appCopyTgaToScreenTexture(Image, Texture);
	}
	else if (Error.IsEmpty())
		__builtin_trap();
	return 0;
}
