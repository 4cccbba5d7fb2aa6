// Which static lights each leaf of a model lists, and what that does to the
// light at a point: a pawn under a lamp is lit by it, one in a far corner
// barely, and before the runs are built only the ambient counts.
#include "LevelRoomFixture.h"
#include "LevelPlacedActor.h"

#include "engine/Level/LeafLightLists.h"
#include "engine/Level/Light.h"
#include "engine/Level/ActorFlags.h"

#include <vector>

namespace
{
	using roomtest::LevelRoomTest;

	class LeafLightListsTest : public LevelRoomTest
	{
	protected:
		ALight* AddLamp(const FVector& Location, FLOAT Radius, DWORD Flags = AF1_IsLight | AF1_Static)
		{
			ALight* L = roomtest::PlaceActor<ALight>(Level, Info, Location);
			L->ActorFlags1 |= Flags;
			L->LightKind = 2;
			L->LightRadius = Radius;
			L->LightBrightness = 100.f;
			return L;
		}
		std::vector<AActor*> Run(INT Leaf) const
		{
			std::vector<AActor*> Out;
			const UModel& M = *Level->Model;
			for (INT k = M.Leaves(Leaf).LeafIndex1; k >= 0 && k < M.Lights.Num() && M.Lights(k); ++k) Out.push_back(M.Lights(k));
			return Out;
		}
	};

	// Leaf 0 is the room; leaves 1 to 6 lie behind its floor, ceiling and walls.
	TEST_F(LeafLightListsTest, AStaticLightJoinsTheLeavesItsReachTouches)
	{
		ALight* Lamp = AddLamp(FVector(0, 0, 60), 30.f);
		ALight* Above = AddLamp(FVector(0, 0, 150), 30.f);
		ALight* Wide = AddLamp(FVector(0, 0, 0), 20.f);
		Wide->LightRadius2 = 500.f;  // a point light reaches the larger of its radii
		ALight* Moving = AddLamp(FVector(0, 0, 0), 60.f, AF1_IsLight);
		ALight* NotALight = AddLamp(FVector(0, 0, 0), 60.f, AF1_Static);
		ALight* Dark = AddLamp(FVector(0, 0, 0), 0.f);
		(void)Moving;
		(void)NotALight;
		(void)Dark;

		EXPECT_EQ(7, appBuildLeafLightLists(*Level));
		EXPECT_EQ((std::vector<AActor*>{Lamp, Wide}), Run(0));
		EXPECT_EQ((std::vector<AActor*>{Above, Wide}), Run(2)) << "behind the ceiling";
		for (INT Leaf : {1, 3, 4, 5, 6}) EXPECT_EQ((std::vector<AActor*>{Wide}), Run(Leaf)) << Leaf;
	}

	TEST_F(LeafLightListsTest, ARebuildForgetsLightsThatAreGone)
	{
		ALight* Lamp = AddLamp(FVector(0, 0, 60), 30.f);
		ASSERT_EQ(1, appBuildLeafLightLists(*Level));
		ASSERT_EQ((std::vector<AActor*>{Lamp}), Run(0));
		Lamp->ActorFlags1 &= ~AF1_Static;
		EXPECT_EQ(0, appBuildLeafLightLists(*Level));
		EXPECT_EQ(0, Level->Model->Lights.Num());
		for (const FBspLeaf& Leaf : Level->Model->Leaves) EXPECT_EQ(INDEX_NONE, Leaf.LeafIndex1);
	}

	TEST_F(LeafLightListsTest, APointUnderTheLampIsBrighterThanAFarCorner)
	{
		Info->AmbientSaturation = 255;
		Info->AmbientBrightness = 48;
		AddLamp(FVector(0, 0, 80), 400.f);
		const FVector Under(0, 0, 0), Corner(-95, -95, -95);
		const FLOAT AmbientOnly = Level->GetLightingAtPoint(Under, nullptr, nullptr);
		ASSERT_EQ(AmbientOnly, Level->GetLightingAtPoint(Corner, nullptr, nullptr)) << "unlisted, the lamp lights nobody";

		ASSERT_EQ(1 + 6, appBuildLeafLightLists(*Level));
		const FLOAT AtUnder = Level->GetLightingAtPoint(Under, nullptr, nullptr);
		const FLOAT AtCorner = Level->GetLightingAtPoint(Corner, nullptr, nullptr);
		EXPECT_GT(AtCorner, AmbientOnly);
		EXPECT_GT(AtUnder, AtCorner + 50.f);
	}
}
