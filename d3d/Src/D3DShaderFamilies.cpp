// The fragments of the device's shader families. Each switch a family reads
// has two fragments, one defining it on and one off, so that a permutation is
// the shader-model-3 program with its switches fixed; the body follows them.
#include "d3d/D3DPrograms.h"

#include "d3d/D3DShaderFamily.h"

#include "D3DLitProgramText.h"

#include <string>

namespace
{
	// Switches 0 to Count - 1 as constants, then Body reading them through GH_SWITCH.
	std::vector<FD3DShaderFragment> SwitchedFragments(const char* Title, INT Count, const char* Body)
	{
		std::vector<FD3DShaderFragment> Out;
		Out.push_back({ 0, 0, appMakeShaderFragment(Title, 1, 0) });
		std::string Table = "const bool gh_Switch[" + std::to_string(Count > 0 ? Count : 1) + "] = bool[](";
		for (INT b = 0; b < Count; ++b)
		{
			const std::string Name = "GH_SW" + std::to_string(b);
			const DWORD Bit = 1u << b;
			Out.push_back({ Bit, 0, appMakeShaderFragment(("#define " + Name + " false\n").c_str(), 0, 0) });
			Out.push_back({ Bit, Bit, appMakeShaderFragment(("#define " + Name + " true\n").c_str(), 0, 0) });
			Table += (b ? ", " : "") + Name;
		}
		if (Count <= 0) Table += "false";
		Table += ");\n#define GH_SWITCH(k) gh_Switch[k]\n";
		Out.push_back({ 0, 0, appMakeShaderFragment((Table + Body).c_str(), 0, 1) });
		return Out;
	}

	struct FFamilyData
	{
		INT Entry;
		const char* Name;
		INT SizeClass;
		const char* Title;
		INT Switches;
		const char* Body;
	};
	// Static meshes read their four light switches; characters are lit per vertex and read none. The
	// second-target forms write the same colour, as the shader-model-3 programs do on that path.
	const FFamilyData Families[] = {
		{ FAMILY_CharacterBasic, "CHR_BasicMaterial", 12, "// characters\n", 0, GH_CHARACTER_LIT_PIXEL_BODY },
		{ FAMILY_CharacterBasicHDR, "CHR_BasicMaterialHDR", 12, "// characters, second target\n", 0, GH_CHARACTER_LIT_PIXEL_BODY },
		{ FAMILY_StaticMeshBasic, "STM_BasicMaterial", 15, "// static meshes\n", 4, GH_STATIC_LIT_PIXEL_BODY },
		{ FAMILY_StaticMeshBasicHDR, "STM_BasicMaterialHDR", 15, "// static meshes, second target\n", 4, GH_STATIC_LIT_PIXEL_BODY },
	};
}

void FD3DPrograms::CreateShaderFamilies(UBOOL UsePS2x)
{
	for (const FFamilyData& F : Families)
		if (!ShaderFamilies[F.Entry])
			ShaderFamilies[F.Entry] = new FD3DShaderFamily(F.Name, F.SizeClass, SwitchedFragments(F.Title, F.Switches, F.Body), UsePS2x);
}
