#include "d3d/D3DPrograms.h"

#include "platform/d3d9/ShaderBlob.h"

#include <string>
#include <vector>

#include "D3DRelease.h"

using namespace d3d9;

namespace
{
	// Role numbers carried in the blobs: set letter in the hundreds, entry below.
	constexpr uint32_t RolePixelA = 100, RoleVertexA = 400;

	// The screen quad: each vertex is one 32-bit code (quad number in the high
	// byte, corner in red and green); c67 places the corner, c68 spans the
	// quad, c69 is the half-pixel shift and c70/c71 map the texture rectangle.
	const char* ScreenQuadVertex =
		"out vec4 v_Tex0;\n"
		"void gh_main() {\n"
		"  vec2 Corner = vec2(gh_COLOR0.g, gh_COLOR0.r);\n"
		"  gh_Position = vec4(gh_VC[67].xy + Corner * gh_VC[68].xy + gh_VC[69].xy, gh_VC[67].z, gh_VC[67].w);\n"
		"  v_Tex0 = vec4(gh_VC[70].xy + Corner * gh_VC[71].xy, 0.0, 1.0);\n"
		"}\n";

	const char* FlatColourPixel = "void gh_main() { gh_Color0 = gh_PC[0]; }\n";
	const char* TexturedPixel =
		"uniform sampler2D gh_S0;\nin vec4 v_Tex0;\n"
		"void gh_main() { gh_Color0 = texture(gh_S0, v_Tex0.xy) * gh_PC[0]; }\n";

	const char* PixelSourceA(INT Index)
	{
		switch (Index)
		{
		case PSA_FlatColour: return FlatColourPixel;
		case PSA_Textured: return TexturedPixel;
		default: return nullptr;
		}
	}

	const char* VertexSourceA(INT Row, INT Column)
	{
		if (Row == VSA_ScreenQuad && Column == VTYPE_Quad) return ScreenQuadVertex;
		return nullptr;
	}

}

void FD3DPrograms::Create(IDirect3DDevice9* Device, INT MaxShaderLevel)
{
	(void)MaxShaderLevel;
	const D3DVERTEXELEMENT9 QuadElements[] = {
		{ 0, 0, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0 },
		D3DDECL_END(),
	};
	Device->CreateVertexDeclaration(QuadElements, &Declarations[VTYPE_Quad]);
	for (INT Row = 0; Row < VERTEXTABLE_ARows; ++Row)
		for (INT Column = 0; Column < VERTEX_TYPES; ++Column)
			if (const char* Source = VertexSourceA(Row, Column))
			{
				const std::vector<uint32_t> Blob = MakeShaderBlob(true, RoleVertexA + Row, Source);
				if (Failed(Device->CreateVertexShader(Blob.data(), &VertexShadersA[Row][Column])))
					VertexShadersA[Row][Column] = nullptr;
			}
	for (INT j = 1; j <= PIXELTABLE_A; ++j)
		if (const char* Source = PixelSourceA(j))
		{
			const std::vector<uint32_t> Blob = MakeShaderBlob(false, RolePixelA + j, Source);
			if (Failed(Device->CreatePixelShader(Blob.data(), &PixelShadersA[j])))
				PixelShadersA[j] = nullptr;
		}
}

void FD3DPrograms::Release()
{
	for (auto& Shader : PixelShadersA) appD3DRelease(Shader);
	for (auto& Shader : PixelShadersB) appD3DRelease(Shader);
	for (auto& Shader : PixelShadersC) appD3DRelease(Shader);
	for (auto& Row : VertexShadersA)
		for (auto& Shader : Row) appD3DRelease(Shader);
	for (auto& Declaration : Declarations) appD3DRelease(Declaration);
}

IDirect3DVertexShader9* FD3DPrograms::VertexA(INT Row, INT Column) const
{
	return Row >= 0 && Row < VERTEXTABLE_ARows && Column >= 0 && Column < VERTEX_TYPES ? VertexShadersA[Row][Column] : nullptr;
}

IDirect3DPixelShader9* FD3DPrograms::PixelA(INT Index) const { return Index >= 1 && Index <= PIXELTABLE_A ? PixelShadersA[Index] : nullptr; }
IDirect3DPixelShader9* FD3DPrograms::PixelB(INT Index) const { return Index >= 1 && Index <= PIXELTABLE_B ? PixelShadersB[Index] : nullptr; }
IDirect3DPixelShader9* FD3DPrograms::PixelC(INT Index) const { return Index >= 1 && Index <= PIXELTABLE_C ? PixelShadersC[Index] : nullptr; }
IDirect3DVertexDeclaration9* FD3DPrograms::Declaration(INT VertexType) const { return VertexType >= 0 && VertexType < VERTEX_TYPES ? Declarations[VertexType] : nullptr; }
