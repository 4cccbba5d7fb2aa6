#include "d3d/D3DGuiPass.h"
#include "d3d/D3DRenderInterface.h"

#include "d3d/D3DPassRules.h"
#include "d3d/D3DRenderDevice.h"

#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Materials/SurfaceShaderMaterials.h"
#include "engine/Render/Texture.h"

#include <algorithm>

using namespace d3d9;

namespace
{
	// An interface material without a picture draws engine texture 21 (which stands for 22).
	enum { ENGINETEX_GuiBase = 21 };
	enum { GUI_ClampAddressing = 0x1 };
	enum { GUIBLEND_Added = 2, GUIBLEND_Modulated = 3, GUIBLEND_Brightened = 11 };
	enum { VREG_GuiScale = 20, VREG_GuiColour = 21, VREG_GuiSize = 22, VREG_GuiHalfPixel = 23, VREG_GuiQuads = 24 };
	// c20.x: the quad number of a vertex code's high byte (its alpha, read as a fraction of 255) to its
	// first register, three registers a quad.
	constexpr FLOAT QuadRegisterScale = 768.0f;

	// Each vertex is one code of the quad buffer: the quad number in the high byte, the corner in red
	// and green (0 left and top). Its quad's three registers hold its centre in clip space and its size
	// in reference pixels, its texture edges (u start, v end, u end, v start) and its colour. The
	// corner's offset from the pivot c22 (x right, y up, in reference pixels) turns into clip space by
	// the transform c21 (m00, m01, m10, m11). c23 moves the corners half a pixel up and left, as the
	// canvas moves its tiles, so that a texel's centre falls on a pixel's centre.
	const char* GuiVertex =
		"out vec4 v_Color;\nout vec4 v_Tex0;\n"
		"void gh_main() {\n"
		"  vec2 Corner = vec2(gh_COLOR0.g, gh_COLOR0.r);\n"
		"  int Q = 24 + int(gh_COLOR0.a * gh_VC[20].x * (255.0 / 256.0) + 0.5);\n"
		"  vec4 R = gh_VC[Q];\n"
		"  vec2 Off = vec2((Corner.x - gh_VC[22].x) * R.z, (gh_VC[22].y - Corner.y) * R.w);\n"
		"  gh_Position = vec4(R.xy + vec2(dot(gh_VC[21].xy, Off), dot(gh_VC[21].zw, Off)) + gh_VC[23].xy, 0.5, 1.0);\n"
		"  vec4 T = gh_VC[Q + 1];\n"
		"  v_Tex0 = vec4(mix(T.x, T.z, Corner.x), mix(T.w, T.y, Corner.y), 0.0, 1.0);\n"
		"  v_Color = gh_VC[Q + 2];\n"
		"}\n";
}

const char* appD3DGuiProgramSource(ED3DProgramSet Set, INT Index)
{
	if (Set == PROGRAMS_VertexA && Index == VSA_Gui) return GuiVertex;
	return nullptr;
}

void FD3DRenderInterface::SetGuiQuads(const FLOAT* Quads, INT Count)
{
	GuiQuads = Count > 0 ? Quads : nullptr;
	GuiQuadCount = GuiQuads ? Count : 0;
}

void FD3DRenderInterface::RenderGuiMaterial(UMaterial* Material, FMaterialPassCallback* Callback)
{
	(void)Callback;
	UGHX_gui_material* Gui = dynamic_cast<UGHX_gui_material*>(Material);
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (!Gui || !D) return;
	FD3DStateCache& Cache = Device->StateCache;
	Device->UseQuadBuffers();
	Cache.SetVertexShader(Device->Programs.VertexA(VSA_Gui, VTYPE_Quad), Device->Programs.Declaration(VTYPE_Quad));
	d3dpass::BindPassPixelShader(this, PSA_CanvasTexture, PSB_CanvasTexture);
	d3dpass::BindMaterialTexture(this, 0, Gui->Base, ENGINETEX_GuiBase);
	const UBOOL Clamped = (Gui->GuiFlags & GUI_ClampAddressing) != 0;
	if (Clamped)
	{
		Cache.CacheSamplerState(0, CSS_AddressU, D3DTADDRESS_CLAMP);
		Cache.CacheSamplerState(0, CSS_AddressV, D3DTADDRESS_CLAMP);
	}
	// The material's transform and pivot place the quads' corners.
	FLOAT Rows[3][4];
	d3dpass::SetRow(Rows[0], QuadRegisterScale, 0.0f, 0.0f, 0.0f);
	d3dpass::SetRow(Rows[1], Gui->UVTransform[0], Gui->UVTransform[1], Gui->UVTransform[2], Gui->UVTransform[3]);
	d3dpass::SetRow(Rows[2], Gui->UVOffsetU, Gui->UVOffsetV, 0.0f, 0.0f);
	D->SetVertexShaderConstantF(VREG_GuiScale, &Rows[0][0], 3);
	const INT W = CurrentState.ViewportWidth, H = CurrentState.ViewportHeight;
	FLOAT HalfPixel[4];
	d3dpass::SetRow(HalfPixel, W > 0 ? -1.0f / static_cast<FLOAT>(W) : 0.0f, H > 0 ? 1.0f / static_cast<FLOAT>(H) : 0.0f, 0.0f, 0.0f);
	D->SetVertexShaderConstantF(VREG_GuiHalfPixel, HalfPixel, 1);

	Cache.CacheRenderState(CRS_CullMode, D3DCULL_NONE);
	Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
	Cache.CacheRenderState(CRS_ZEnable, 0);
	Cache.CacheRenderState(CRS_StencilEnable, 0);
	// The stored blend byte picks the equation.
	DWORD Source = D3DBLEND_SRCALPHA, Destination = D3DBLEND_INVSRCALPHA;
	switch (Gui->Opacity)
	{
	case GUIBLEND_Added: Source = D3DBLEND_ONE; Destination = D3DBLEND_ONE; break;
	case GUIBLEND_Modulated: Source = D3DBLEND_DESTCOLOR; Destination = D3DBLEND_SRCCOLOR; break;
	case GUIBLEND_Brightened: Source = D3DBLEND_DESTCOLOR; Destination = D3DBLEND_ONE; break;
	default: break;
	}
	Cache.CacheRenderState(CRS_SrcBlend, Source);
	Cache.CacheRenderState(CRS_DestBlend, Destination);

	for (INT First = 0; First < GuiQuadCount; First += GUIQUAD_Batch)
	{
		const INT N = std::min(GuiQuadCount - First, GUIQUAD_Batch);
		D->SetVertexShaderConstantF(VREG_GuiQuads, GuiQuads + static_cast<size_t>(First) * GUIQUAD_Registers * 4, N * GUIQUAD_Registers);
		Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<DWORD>(4 * N), 0, static_cast<DWORD>(2 * N));
	}

	if (Clamped)
	{
		Cache.CacheSamplerState(0, CSS_AddressU, D3DTADDRESS_WRAP);
		Cache.CacheSamplerState(0, CSS_AddressV, D3DTADDRESS_WRAP);
	}
	Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
	Cache.CacheRenderState(CRS_ZEnable, 1);
	Cache.CacheRenderState(CRS_StencilEnable, 1);
	Cache.CacheRenderState(CRS_CullMode, D3DCULL_CW);
}
