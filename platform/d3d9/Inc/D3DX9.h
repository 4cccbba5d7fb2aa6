// The helper routines of the D3DX library that the render device uses:
// loading a texture from a picture file and two row-vector transforms.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"

#include <cstddef>

namespace d3d9
{
	struct D3DXVECTOR3
	{
		float x, y, z;
	};

	struct D3DXVECTOR4
	{
		float x, y, z, w;
	};

	typedef D3DMATRIX D3DXMATRIX;

	// (x, y, z, 1) times the matrix: a point, with translation.
	D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* Out, const D3DXVECTOR3* V, const D3DXMATRIX* M);
	// (x, y, z, 0) times the matrix: a direction, without translation.
	D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* Out, const D3DXVECTOR3* V, const D3DXMATRIX* M);

	// Loads a TGA or BMP picture into a one-level A8R8G8B8 managed texture
	// of the picture's size. Both path separators are accepted.
	HRESULT D3DXCreateTextureFromFileW(IDirect3DDevice9* Device, const char16_t* Path, IDirect3DTexture9** Texture);
	HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* Device, const void* Data, size_t Size, IDirect3DTexture9** Texture);
}
