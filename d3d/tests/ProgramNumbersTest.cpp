// Every family of the device's programs answers its own numbers: where two
// families claim the same program of a table, the first asked wins and the
// other draws with a shader that is not its own.
#include "d3d/D3DBSPMaterialPass.h"
#include "d3d/D3DCallbackPasses.h"
#include "d3d/D3DDecalPass.h"
#include "d3d/D3DEffectMaterialPasses.h"
#include "d3d/D3DGuiPass.h"
#include "d3d/D3DParticlePass.h"
#include "d3d/D3DPrograms.h"
#include "d3d/D3DProjectorPass.h"
#include "d3d/D3DReflectionPrograms.h"
#include "d3d/D3DScreenPasses.h"
#include "d3d/D3DShadowPrograms.h"
#include "d3d/D3DSoftShadowFilter.h"
#include "d3d/D3DWeatherPasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
	struct FFamily
	{
		const char* Name;
		FD3DProgramSource Source;
	};

	TEST(ProgramNumbers, NoTwoFamiliesClaimTheSameProgram)
	{
		const FFamily Families[] = {
			{"screen", &appD3DScreenProgramSource},
			{"weather", &appD3DWeatherProgramSource},
			{"level geometry", &appD3DLevelGeometryProgram},
			{"shadow", &appD3DShadowProgramSource},
			{"soft shadow", &appD3DSoftShadowProgramSource},
			{"decal", &appD3DDecalProgramSource},
			{"projector", &appD3DProjectorProgramSource},
			{"interface", &appD3DGuiProgramSource},
			{"effect material", &appD3DEffectMaterialProgramSource},
			{"particle", &appD3DParticleProgramSource},
			{"callback", &appD3DCallbackProgramSource},
			{"reflection", &appD3DReflectionProgramSource},
		};
		struct FSet
		{
			ED3DProgramSet Set;
			const char* Name;
			INT Last;
		};
		// Vertex tables also hold per-type programs of a row (the column's index).
		const INT LastColumnIndex = appD3DColumnProgramIndex(VERTEXTABLE_ARows, VERTEX_TYPES);
		const FSet Sets[] = {
			{PROGRAMS_VertexA, "vertex A", LastColumnIndex},
			{PROGRAMS_VertexB, "vertex B", LastColumnIndex},
			{PROGRAMS_VertexC, "vertex C", LastColumnIndex},
			{PROGRAMS_PixelA, "pixel A", PIXELTABLE_A},
			{PROGRAMS_PixelB, "pixel B", PIXELTABLE_B},
			{PROGRAMS_PixelC, "pixel C", PIXELTABLE_C},
		};
		INT Answered = 0;
		for (const FSet& S : Sets)
			for (INT Index = 0; Index <= S.Last; ++Index)
			{
				std::vector<std::string> Claims;
				for (const FFamily& F : Families)
					if (F.Source(S.Set, Index)) Claims.push_back(F.Name);
				Answered += Claims.empty() ? 0 : 1;
				if (Claims.size() > 1)
				{
					std::string Who;
					for (const std::string& C : Claims) Who += " " + C;
					ADD_FAILURE() << S.Name << " program " << Index << " is claimed by" << Who;
				}
			}
		EXPECT_GT(Answered, 50) << "the families answer their programs";
	}
}
