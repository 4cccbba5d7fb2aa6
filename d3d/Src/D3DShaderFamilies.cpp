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

	struct FFamilyData
	{
		INT Entry;
		const char* Name;
		INT SizeClass;
		const char* Title;
		DWORD Switches;
		const char* Body;
	};
	// Static meshes read their four light switches, their two projected lights' (4, 5), glass's (7) and the highlights' (8-11), level geometry its light switches, its two projected lights' and the highlights' of the lights it has room for (8-10); characters are lit per vertex
	// and read their wrap switch (1), glass's (7) and their two projected lights' (4, 5) with their highlights' (9, 10). All three read the fog's switch (13) and the parallax step's (15). The environment's forms are the shader-model-3 programs with their switches
	// fixed (switch 1 is the glass's, whose mask the programs read as any other). The
	// second-target forms write the same colour, as the shader-model-3 programs do on that path.
	const FFamilyData Families[] = {
		{ FAMILY_BSPBasic, "BSP_BasicMaterial", 14, "// level geometry\n", 0xA73F, GH_BSP_LIT_PIXEL_BODY },
		{ FAMILY_BSPBasicHDR, "BSP_BasicMaterialHDR", 14, "// level geometry, second target\n", 0xA73F, GH_BSP_LIT_PIXEL_BODY },
		{ FAMILY_CharacterBasic, "CHR_BasicMaterial", 12, "// characters\n", 0xA6B2, GH_CHARACTER_LIT_PIXEL_BODY },
		{ FAMILY_CharacterBasicHDR, "CHR_BasicMaterialHDR", 12, "// characters, second target\n", 0xA6B2, GH_CHARACTER_LIT_PIXEL_BODY },
		{ FAMILY_StaticMeshBasic, "STM_BasicMaterial", 15, "// static meshes\n", 0xAFBF, GH_STATIC_LIT_PIXEL_BODY },
		{ FAMILY_StaticMeshBasicHDR, "STM_BasicMaterialHDR", 15, "// static meshes, second target\n", 0xAFBF, GH_STATIC_LIT_PIXEL_BODY },
		{ FAMILY_Environment, "Environment", 3, "// environment\n", 0xE, GH_ENVIRONMENT_PLAIN_PIXEL_BODY },
		{ FAMILY_EnvironmentHDR, "EnvironmentHDR", 3, "// environment, second target\n", 0xE, GH_ENVIRONMENT_PLAIN_PIXEL_BODY },
		{ FAMILY_EnvironmentNormal, "EnvironmentNormal", 4, "// normal-mapped environment\n", 0xF, GH_ENVIRONMENT_NORMAL_PIXEL_BODY },
		{ FAMILY_EnvironmentNormalHDR, "EnvironmentNormalHDR", 4, "// normal-mapped environment, second target\n", 0xF, GH_ENVIRONMENT_NORMAL_PIXEL_BODY },
	};
}

void FD3DPrograms::CreateShaderFamilies(UBOOL UsePS2x)
{
	for (const FFamilyData& F : Families)
		if (!ShaderFamilies[F.Entry])
			ShaderFamilies[F.Entry] = new FD3DShaderFamily(F.Name, F.SizeClass, SwitchedFragments(F.Title, F.Switches, F.Body), UsePS2x);
}
