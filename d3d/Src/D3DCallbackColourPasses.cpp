// The draws of a callback without a material: flat colour (opaque or translucent),
// wireframe and the additive overdraw count the editor's view modes use, colour
// alone and one texture; the screen-space tiles and the black fill of the viewport.
#include "d3d/D3DCallbackPasses.h"
#include "d3d/D3DRenderInterface.h"

#include "d3d/D3DPassRules.h"
#include "d3d/D3DRenderDevice.h"

#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/ScreenLine.h"
#include "engine/Render/Texture.h"

#include <algorithm>

using namespace d3d9;

namespace
{
	// The plain transform of the callback's vertex format with the flat-colour program of the first table.
	void BindFlatColourPrograms(FD3DRenderInterface* RI, FMaterialPassCallback* Callback)
	{
		UD3DRenderDevice* Device = RI->Device;
		// The vertex format picks both the shader variant and the declaration, so the two agree
		// with each other and with the streams the callback will draw from.
		const INT VertexFormat = Callback->PassKind;
		Device->StateCache.SetVertexShader(Device->Programs.VertexA(VSA_Textured, VertexFormat), Device->Programs.Declaration(VertexFormat));
	}

	// Writes straight to the device, past the state cache, so the value holds until the next write
	// to that register.
	void SetColourConstant(IDirect3DDevice9* D, INT Register, FLOAT R, FLOAT G, FLOAT B, FLOAT A)
	{
		const FLOAT Row[4] = { R, G, B, A };
		D->SetPixelShaderConstantF(Register, Row, 1);
	}

	// Tile registers start at c67 and the row that describes them sits at c95, which leaves 28
	// registers: fourteen tiles of two. A larger batch would run over c95.
	enum { ENGINETEX_White = 1, VREG_ScreenLines = 67, VREG_QuadRows = 95 };
	const FLOAT White[4] = { 1.f, 1.f, 1.f, 1.f };

	// The colour c20 alone over the primitive.
	const char* ColourOnlyVertex =
		"out vec4 v_Mask;\n"
		"void gh_main() {\n"
		"  vec4 P = vec4(gh_POSITION.xyz, 1.0);\n"
		"  gh_Position = vec4(dot(P, gh_VC[8]), dot(P, gh_VC[9]), dot(P, gh_VC[10]), dot(P, gh_VC[11]));\n"
		"  v_Mask = gh_VC[20];\n"
		"}\n";
	// The input has to keep the name v_Mask, since that is how it is joined to the output of the
	// vertex program above.
	const char* ColourOnlyPixel = "in vec4 v_Mask;\nvoid gh_main() { gh_Color0 = v_Mask; }\n";
	// One texture through the rows c12-c13, tinted by c20 (the canvas's pixel programs).
	const char* TexturedCallbackVertex =
		"out vec4 v_Color;\nout vec4 v_Tex0;\n"
		"void gh_main() {\n"
		"  vec4 P = vec4(gh_POSITION.xyz, 1.0);\n"
		"  gh_Position = vec4(dot(P, gh_VC[8]), dot(P, gh_VC[9]), dot(P, gh_VC[10]), dot(P, gh_VC[11]));\n"
		"  vec4 T = vec4(gh_TEXCOORD0.xy, 0.0, 1.0);\n"
		"  v_Tex0 = vec4(dot(T, gh_VC[12]), dot(T, gh_VC[13]), 0.0, 1.0);\n"
		"  v_Color = gh_VC[20];\n"
		"}\n";
	// A tile of the quad buffer: the code's high byte (its alpha) counts tiles from c95.x, c95.z * c95.y
	// registers each; the first register places the corner across the target (x right, y down, 0 to 1),
	// the second its texture coordinates.
	const char* ScreenLinesVertex =
		"out vec4 v_Tex0;\n"
		"void gh_main() {\n"
		"  vec2 Corner = vec2(gh_COLOR0.g, gh_COLOR0.r);\n"
		"  int Q = int(gh_VC[95].x + floor(gh_COLOR0.a * 255.0 + 0.5) * gh_VC[95].z * gh_VC[95].y + 0.5);\n"
		"  vec2 At = gh_VC[Q].xy + Corner * gh_VC[Q].zw;\n"
		"  gh_Position = vec4(At.x * 2.0 - 1.0, 1.0 - At.y * 2.0, 0.5, 1.0);\n"
		"  v_Tex0 = vec4(gh_VC[Q + 1].xy + Corner * gh_VC[Q + 1].zw, 0.0, 1.0);\n"
		"}\n";

