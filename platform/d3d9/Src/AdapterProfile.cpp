/*
 * Builds the simulated adapters and picks the drawing backend by name. Each shader-model factory
 * starts from one common profile, then sets its shader versions and adds or removes abilities, so
 * a change to the common part reaches all three. Format queries are answered by searching the
 * table that the factories filled, and a combination without a matching entry counts as
 * unsupported.
 */
#include "platform/d3d9/Direct3D.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace d3d9
{
	namespace
	{
		AdapterProfile BaseProfile(const char* Description)
		{
			AdapterProfile P;
			// Copying one byte less than the array keeps the final zero, which is there because
			// the identifier starts out zeroed.
			std::strncpy(P.Identifier.Description, Description, sizeof(P.Identifier.Description) - 1);
			std::strncpy(P.Identifier.Driver, "glasshollow", sizeof(P.Identifier.Driver) - 1);
			std::strncpy(P.Identifier.DeviceName, "\\\\.\\DISPLAY1", sizeof(P.Identifier.DeviceName) - 1);
			P.Identifier.VendorId = 0x1AF4;
			P.Identifier.DeviceId = 0x0001;
			D3DCAPS9& C = P.Caps;
			C.DeviceType = D3DDEVTYPE_HAL;
			C.Caps2 = D3DCAPS2_FULLSCREENGAMMA;
			C.TextureCaps = D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_MIPCUBEMAP;
			C.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MINFANISOTROPIC |
				D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR |
				D3DPTFILTERCAPS_MAGFANISOTROPIC;
			C.CubeTextureFilterCaps = C.TextureFilterCaps;
			C.MaxTextureWidth = C.MaxTextureHeight = 4096;
			C.MaxTextureAspectRatio = 4096;
			C.MaxAnisotropy = 16;
			C.MaxPrimitiveCount = 0xFFFFF;
			C.MaxVertexIndex = 0xFFFFFF;
			C.MaxStreams = 16;
			C.MaxVertexShaderConst = 256;
			C.NumSimultaneousRTs = 4;
			C.PrimitiveMiscCaps = D3DPMISCCAPS_SEPARATEALPHABLEND | D3DPMISCCAPS_MRTPOSTPIXELSHADERBLENDING;
			// Gives eight modes, both refresh rates of a size side by side. The first pair is
			// spelled out so that the braces after it take its type.
			for (auto [W, H] : { std::pair{ 640u, 480u }, { 800u, 600u }, { 1024u, 768u }, { 1280u, 1024u } })
				for (uint32_t Rate : { 60u, 85u })
					P.Modes.push_back({ W, H, Rate, D3DFMT_X8R8G8B8 });
			P.DesktopMode = { 1024, 768, 60, D3DFMT_X8R8G8B8 };
			const uint32_t Filter = D3DUSAGE_QUERY_FILTER | D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING;
			for (D3DFORMAT F : { D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A1R5G5B5, D3DFMT_X1R5G5B5, D3DFMT_A4R4G4B4,
					 D3DFMT_A8, D3DFMT_L8, D3DFMT_A8L8, D3DFMT_V8U8, D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5 })
			{
				// Supports looks at one entry at a time and does not merge them. As dynamic and
				// render-target use sit in separate entries, a request for both on one texture
				// format is refused.
				P.Formats.push_back({ D3DUSAGE_DYNAMIC | D3DUSAGE_QUERY_FILTER, D3DRTYPE_TEXTURE, F });
				P.Formats.push_back({ D3DUSAGE_QUERY_FILTER, D3DRTYPE_CUBETEXTURE, F });
			}
			for (D3DFORMAT F : { D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5 })
			{
				P.Formats.push_back({ D3DUSAGE_RENDERTARGET | Filter, D3DRTYPE_TEXTURE, F });
				P.Formats.push_back({ D3DUSAGE_RENDERTARGET | Filter, D3DRTYPE_SURFACE, F });
			}
			for (D3DFORMAT F : { D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D16 })
			{
				// No filter bit here, so asking for a filterable depth texture fails.
				P.Formats.push_back({ D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, F });
				P.Formats.push_back({ D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, F });
			}
			P.MultiSampleTypes = { D3DMULTISAMPLE_NONE };
			return P;
		}

		// Shared by shader models 3 and 2; model 1 skips it and therefore refuses these formats.
		void AddFloatTargets(AdapterProfile& P)
		{
			const uint32_t Full = D3DUSAGE_RENDERTARGET | D3DUSAGE_QUERY_FILTER | D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING;
			for (D3DFORMAT F : { D3DFMT_A16B16G16R16F, D3DFMT_G16R16F, D3DFMT_A16B16G16R16, D3DFMT_G16R16, D3DFMT_R32F })
			{
				P.Formats.push_back({ Full, D3DRTYPE_TEXTURE, F });
				P.Formats.push_back({ Full, D3DRTYPE_SURFACE, F });
			}
		}
	}

	AdapterProfile AdapterProfile::ShaderModel3()
	{
		AdapterProfile P = BaseProfile("Glasshollow shader model 3 adapter");
		P.Caps.VertexShaderVersion = 0xFFFE0300;
		P.Caps.PixelShaderVersion = 0xFFFF0300;
		P.Caps.PS20Caps.NumInstructionSlots = 512;
		AddFloatTargets(P);
		return P;
	}

	AdapterProfile AdapterProfile::ShaderModel2(int InstructionSlots)
	{
		AdapterProfile P = BaseProfile("Glasshollow shader model 2 adapter");
		P.Caps.VertexShaderVersion = 0xFFFE0200;
		P.Caps.PixelShaderVersion = 0xFFFF0200;
		P.Caps.PS20Caps.NumInstructionSlots = InstructionSlots;
		AddFloatTargets(P);
		return P;
	}

	AdapterProfile AdapterProfile::ShaderModel1()
	{
		AdapterProfile P = BaseProfile("Glasshollow shader model 1 adapter");
		P.Caps.VertexShaderVersion = 0xFFFE0101;
		P.Caps.PixelShaderVersion = 0xFFFF0104;
		// Overrides what BaseProfile set for several render targets and separate alpha blending.
		// PS20Caps stays zeroed, so the instruction slot count reads 0.
		P.Caps.NumSimultaneousRTs = 1;
		P.Caps.PrimitiveMiscCaps = 0;
		return P;
	}

	bool AdapterProfile::Supports(uint32_t Usage, D3DRESOURCETYPE Type, D3DFORMAT Format) const
	{
		// An entry matches when it has all requested usage bits, leaving aside write-only and
		// automatic mipmaps, which do not affect the answer. Write-only plus dynamic thus matches
		// a dynamic entry, and usage 0 matches on type and format alone. The comparison relies on
		// entries carrying neither of the two ignored bits.
		for (const FormatSupport& S : Formats)
			if (S.Type == Type && S.Format == Format && (S.Usage & Usage) == (Usage & ~(D3DUSAGE_WRITEONLY | D3DUSAGE_AUTOGENMIPMAP)))
				return true;
		return false;
	}

	Backend ChooseBackend(const std::string& IniValue, Backend Default)
	{
		// Writes Out only on a match, ignoring case, so a failed attempt leaves the earlier choice
		// alone.
		auto Parse = [](const char* Text, Backend& Out) {
			if (!Text)
				return false;
			if (strcasecmp(Text, "recording") == 0)
				Out = Backend::Recording;
			else if (strcasecmp(Text, "opengl") == 0)
				Out = Backend::OpenGL;
			else
				return false;
			return true;
		};
		Backend Chosen = Default;
		// An unknown text in the environment does not end the search; the ini value still gets its
		// turn.
		if (Parse(std::getenv("GH_RENDER_BACKEND"), Chosen))
			return Chosen;
		if (Parse(IniValue.c_str(), Chosen))
			return Chosen;
		return Default;
	}

	// The names are the ones ChooseBackend accepts, so the result can be fed back to it.
	const char* BackendName(Backend Which)
	{
		return Which == Backend::OpenGL ? "opengl" : "recording";
	}
}
