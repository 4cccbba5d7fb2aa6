// Fuzz entry of the image readers: any bytes give a texture or a refusal, and
// an imported texture's levels hold the bytes their sizes and format need.
#include "engine/Render/Palette.h"
#include "engine/Render/Texture.h"
#include "engine/Render/TextureImport.h"

#include "PackageFuzzSupport.h"

#include "core/Base/Names.h"
#include "core/Object/CoreClasses.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	appFuzzStartObjectSystem();
	if (Size > 1 << 20) return 0;
	UTexture* T = appImportTexture(UTexture::StaticClass(), GTransientPackage, FName(NAME_None), 0, Data,
		static_cast<INT>(Size), nullptr);
	if (!T) return 0;
	for (INT Level = 0; Level < T->Mips.Num(); ++Level)
	{
		const FMipmap& M = T->Mips(Level);
		const INT Needed = appTextureLevelBytes(T->Format, M.USize, M.VSize);
		if (Needed < 0 || M.Data.Bytes.Num() < Needed) __builtin_trap();
	}
	UPalette* P = T->Palette;
	delete T;
	if (P) delete P;
	return 0;
}
