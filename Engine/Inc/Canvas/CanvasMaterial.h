// The material the canvas draws its tiles and glyphs with: it carries the
// texture being drawn and the blending the canvas chose for it. The canvas
// keeps two, one for tiles and one for glyphs.
#pragma once

#include "engine/Render/MaterialClasses.h"

class UTexture;

// Bits of UGHX_canvas_material::MaterialFlags that masked and blended textures set.
enum { CANVASMAT_TextureAlphaBits = 0x7 };

class UGHX_canvas_material : public URenderedMaterial
{
	DECLARE_CLASS(UGHX_canvas_material, URenderedMaterial, CLASS_Transient, Engine)

	UTexture* Texture = nullptr;
	INT BlendMode = 0;
	UBOOL AlphaTest = 0;
	BYTE AlphaRef = 0;
	DWORD MaterialFlags = 0;

	INT MaterialUSize() override;
	INT MaterialVSize() override;
	// Without a texture it draws its colour alone.
	UBOOL IsRenderable() override { return 1; }
	void SetOnRenderInterface(FRenderInterface* RI, FMaterialPassCallback* Callback) override;
	void Serialize(FArchive& Ar) override;
};
