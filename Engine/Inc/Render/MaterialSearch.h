// Walks over material trees that renderers and the level loader share: the
// glow and the bitmap under a modifier chain, and the shaders that show an
// old-style surface with polygon flags.
#pragma once

#include "core/Base/CoreTypes.h"

class UObject;
class UMaterial;
class UBitmapMaterial;
class UEGlow;
class UShader;
class UTexEnvMap;

// Polygon flag bits the fallback synthesis reads.
enum EFallbackPolyFlags : DWORD
{
	FALLBACK_Masked = 0x00000002,
	FALLBACK_Translucent = 0x00000004,
	FALLBACK_Modulated = 0x00000040,
	FALLBACK_TwoSided = 0x00000100,
	FALLBACK_Alpha = 0x00001000,
	FALLBACK_Unlit = 0x00400000,
};

// Object flags of every fallback shader and environment map.
enum { FALLBACK_OBJECT_FLAGS = 0x80004 };

// The first glow met along the Material links of a modifier chain, or none.
UEGlow* FindGlowModifier(UMaterial* Material);
// The material itself when it is a bitmap, else the last bitmap along its
// modifier chain; none when the chain ends on something else.
UBitmapMaterial* FindBitmapUnderModifiers(UMaterial* Material);
// A shader showing Material as a surface with PolyFlags, found by its name or
// made once; the material itself when no rule applies.
UMaterial* BuildFallbackMaterial(UMaterial* Material, DWORD PolyFlags);

UShader* FindShaderAnywhere(const TCHAR* Name);
UTexEnvMap* FindTexEnvMapAnywhere(const TCHAR* Name);
UShader* CreateFallbackShader(UObject* Outer, const TCHAR* Name);
UTexEnvMap* CreateFallbackTexEnvMap(UObject* Outer, const TCHAR* Name);