	// The factors Direct3D multiplies the new colour and the target's colour by before adding
	// them. Type 3, for instance, gives twice the product of the two, so a source of 0.5 leaves
	// the target as it was.
	struct FLineBlend
	{
		DWORD Source, Destination;
	};
	// Blend types 1-5; any other draws without blending.
	const FLineBlend LineBlends[6] = {
		{ 0, 0 },
		{ D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA },
		{ D3DBLEND_ONE, D3DBLEND_ONE },
		{ D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR },
		{ D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR },
		{ D3DBLEND_ONE, D3DBLEND_INVSRCCOLOR },
	};
}

// Gives the source text of the programs written in this file, or null for any other pair. The set
// has to be tested with the index because vertex and pixel programs are numbered in separate
// tables.
const char* appD3DCallbackProgramSource(ED3DProgramSet Set, INT Index)
{
	if (Set == PROGRAMS_VertexA && Index == VSA_ColourOnly) return ColourOnlyVertex;
	if (Set == PROGRAMS_PixelA && Index == PSA_ColourOnly) return ColourOnlyPixel;
	if (Set == PROGRAMS_VertexA && Index == VSA_TexturedCallback) return TexturedCallbackVertex;
	if (Set == PROGRAMS_VertexA && Index == VSA_ScreenLines) return ScreenLinesVertex;
	return nullptr;
}

// Draws the callback's geometry in one colour while keeping the alpha already in the target. With
// one target the write mask protects that alpha; with a second target separate alpha blending does
// it instead. PassMode 1 forces an opaque black draw whatever colour is passed.
void FD3DRenderInterface::DrawCallbackFlatColor(FMaterialPassCallback* Callback, FColor Color)
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (RenderMode != 0 || !Callback || !D) return;
	FD3DStateCache& Cache = Device->StateCache;
	// Read once, so the states undone after the draw belong to the same branch as those set before
	// it.
	const UBOOL Second = IsSecondTargetActive();
	BindFlatColourPrograms(this, Callback);
	d3dpass::BindPassPixelShader(this, PSA_FlatColour, PSB_FlatColour);
	d3dpass::ApplyCallbackCull(this, Callback);
	const UBOOL Opaque = Color.A == 255 || PassMode == 1;
	if (Opaque)
	{
		if (Second)
		{
			// Blending goes on even for an opaque draw, because the separate alpha factors set
			// below work only while blending is enabled. One and zero make the colour a plain
			// replacement.
			Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
			Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
			Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ZERO);
		}
	}
	else
	{
		Cache.CacheRenderState(CRS_ZWriteEnable, 0);
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
		Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_INVSRCALPHA);
		Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_SRCALPHA);
	}
	FLOAT C[4] = { Color.R / 255.0f, Color.G / 255.0f, Color.B / 255.0f, Color.A / 255.0f };
	// Runs after the conversion so that it overrides the caller's colour, alpha included.
	if (PassMode == 1) C[0] = C[1] = C[2] = C[3] = 0.0f;
	SetColourConstant(D, 0, C[0], C[1], C[2], C[3]);
	if (Second)
	{
		// The second target's program takes a second colour from c1, a quarter of the first: a
		// channel of 255 is 1.0 in c0 and 0.25 in c1.
		SetColourConstant(D, 1, C[0] * 0.25f, C[1] * 0.25f, C[2] * 0.25f, C[3] * 0.25f);
		Cache.CacheRenderState(CRS_SeparateAlphaBlendEnable, 1);
		// Zero times the source plus one times the target leaves the stored alpha as it was.
		Cache.CacheRenderState(CRS_SrcBlendAlpha, D3DBLEND_ZERO);
		Cache.CacheRenderState(CRS_DestBlendAlpha, D3DBLEND_ONE);
	}
	else
		Cache.CacheRenderState(CRS_ColorWriteEnable, 7);
	Callback->Draw(this);
	if (Second)
		Cache.CacheRenderState(CRS_SeparateAlphaBlendEnable, 0);
	else
		Cache.CacheRenderState(CRS_ColorWriteEnable, 0x0F);
	// Depth writes go back on and blending off whichever branch ran, so an opaque draw ends in the
	// same state as a translucent one.
	Cache.CacheRenderState(CRS_ZWriteEnable, 1);
	Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
}

