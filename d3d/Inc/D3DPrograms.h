// The device's program tables: pixel-shader tables A (1-77), B (1-48) and C
// (1-25), vertex-shader table A by row and vertex-type column, and the vertex
// declarations of the thirteen vertex types. Programs are the project's own
// token blobs, created on the device after every device creation and released
// with its resources; an entry without a program stays empty.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"

#include "core/Base/CoreTypes.h"

enum
{
	PIXELTABLE_A = 77,
	PIXELTABLE_B = 48,
	PIXELTABLE_C = 25,
	VERTEXTABLE_ARows = 96,
	VERTEX_TYPES = 13,
};

// Programs the device's own drawings use.
enum ED3DProgram
{
	PSA_FlatColour = 42,
	PSA_Textured = 46,
	VSA_ScreenQuad = 50,
	VTYPE_Quad = 5,
};

class FD3DPrograms
{
public:
	// Creates the declarations, table A's vertex programs and the pixel
	// tables the shader level allows (B from 2, C from 4).
	void Create(d3d9::IDirect3DDevice9* Device, INT MaxShaderLevel);
	void Release();

	d3d9::IDirect3DVertexShader9* VertexA(INT Row, INT Column) const;
	d3d9::IDirect3DPixelShader9* PixelA(INT Index) const;
	d3d9::IDirect3DPixelShader9* PixelB(INT Index) const;
	d3d9::IDirect3DPixelShader9* PixelC(INT Index) const;
	d3d9::IDirect3DVertexDeclaration9* Declaration(INT VertexType) const;

private:
	d3d9::IDirect3DPixelShader9* PixelShadersA[PIXELTABLE_A + 1] = {};
	d3d9::IDirect3DPixelShader9* PixelShadersB[PIXELTABLE_B + 1] = {};
	d3d9::IDirect3DPixelShader9* PixelShadersC[PIXELTABLE_C + 1] = {};
	d3d9::IDirect3DVertexShader9* VertexShadersA[VERTEXTABLE_ARows][VERTEX_TYPES] = {};
	d3d9::IDirect3DVertexDeclaration9* Declarations[VERTEX_TYPES] = {};
};
