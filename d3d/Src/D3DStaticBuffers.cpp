/*
 * Creates, fills and releases the fixed geometry buffers of the render device: 32 quads, a 64 x 64
 * grid strip and, on shader level 4, zeroed instance buffers. They are in the default pool, so
 * ReleaseStaticBuffers has to run before a device reset and CreateStaticBuffers after it.
 * UseQuadBuffers hands the quads to the state cache, which binds them at its next commit.
 */
#include "d3d/D3DRenderDevice.h"

#include <cstring>

#include "D3DRelease.h"

using namespace d3d9;

namespace
{
	// Works for vertex and index buffers alike, as their Lock calls match. Null data writes zeros;
	// if the lock fails, the buffer is left unwritten and no error is reported.
	template <typename TBuffer> void Fill(TBuffer* Buffer, const void* Data, uint32_t Size)
	{
		void* Bytes = nullptr;
		if (!Buffer || Failed(Buffer->Lock(0, Size, &Bytes, 0)) || !Bytes) return;
		if (Data) std::memcpy(Bytes, Data, Size);
		else std::memset(Bytes, 0, Size);
		Buffer->Unlock();
	}
}

// One triangle strip over the 64 x 64 grid: forward along even rows, back
// along odd ones, joined by the turn indices.
void appBuildGridStrip(_WORD* Indices, INT& Count)
{
	Count = 0;
	// Written once: each backward row ends on the vertex where the next forward row starts, so the
	// strip goes on without a restart. Vertex numbers are row * 64 + column, and the highest,
	// 4095, fits 16 bits.
	Indices[Count++] = 0;
	for (INT r = 0; r <= 62; r += 2)
	{
		Indices[Count++] = static_cast<_WORD>(r * 64 + 64);
		for (INT j = 1; j <= 63; ++j)
		{
			Indices[Count++] = static_cast<_WORD>(r * 64 + j);
			Indices[Count++] = static_cast<_WORD>(r * 64 + j + 64);
		}
		// Rows 62 and 63 form the last band, so r = 62 has no backward run.
		if (r + 1 < 63)
		{
			// The turn at the right edge. For r = 0 the run ends 63, 127, then comes 191, all in
			// column 63, and the way back goes 126, 190, 125, 189 down to 64, 128.
			Indices[Count++] = static_cast<_WORD>(r * 64 + 191);
			for (INT n = 62; n >= 0; --n)
			{
				Indices[Count++] = static_cast<_WORD>(r * 64 + n + 64);
				Indices[Count++] = static_cast<_WORD>(r * 64 + n + 128);
			}
		}
	}
}

// Overwrites the buffer pointers, so earlier buffers must have been released first.
void UD3DRenderDevice::CreateStaticBuffers()
{
	IDirect3DDevice9* D = Direct3DDevice;
	DWORD Quads[32 * 4];
	const DWORD Corners[4] = { 0x000000u, 0x00FF00u, 0xFF0000u, 0xFFFF00u };
	// The top byte holds the quad number and the two bytes below it the corner: quad 5, corner 2
	// is 0x05FF0000.
	for (DWORD q = 0; q < 32; ++q)
		for (DWORD c = 0; c < 4; ++c) Quads[q * 4 + c] = (q << 24) | Corners[c];
	_WORD QuadIndices[32 * 6];
	for (INT q = 0; q < 32; ++q)
	{
		const _WORD Base = static_cast<_WORD>(4 * q);
		// Two triangles with the same winding sharing the edge between corners 1 and 2; quad 1
		// gives 4, 6, 5 and 6, 7, 5.
		const _WORD Six[6] = { Base, static_cast<_WORD>(Base + 2), static_cast<_WORD>(Base + 1),
			static_cast<_WORD>(Base + 2), static_cast<_WORD>(Base + 3), static_cast<_WORD>(Base + 1) };
		std::memcpy(&QuadIndices[q * 6], Six, sizeof(Six));
	}
	if (Succeeded(D->CreateVertexBuffer(sizeof(Quads), D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &QuadVertexBuffer, nullptr)))
		Fill(QuadVertexBuffer, Quads, sizeof(Quads));
	if (Succeeded(D->CreateIndexBuffer(sizeof(QuadIndices), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &QuadIndexBuffer, nullptr)))
		Fill(QuadIndexBuffer, QuadIndices, sizeof(QuadIndices));

	for (auto& Grid : GridVertexBuffers)
		if (Failed(D->CreateVertexBuffer(16384, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &Grid, nullptr))) Grid = nullptr;
	// New grid buffers are empty: they are filled again on first use.
	GridBuffersFilled = 0;
	// The exact strip length: 1 start index plus 63 bands of 127 indices each.
	_WORD Strip[8002];
	INT Count = 0;
	appBuildGridStrip(Strip, Count);
	if (Succeeded(D->CreateIndexBuffer(sizeof(Strip), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &GridIndexBuffer, nullptr)))
		Fill(GridIndexBuffer, Strip, sizeof(Strip));

	if (ShaderLevel == 4)
	{
		const uint32_t Sizes[4] = { 112, 112, 144, 112 };
		for (INT i = 0; i < 4; ++i)
			if (Succeeded(D->CreateVertexBuffer(Sizes[i], D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &InstanceBuffers[i], nullptr)))
				Fill(InstanceBuffers[i], nullptr, Sizes[i]);
		if (Succeeded(D->CreateVertexBuffer(16, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &InstanceBuffer16, nullptr)))
			Fill(InstanceBuffer16, nullptr, 16);
	}
	ShaderCachingRequested = 1;
	ShaderCachingStep = 0;
	ShaderCachingIndex = 0;
}

void UD3DRenderDevice::ReleaseStaticBuffers()
{
	appD3DRelease(QuadVertexBuffer);
	appD3DRelease(QuadIndexBuffer);
	for (auto& Grid : GridVertexBuffers) appD3DRelease(Grid);
	appD3DRelease(GridIndexBuffer);
	for (auto& Instance : InstanceBuffers) appD3DRelease(Instance);
	appD3DRelease(InstanceBuffer16);
}

void UD3DRenderDevice::UseQuadBuffers()
{
	// A local is enough, since SetStreams copies the binding. The stride of 4 is the one DWORD per
	// vertex built above.
	const FStreamBinding Stream{ QuadVertexBuffer, 4 };
	StateCache.SetStreams(&Stream, 1, QuadIndexBuffer, 0);
}
