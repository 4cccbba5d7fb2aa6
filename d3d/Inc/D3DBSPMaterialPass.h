// Level geometry in the basic material pass: its vertex layout, its programs
// and the light map the first pass lights the surface with.
#pragma once

#include "d3d/D3DPrograms.h"

class FD3DRenderInterface;
struct FMaterialPassCallback;
struct FPrimitiveLightInfo;

// The programs of level geometry, or none for another entry.
const char* appD3DLevelGeometryProgram(ED3DProgramSet Set, INT Index);
// Level geometry's vertex declaration on the device, or none when the device refuses it.
d3d9::IDirect3DVertexDeclaration9* appD3DCreateLevelGeometryDeclaration(d3d9::IDirect3DDevice9* Device);

namespace d3dpass
{
	// Shader level 1 has the programs to light level geometry by its light map.
	UBOOL CanDrawLevelGeometryLevel1(const FD3DRenderInterface* RI);
	// The light map of the primitive (engine texture 0 without one) on the light-map stage, or on Stage.
	void BindLevelGeometryLightMap(FD3DRenderInterface* RI, const FPrimitiveLightInfo* Lights);
	void BindLevelGeometryLightMap(FD3DRenderInterface* RI, const FPrimitiveLightInfo* Lights, INT Stage);
	// After the first pass: the passes that add further lights must not add the light map again.
	void UnbindLevelGeometryLightMap(FD3DRenderInterface* RI);
	// True when the primitive brings a light map for the first pass to draw.
	UBOOL HasLevelGeometryLightMap(const FPrimitiveLightInfo* Lights);
}