// Draws the edges of the callback's triangles in one flat colour. Fill mode applies to whatever is
// drawn next, so it has to return to solid before leaving.
void FD3DRenderInterface::DrawCallbackWireframe(FMaterialPassCallback* Callback, FColor Color)
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (RenderMode != 0 || !Callback || !D) return;
	FD3DStateCache& Cache = Device->StateCache;
	Cache.CacheRenderState(CRS_FillMode, D3DFILL_WIREFRAME);
	BindFlatColourPrograms(this, Callback);
	Cache.BindPixelShader(Device->Programs.PixelA(PSA_FlatColour));
	SetColourConstant(D, 0, Color.R / 255.0f, Color.G / 255.0f, Color.B / 255.0f, Color.A / 255.0f);
	d3dpass::ApplyCallbackCull(this, Callback);
	// Mask 7 lets red, green and blue through and holds back alpha; 0x0F afterwards opens all four
	// channels again.
	Cache.CacheRenderState(CRS_ColorWriteEnable, 7);
	Callback->Draw(this);
	Cache.CacheRenderState(CRS_ColorWriteEnable, 0x0F);
	Cache.CacheRenderState(CRS_FillMode, D3DFILL_SOLID);
	// The depth comparison ends as less-or-equal even if it was something else on entry.
	Cache.CacheRenderState(CRS_ZFunc, D3DCMP_LESSEQUAL);
}

// Adds a constant grey for each layer drawn, so brightness shows how often a pixel was covered.
void FD3DRenderInterface::DrawCallbackOverdraw(FMaterialPassCallback* Callback)
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (RenderMode != 0 || !Callback || !D) return;
	FD3DStateCache& Cache = Device->StateCache;
	// Without depth writes a near layer does not hide a farther one drawn after it, and both are
	// counted. Layers behind depth already in the buffer still fail the test.
	Cache.CacheRenderState(CRS_ZWriteEnable, 0);
	Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
	Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
	Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ONE);
	d3dpass::ApplyCallbackCull(this, Callback);
	BindFlatColourPrograms(this, Callback);
	Cache.BindPixelShader(Device->Programs.PixelA(PSA_FlatColour));
	// Each layer adds one step of fifteen.
	SetColourConstant(D, 0, 15.0f / 255.0f, 15.0f / 255.0f, 15.0f / 255.0f, 1.0f);
	Callback->Draw(this);
	Cache.CacheRenderState(CRS_ZWriteEnable, 1);
	Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
}

// Lays plain white over the geometry and leaves the target's alpha alone. The colour travels from
// c20 through the vertex program, so no pixel constant is needed.
void FD3DRenderInterface::DrawCallbackColorOnly(FMaterialPassCallback* Callback, UBOOL KeepDepthTest)
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (RenderMode != 0 || !Callback || !D) return;
	FD3DStateCache& Cache = Device->StateCache;
	const INT VertexFormat = Callback->PassKind;
	Cache.SetVertexShader(Device->Programs.VertexA(VSA_ColourOnly, VertexFormat), Device->Programs.Declaration(VertexFormat));
	D->SetVertexShaderConstantF(20, White, 1);
	Cache.BindPixelShader(Device->Programs.PixelA(PSA_ColourOnly));
	// In Direct3D 9 turning ZEnable off stops depth writes along with the test, so such a draw
	// leaves the depth buffer unchanged.
	if (!KeepDepthTest) Cache.CacheRenderState(CRS_ZEnable, 0);
	Cache.CacheRenderState(CRS_ColorWriteEnable, 7);
	Callback->Draw(this);
	Cache.CacheRenderState(CRS_ColorWriteEnable, 0x0F);
	if (!KeepDepthTest) Cache.CacheRenderState(CRS_ZEnable, 1);
}

