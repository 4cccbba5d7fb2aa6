// The fragments of the device's shader families. Each switch a family reads
// has two fragments, one defining it on and one off, so that a permutation is
// the shader-model-3 program with its switches fixed; the body follows them.
#include "d3d/D3DPrograms.h"

#include "d3d/D3DShaderFamily.h"

#include "D3DLitProgramText.h"

#include <string>

namespace
{
	// The switches of Switches (bit b: switch b) as constants, then Body reading them through
	// GH_SWITCH; a switch the family does not read is always off.
	std::vector<FD3DShaderFragment> SwitchedFragments(const char* Title, DWORD Switches, const char* Body)
	{
		std::vector<FD3DShaderFragment> Out;
		Out.push_back({ 0, 0, appMakeShaderFragment(Title, 1, 0) });
		INT Count = 1;
		while (Count < 16 && (Switches >> Count)) ++Count;
		std::string Table = "const bool gh_Switch[" + std::to_string(Count) + "] = bool[](";
		for (INT b = 0; b < Count; ++b)
		{
			const std::string Name = "GH_SW" + std::to_string(b);
			const DWORD Bit = 1u << b;
			if (Switches & Bit)
			{
				Out.push_back({ Bit, 0, appMakeShaderFragment(("#define " + Name + " false\n").c_str(), 0, 0) });
				Out.push_back({ Bit, Bit, appMakeShaderFragment(("#define " + Name + " true\n").c_str(), 0, 0) });
			}
			Table += std::string(b ? ", " : "") + ((Switches & Bit) ? Name : std::string("false"));
		}
		Table += ");\n#define GH_SWITCH(k) gh_Switch[k]\n";
		Out.push_back({ 0, 0, appMakeShaderFragment((Table + Body).c_str(), 0, 1) });
		return Out;
	}

	const char* const BSPLitPixelBody = GH_BSP_LIT_PIXEL_BODY;

	// The environment reflection, added over the lit surface: the cube (sampler 3) seen along
	// v_Reflect in the environment colour the vertex program passes in v_Color, scaled by the mask
	// (sampler 2; its alpha with switch 1, else its red) as c1 sets it: x the factor, y the level,
	// and with switch 2 the mask weighed against 1 by z and w; switch 3 fades it by the fog in
	// v_Fog. The alpha carries the amount.
	#define GH_ENVIRONMENT_TAIL \
		"  vec4 M = texture(gh_S2, v_Tex0.xy);\n" \
		"  float Mask = clamp((GH_SWITCH(1) ? M.a : M.r) * gh_PC[1].x - gh_PC[1].y, 0.0, 1.0);\n" \
		"  if (GH_SWITCH(2)) Mask = gh_PC[1].z + gh_PC[1].w * Mask;\n" \
		"  if (GH_SWITCH(3)) Mask *= clamp(v_Fog, 0.0, 1.0);\n" \
		"  vec4 E = texture(gh_S3, R);\n" \
		"  gh_Color0 = vec4(E.rgb * v_Color.rgb * Mask, Mask * v_Color.a);\n" \
		"}\n"
	#define GH_ENVIRONMENT_INPUTS \
		"uniform sampler2D gh_S2;\nuniform samplerCube gh_S3;\nin vec4 v_Tex0;\nin vec4 v_Color;\nin float v_Fog;\n"

	const char* const EnvironmentPixelBody =
		GH_ENVIRONMENT_INPUTS "in vec3 v_Reflect;\n"
		"void gh_main() {\n"
		"  vec3 R = v_Reflect;\n"
		GH_ENVIRONMENT_TAIL;

	// Normal-mapped: the normal map (sampler 0) in the tangent frame v_Tangent, v_Binormal,
	// v_Normal turns the eye direction v_ToEye into the reflection; switch 0 shifts the map's
	// coordinates by the height map (sampler 4) as c3 scales it (x the scale, y half of it).
	const char* const EnvironmentNormalPixelBody =
		GH_ENVIRONMENT_INPUTS
		"uniform sampler2D gh_S0;\nuniform sampler2D gh_S4;\nin vec3 v_Tangent;\nin vec3 v_Binormal;\nin vec3 v_Normal;\nin vec3 v_ToEye;\n"
		"void gh_main() {\n"
		"  mat3 Frame = mat3(normalize(v_Tangent), normalize(v_Binormal), normalize(v_Normal));\n"
		"  vec3 Eye = normalize(v_ToEye);\n"
		"  vec2 UV = v_Tex0.xy;\n"
		"  if (GH_SWITCH(0)) {\n"
		"    vec3 EyeInFrame = Eye * Frame;\n"
		"    UV += (texture(gh_S4, UV).r * gh_PC[3].x - gh_PC[3].y) * EyeInFrame.xy;\n"
		"  }\n"
		"  vec3 N = normalize(Frame * (texture(gh_S0, UV).xyz * 2.0 - 1.0));\n"
		"  vec3 R = reflect(-Eye, N);\n"
		GH_ENVIRONMENT_TAIL;

	struct FFamilyData
	{
		INT Entry;
		const char* Name;
		INT SizeClass;
		const char* Title;
		DWORD Switches;
		const char* Body;
	};
	// Static meshes and level geometry read their four light switches; characters are lit per vertex
	// and read none. The second-target forms write the same colour, as the shader-model-3 programs
	// do on that path.
	const FFamilyData Families[] = {
		{ FAMILY_BSPBasic, "BSP_BasicMaterial", 14, "// level geometry\n", 0xF, BSPLitPixelBody },
		{ FAMILY_BSPBasicHDR, "BSP_BasicMaterialHDR", 14, "// level geometry, second target\n", 0xF, BSPLitPixelBody },
		{ FAMILY_CharacterBasic, "CHR_BasicMaterial", 12, "// characters\n", 0, GH_CHARACTER_LIT_PIXEL_BODY },
		{ FAMILY_CharacterBasicHDR, "CHR_BasicMaterialHDR", 12, "// characters, second target\n", 0, GH_CHARACTER_LIT_PIXEL_BODY },
		{ FAMILY_StaticMeshBasic, "STM_BasicMaterial", 15, "// static meshes\n", 0xF, GH_STATIC_LIT_PIXEL_BODY },
		{ FAMILY_StaticMeshBasicHDR, "STM_BasicMaterialHDR", 15, "// static meshes, second target\n", 0xF, GH_STATIC_LIT_PIXEL_BODY },
		{ FAMILY_Environment, "Environment", 3, "// environment\n", 0xE, EnvironmentPixelBody },
		{ FAMILY_EnvironmentHDR, "EnvironmentHDR", 3, "// environment, second target\n", 0xE, EnvironmentPixelBody },
		{ FAMILY_EnvironmentNormal, "EnvironmentNormal", 4, "// normal-mapped environment\n", 0xF, EnvironmentNormalPixelBody },
		{ FAMILY_EnvironmentNormalHDR, "EnvironmentNormalHDR", 4, "// normal-mapped environment, second target\n", 0xF, EnvironmentNormalPixelBody },
	};
}

void FD3DPrograms::CreateShaderFamilies(UBOOL UsePS2x)
{
	for (const FFamilyData& F : Families)
		if (!ShaderFamilies[F.Entry])
			ShaderFamilies[F.Entry] = new FD3DShaderFamily(F.Name, F.SizeClass, SwitchedFragments(F.Title, F.Switches, F.Body), UsePS2x);
}
