// The three grid meshes of the vision effects: 64 x 64 vertices whose packed
// values come from the level's three grid pictures, filled once, and drawn
// as one strip over the shared grid indices.
#include "d3d/D3DRenderDevice.h"

#include "engine/Render/Texture.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"

#include <cstring>

using namespace d3d9;

namespace
{
	constexpr INT GridSide = 64;
	constexpr INT GridBytes = GridSide * GridSide * 4;
	const INT GridPictures[3] = { 31, 34, 37 };

	// The picture's first level when it is exactly what a grid reads: 64 x 64 texels of 4 bytes.
	const BYTE* GridTexels(UTexture* Picture)
	{
		if (!Picture || Picture->Format != TEXFMT_RGBA8 || Picture->Mips.Num() < 1) return nullptr;
		FMipmap& Level = Picture->Mips(0);
		if (Level.USize != GridSide || Level.VSize != GridSide) return nullptr;
		Level.Data.Load();
		return Level.Data.Bytes.Num() == GridBytes ? &Level.Data.Bytes(0) : nullptr;
	}
}

void UD3DRenderDevice::FillGridBuffers()
{
	if (GIsEditor || GridBuffersFilled || !Direct3DDevice) return;
	GridBuffersFilled = 1;
	for (INT k = 0; k < 3; ++k)
	{
		IDirect3DVertexBuffer9* Buffer = GridVertexBuffers[k];
		const BYTE* Texels = GridTexels(RenderInterface.GetEngineTexture(GridPictures[k]));
		if (!Buffer) continue;
		if (!Texels)
		{
			if (GLog) GLog->Logf(TEXT("Grid %i has no 64 x 64 picture of 4-byte texels at shared texture %i"), k, GridPictures[k]);
			continue;
		}
		void* Locked = nullptr;
		if (Failed(Buffer->Lock(0, GridBytes, &Locked, 0)) || !Locked) continue;
		BYTE* Out = static_cast<BYTE*>(Locked);
		for (INT r = 0; r < GridSide; ++r)
			for (INT c = 0; c < GridSide; ++c)
			{
				const BYTE* T = Texels + (r * GridSide + c) * 4;
				BYTE* V = Out + (r * GridSide + c) * 4;
				V[0] = T[2];
				V[1] = static_cast<BYTE>(r);
				V[2] = static_cast<BYTE>(c);
				V[3] = T[1];
			}
		Buffer->Unlock();
	}
}

void UD3DRenderDevice::DrawGrid(INT Grid)
{
	if (GIsEditor || !Direct3DDevice || Grid < 0 || Grid > 2 || !GridVertexBuffers[Grid]) return;
	const FStreamBinding Stream{ GridVertexBuffers[Grid], 4 };
	StateCache.SetStreams(&Stream, 1, GridIndexBuffer, 0);
	DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, GridSide * GridSide, 0, 8000);
}