// Draws the callback's geometry with one untinted texture, without culling. Unlike the four draws
// above it does not look at RenderMode. The texture rows and the alpha test it changes are put
// back after the draw.
void FD3DRenderInterface::DrawCallbackTextured(FMaterialPassCallback* Callback, UTexture* Texture, UBOOL AlphaTest, INT AlphaRef)
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (!Callback || !D) return;
	FD3DStateCache& Cache = Device->StateCache;
	Cache.CacheRenderState(CRS_CullMode, D3DCULL_NONE);
	if (AlphaTest)
	{
		Cache.CacheRenderState(CRS_AlphaTestEnable, 1);
		// Strictly greater: a texel whose alpha equals the reference is dropped, so a reference of
		// 0 removes just the fully transparent ones.
		Cache.CacheRenderState(CRS_AlphaFunc, D3DCMP_GREATER);
		// The reference is clamped while still signed; a negative value cast directly to DWORD
		// would become a huge one.
		Cache.CacheRenderState(CRS_AlphaRef, static_cast<DWORD>(std::clamp(AlphaRef, 0, 255)));
	}
	const UBOOL SceneTexture = CanUseSceneTexture();
	if (SceneTexture)
	{
		// The target's alpha, its glow amount, becomes 0 under the picture.
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
		Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
		Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ZERO);
		Cache.CacheRenderState(CRS_SeparateAlphaBlendEnable, 1);
		Cache.CacheRenderState(CRS_SrcBlendAlpha, D3DBLEND_ZERO);
		Cache.CacheRenderState(CRS_DestBlendAlpha, D3DBLEND_ZERO);
	}
	FD3DTexture* Picture = Texture ? GetMaterialTexture(Texture) : nullptr;
	Cache.BindTexture(0, Picture ? Picture->GetBaseTexture() : nullptr);
	// The callback's own vertex kind: the one its streams hold.
	const INT VertexFormat = Callback->PassKind;
	Cache.SetVertexShader(Device->Programs.VertexA(VSA_TexturedCallback, VertexFormat), Device->Programs.Declaration(VertexFormat));
	D->SetVertexShaderConstantF(20, White, 1);
	// The vertex program multiplies (u, v, 0, 1) by these two rows, so (0.25, 0.5) comes out
	// unchanged.
	static const FLOAT IdentityRows[2][4] = { { 1.f, 0.f, 0.f, 0.f }, { 0.f, 1.f, 0.f, 0.f } };
	Device->LoadTextureRows(0, &IdentityRows[0][0], 1);
	d3dpass::BindPassPixelShader(this, PSA_CanvasTexture, PSB_CanvasTexture);

	Callback->Draw(this);

	Cache.BindTexture(0, nullptr);
	// The identity rows would otherwise stay loaded for later draws that read the same registers.
	d3dpass::RestoreTextureRows(this, 0);
	if (AlphaTest) Cache.CacheRenderState(CRS_AlphaTestEnable, 0);
	if (SceneTexture)
	{
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
		Cache.CacheRenderState(CRS_SeparateAlphaBlendEnable, 0);
	}
}

// Draws textured rectangles over the whole scene, several per call. Each one is packed into two
// vertex registers, and the shared quad buffer supplies only the corner and tile number. Null
// lines or a count of zero or less draw nothing.
void FD3DRenderInterface::DrawScreenLines(const FScreenLine* Lines, INT Count, UTexture* Texture, INT BlendType)
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (!Lines || Count <= 0 || !D) return;
	FD3DStateCache& Cache = Device->StateCache;
	Device->UseQuadBuffers();
	// With no texture given, the engine's white one stands in.
	FD3DTexture* Picture = GetMaterialTexture(Texture ? Texture : GetEngineTexture(ENGINETEX_White));
	Cache.BindTexture(0, Picture ? Picture->GetBaseTexture() : nullptr);
	Cache.SetVertexShader(Device->Programs.VertexA(VSA_ScreenLines, VTYPE_Quad), Device->Programs.Declaration(VTYPE_Quad));
	Cache.BindPixelShader(Device->Programs.PixelA(PSA_Textured));
	D->SetPixelShaderConstantF(0, White, 1);
	Cache.CacheRenderState(CRS_CullMode, D3DCULL_NONE);
	// Depth and stencil are both taken out of play, so the tiles cover what is there and leave no
	// depth behind.
	Cache.CacheRenderState(CRS_ZEnable, 0);
	Cache.CacheRenderState(CRS_ZWriteEnable, 0);
	Cache.CacheRenderState(CRS_ZFunc, D3DCMP_ALWAYS);
	Cache.CacheRenderState(CRS_StencilEnable, 0);
	// The range test also guards the table lookup below, which has six entries.
	const UBOOL Blended = BlendType >= 1 && BlendType <= 5;
	if (Blended)
	{
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
		Cache.CacheRenderState(CRS_SrcBlend, LineBlends[BlendType].Source);
		Cache.CacheRenderState(CRS_DestBlend, LineBlends[BlendType].Destination);
	}
	// The shader multiplies the tile number by 512 / 256 = 2 and adds 67, so tile 3 reads c73 and
	// c74. That factor has to match the two rows packed per tile.
	const FLOAT Rows[4] = { static_cast<FLOAT>(VREG_ScreenLines), 1.f / 256.f, 512.f, 0.f };
	// The first batch takes what does not fill a whole one, the rest are whole.
	INT First = 0;
	INT N = Count % SCREENLINE_Batch;
	// An exact multiple leaves remainder 0, which would make the first draw an empty one.
	if (N == 0) N = SCREENLINE_Batch;
	while (First < Count)
	{
		FLOAT Packed[SCREENLINE_Batch * SCREENLINE_Registers][4];
		for (INT i = 0; i < N; ++i)
		{
			const FScreenLine& L = Lines[First + i];
			// Stores a corner and the span to the opposite one. The shader adds corner times span,
			// so corner 0 lands on A and corner 1 on B; the next row does the same for texture
			// coordinates.
			d3dpass::SetRow(Packed[2 * i], L.A[0], L.A[1], L.B[0] - L.A[0], L.B[1] - L.A[1]);
			d3dpass::SetRow(Packed[2 * i + 1], L.A[2], L.A[3], L.B[2] - L.A[2], L.B[3] - L.A[3]);
		}
		D->SetVertexShaderConstantF(VREG_ScreenLines, &Packed[0][0], N * SCREENLINE_Registers);
		D->SetVertexShaderConstantF(VREG_QuadRows, Rows, 1);
		// Four vertices and two triangles per tile, starting at the front of the quad buffer each
		// time, so tile numbers restart at 0 with every batch.
		Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<DWORD>(4 * N), 0, static_cast<DWORD>(2 * N));
		First += N;
		N = SCREENLINE_Batch;
	}
	Cache.CacheRenderState(CRS_ZEnable, 1);
	Cache.CacheRenderState(CRS_ZWriteEnable, 1);
	Cache.CacheRenderState(CRS_ZFunc, D3DCMP_LESSEQUAL);
	Cache.CacheRenderState(CRS_StencilEnable, 1);
	if (Blended) Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
}

