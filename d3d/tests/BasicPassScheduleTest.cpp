// The basic pass's light plan: how many passes a primitive takes and which
// lights each pass draws, at each shader level, with the deferred phase of
// alpha-shadowed projected lights and the skip of passes that add nothing.
#include "d3d/D3DBasicPassSchedule.h"

#include <gtest/gtest.h>

using namespace d3dpass;

namespace
{
	std::vector<FScheduledLight> Lights(INT Count, UBOOL AlphaShadowed = 0)
	{
		FScheduledLight L;
		L.AlphaShadowed = AlphaShadowed;
		return std::vector<FScheduledLight>(static_cast<size_t>(Count), L);
	}

	FBasicPassInput Input(INT ShaderLevel, INT VertexFormat, INT PointLights)
	{
		FBasicPassInput In;
		In.ShaderLevel = ShaderLevel;
		In.Features.VertexFormat = VertexFormat;
		In.PointLists[0] = Lights(PointLights);
		return In;
	}

	std::vector<INT> PointCounts(const std::vector<FBasicPassStep>& Plan)
	{
		std::vector<INT> Out;
		for (const FBasicPassStep& S : Plan) Out.push_back(static_cast<INT>(S.PointLights.size()));
		return Out;
	}
}

TEST(BasicPassSchedule, PointLightsPerPassFollowTheShaderLevel)
{
	FBasicPassInput Specular = Input(2, 0, 3);
	// 34 instructions before lights leave room for one light at 18 each.
	Specular.Features.SpecularTerm = Specular.Features.SpecularLights = Specular.Features.MaskWeightBelowFull = 1;
	Specular.Features.Fog = Specular.Features.SecondTarget = 1;
	const struct { const char* Name; FBasicPassInput In; std::vector<INT> Passes; } Cases[] = {
		{ "level 4, six lights", Input(4, 1, 6), { 4, 2 } },
		{ "level 3, six lights", Input(3, 1, 6), { 4, 2 } },
		{ "level 3, nine lights", Input(3, 3, 9), { 4, 4, 1 } },
		{ "level 2, plain budget", Input(2, 0, 6), { 4, 2 } },
		{ "level 2, specular budget", Specular, { 1, 1, 1 } },
		{ "no lights", Input(4, 1, 0), { 0 } },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		EXPECT_EQ(PointCounts(PlanBasicPasses(C.In)), C.Passes);
	}
}

TEST(BasicPassSchedule, ProjectedLightsFillWhatThePointLightsLeave)
{
	// Level 2, 16 instructions: four point lights leave no projected slot; two leave one.
	FBasicPassInput In = Input(2, 0, 6);
	In.ProjectedLists[0] = Lights(1);
	const std::vector<FBasicPassStep> Plan = PlanBasicPasses(In);
	ASSERT_EQ(Plan.size(), 2u);
	EXPECT_TRUE(Plan[0].ProjectedLights.empty());
	ASSERT_EQ(Plan[1].ProjectedLights.size(), 1u);
	EXPECT_EQ(Plan[1].ProjectedLights[0], (FPlannedLight{ 0, 0 }));

	// Level 4: beside four point lights none; then three a pass.
	FBasicPassInput Level4 = Input(4, 1, 4);
	Level4.ProjectedLists[0] = Lights(2);
	Level4.ProjectedLists[1] = Lights(2);
	const std::vector<FBasicPassStep> Plan4 = PlanBasicPasses(Level4);
	ASSERT_EQ(Plan4.size(), 3u);
	EXPECT_EQ(Plan4[0].ProjectedLights.size(), 0u);
	EXPECT_EQ(Plan4[1].ProjectedLights.size(), 3u);
	EXPECT_EQ(Plan4[2].ProjectedLights.size(), 1u);
	EXPECT_EQ(Plan4[2].ProjectedLights[0], (FPlannedLight{ 1, 1 }));
}

TEST(BasicPassSchedule, AlphaShadowedLightsWaitForTheDeferredPhaseWhicheverListHoldsThem)
{
	FBasicPassInput In = Input(4, 1, 1);
	In.ProjectedLists[0] = { FScheduledLight{ 1, 1 }, FScheduledLight{ 1, 0 } };
	for (UBOOL SceneHDR : { 0, 1 })
	{
		SCOPED_TRACE(SceneHDR);
		In.SceneHDR = SceneHDR;
		const std::vector<FBasicPassStep> Plan = PlanBasicPasses(In);
		ASSERT_EQ(Plan.size(), 2u);
		EXPECT_FALSE(Plan[0].Deferred);
		ASSERT_EQ(Plan[0].ProjectedLights.size(), 1u);
		EXPECT_EQ(Plan[0].ProjectedLights[0], (FPlannedLight{ 0, 1 }));
		EXPECT_FALSE(Plan[0].WritesAlpha);
		EXPECT_TRUE(Plan[1].Deferred);
		ASSERT_EQ(Plan[1].ProjectedLights.size(), 1u);
		EXPECT_EQ(Plan[1].ProjectedLights[0], (FPlannedLight{ 0, 0 }));
		EXPECT_EQ(Plan[1].WritesAlpha, SceneHDR);
	}

	// Only the second projected list: the normal phase walks it as its first, and so does the deferred phase.
	FBasicPassInput Second = Input(4, 1, 0);
	Second.ProjectedLists[1] = { FScheduledLight{ 1, 1 } };
	const std::vector<FBasicPassStep> Plan = PlanBasicPasses(Second);
	ASSERT_EQ(Plan.size(), 2u);
	EXPECT_TRUE(Plan[0].ProjectedLights.empty());
	EXPECT_TRUE(Plan[1].Deferred);
	ASSERT_EQ(Plan[1].ProjectedLights.size(), 1u);
	EXPECT_EQ(Plan[1].ProjectedLights[0], (FPlannedLight{ 1, 0 }));
}

TEST(BasicPassSchedule, LightsWithoutARadiusArePassedOverAndCharactersTakeTheirListsInOnePass)
{
	FBasicPassInput In = Input(4, 1, 3);
	In.PointLists[0][1].Usable = 0;
	const std::vector<FBasicPassStep> Plan = PlanBasicPasses(In);
	ASSERT_EQ(Plan.size(), 1u);
	ASSERT_EQ(Plan[0].PointLights.size(), 2u);
	EXPECT_EQ(Plan[0].PointLights[1], (FPlannedLight{ 0, 2 }));

	// Five diffuse lights (four taken), two specular; the specular switch leaves one projected slot at level 4.
	FBasicPassInput Character = Input(4, 2, 5);
	Character.Features.SpecularLights = 1;
	Character.PointLists[1] = Lights(2);
	Character.ProjectedLists[0] = Lights(2);
	const std::vector<FBasicPassStep> CharacterPlan = PlanBasicPasses(Character);
	ASSERT_EQ(CharacterPlan.size(), 2u);
	EXPECT_TRUE(CharacterPlan[0].CharacterDiffuse);
	EXPECT_TRUE(CharacterPlan[0].CharacterSpecular);
	EXPECT_EQ(CharacterPlan[0].PointLights.size(), 6u);
	EXPECT_EQ(CharacterPlan[0].ProjectedLights.size(), 1u);
	EXPECT_EQ(CharacterPlan[1].PointLights.size(), 0u);
	EXPECT_EQ(CharacterPlan[1].ProjectedLights.size(), 1u);
}