// Blacks out the colour with one quad, ignoring depth. KeepStencil chooses how stencil is held
// back: switched off entirely, or left enabled with a write mask of 0.
void FD3DRenderInterface::FillColorQuad(UBOOL KeepStencil)
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (!D) return;
	FD3DStateCache& Cache = Device->StateCache;
	const UBOOL Second = IsSecondTargetActive();
	Device->UseQuadBuffers();
	Cache.SetVertexShader(Device->Programs.VertexA(VSA_FillDepth, VTYPE_Quad), Device->Programs.Declaration(VTYPE_Quad));
	const FLOAT Place[2][4] = { { 0.f, 0.f, 0.f, 1.f }, { 2.f, 2.f, 0.f, 0.f } };
	D->SetVertexShaderConstantF(VREG_QuadRows, Place[0], 1);
	D->SetVertexShaderConstantF(20, Place[1], 1);
	d3dpass::BindPassPixelShader(this, PSA_FlatColour, PSB_FlatColour);
	// The second target's colour is in c1, and a value left by an earlier draw would show there if
	// it were not cleared.
	if (Second) SetColourConstant(D, 1, 0.f, 0.f, 0.f, 0.f);
	SetColourConstant(D, 0, 0.f, 0.f, 0.f, 0.f);
	Cache.CacheRenderState(CRS_CullMode, D3DCULL_NONE);
	Cache.CacheRenderState(CRS_ZEnable, 0);
	// Holds the value that goes back into the stencil write mask after the draw.
	const INT Remembered = StencilWriteValue;
	if (KeepStencil)
		Cache.CacheRenderState(CRS_StencilEnable, 0);
	else
		Cache.CacheRenderState(CRS_StencilWriteMask, 0);
	d3dpass::ReplaceColourKeepAlpha(this, Second);
	Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2);
	Cache.CacheRenderState(CRS_ZEnable, 1);
	if (KeepStencil)
		Cache.CacheRenderState(CRS_StencilEnable, 1);
	else
		Cache.CacheRenderState(CRS_StencilWriteMask, static_cast<DWORD>(Remembered));
	// Which states need undoing depends on how colour was replaced: blending when a second target
	// is active, the write mask otherwise.
	if (Second)
	{
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
		Cache.CacheRenderState(CRS_SeparateAlphaBlendEnable, 0);
	}
	else
		Cache.CacheRenderState(CRS_ColorWriteEnable, 0x0F);
}
