// What the level's zones tell a soldier about its lost enemy (natives 3486 and
// 3494), asked from script. Four zones in a row along X, split by portals
// 200 wide and 200 high at x = 0, 1000 and 2000: zone 1 below x = 0, zone 2
// (where the soldier stands, at (500, 0, 40)) up to 1000, zone 3 up to 2000
// and zone 4 beyond.
#include "PatternFixture.h"
#include "SoldierWallLevel.h"

#include "patterns/Soldier/BaseSoldier.h"

#include "Scene/SceneTestSupport.h"
#include "ScriptTestSupport.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/Perception/NpcKnowledge.h"
#include "engine/World/Model.h"
#include "engine/World/Polys.h"
#include "game/Pawns/EAIPawn.h"

#include <gtest/gtest.h>

namespace
{
	// Builds a small zoned level by hand and asks two natives about it through script: where to
	// look for an enemy lost in another zone, and whether the enemy could see a point. SetUp links
	// polygons, surfaces, nodes and zones by shared indices, then gives the soldier a mind whose
	// host works on that level. The tests change the enemy's record, the zone masks and a portal's
	// flags between calls, and since the level is built once per test, each case sets again what
	// it depends on.
	class ZonePortalsTest : public patterntest::PatternTest
	{
	protected:
		void SetUp() override
		{
			PatternTest::SetUp();
			scripttest::RegisterTestTokens();
			Wall = ::ConstructObject<USoldierWallLevel>(USoldierWallLevel::StaticClass(), GTransientPackage);
			// The objects made here are rooted so that garbage collection can't take them during a
			// test; TearDown has to undo each rooting.
			Wall->AddToRootSet();
			Model = ::ConstructObject<UModel>(UModel::StaticClass(), GTransientPackage);
			Model->AddToRootSet();
			Wall->Model = Model;
			BrushModel = ::ConstructObject<UModel>(UModel::StaticClass(), GTransientPackage);
			BrushModel->AddToRootSet();
			BrushModel->Polygons = ::ConstructObject<UPolys>(UPolys::StaticClass(), GTransientPackage);
			Brush = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
			Brush->Brush = BrushModel;
			// Zones are numbered from 1 here, so the four of them need five entries, with entry 0
			// left unused.
			Model->ZoneCount = 5;
			Model->Zones.Add(5);
			for (INT i = 0; i < 3; ++i)
			{
				// Portal i lies at x = 1000 * i and parts zone i + 1 behind it from zone i + 2 in
				// front. Polygon, surface and node are added in step so that i names all three,
				// and both zones list it.
				const FLOAT X = 1000.f * i;
				BrushModel->Polygons->List.AddItem(
					scenetest::Quad(FVector(X, -100, 0), FVector(X, 100, 0), FVector(X, 100, 200), FVector(X, -100, 200)));
				FBspSurface S;
				S.Actor = Brush;
				S.BrushPolygon = i;
				Model->Surfaces.AddItem(S);
				FBspNode N;
				N.Plane = FPlane(1, 0, 0, X);
				N.Surface = i;
				N.BackZone = static_cast<BYTE>(i + 1);
				N.FrontZone = static_cast<BYTE>(i + 2);
				Model->Nodes.AddItem(N);
				Model->Zones(i + 1).ZoneIndices.AddItem(i);
				Model->Zones(i + 2).ZoneIndices.AddItem(i);
			}
			// Chains the nodes along their front sides, so a point is sorted from low X to high.
			// At x = 500 it is in front of node 0 and behind node 1, whose back zone is 2.
			Model->Nodes(0).Front = 1;
			Model->Nodes(1).Front = 2;
			Soldier = AddPatternNpc<ABaseSoldier>(500.f);
			Soldier->Level = Wall;
			Mind = Npcs.back();
			// The host is made over the wall level, so that the mind's queries meet the zones
			// built above.
			Mind->Host = new FEAIControllerHost(*Mind, Wall);
			Body = Cast<AEAIPawn>(Mind->Pawn);
			Body->Location = FVector(500.f, 0.f, 40.f);
			Body->CollisionHeight = 40.f;
			FVector Facing;
			Body->GetViewPoint(Eye, Facing, nullptr);
			Enemy = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
			Enemy->Health = 100;
			FNpcKnowledge& K = *Mind->Knowledge();
			K.AddKnownActor(Enemy);
			// The index can be looked up only after the enemy has been added; EnemyRecord relies
			// on it.
			Mind->EnemyIndex = K.FindKnownActor(Enemy);
		}
		void TearDown() override
		{
			// Its eyes (at its feet without a mesh) lie below the middle of the portals' sides, so that eye height shows.
			EXPECT_LT(Eye.Z, 100.f);
			// The level lets go of the model before the objects leave the root set, and the base
			// class is torn down last.
			Wall->Model = nullptr;
			BrushModel->RemoveFromRootSet();
			Model->RemoveFromRootSet();
			Wall->RemoveFromRootSet();
			PatternTest::TearDown();
		}
		FKnownActor& EnemyRecord() { return Mind->Knowledge()->KnownActors(Mind->EnemyIndex); }
		// Result goes both ways: its value seeds the script local the native may write, and
		// whatever the local holds afterwards is copied back. A native that writes nothing
		// therefore returns the caller's own value.
		UBOOL PortalPoint(const FVector& Point, FVector& Result)
		{
			alignas(16) BYTE Locals[16] = {};
			*reinterpret_cast<FVector*>(Locals) = Result;
			FScriptAssembler Code;
			Code.Native(3486).VectorConst(Point.X, Point.Y, Point.Z).Token(scripttest::Local).Byte(0);
			Code.EndParms();
			UBOOL Answer = 7;
			FScriptFrame Frame(nullptr, Soldier, Code.Data(), Code.Size(), 0, Locals);
			Frame.Step(Soldier, &Answer);
			Result = *reinterpret_cast<const FVector*>(Locals);
			return Answer;
		}
		// A null Point leaves the parameter out of the bytecode, so the native meets the end of
		// the parameters and uses its default.
		UBOOL EnemySees(const FVector* Point)
		{
			FScriptAssembler Code;
			Code.Native(3494);
			if (Point) Code.VectorConst(Point->X, Point->Y, Point->Z);
			Code.EndParms();
			UBOOL Answer = 7;
			FScriptFrame Frame(nullptr, Soldier, Code.Data(), Code.Size(), 0, nullptr);
			Frame.Step(Soldier, &Answer);
			return Answer;
		}

		USoldierWallLevel* Wall = nullptr;
		UModel* Model = nullptr;
		UModel* BrushModel = nullptr;
		AActor* Brush = nullptr;
		ABaseSoldier* Soldier = nullptr;
		AEAIController* Mind = nullptr;
		AEAIPawn* Body = nullptr;
		AEAIPawn* Enemy = nullptr;
		FVector Eye{0.f, 0.f, 0.f};
	};

	TEST_F(ZonePortalsTest, TheWayToAPointInAnotherZoneLeavesThePawnsZoneByTheNearestPortal)
	{
		// No expected point equals this, so a result left alone can be told from one that was
		// written. A closed portal zeroes the result, while the three refusals at the end of the
		// table don't touch it.
		const FVector Unset(-1.f, -1.f, -1.f);
		// Marks a height to be replaced by Eye.Z below, as the table can't name the eye's height
		// as a plain number.
		constexpr FLOAT AtEye = 9999.f;
		// The line from the pawn at (500, 0) to (-500, 500) meets x = 0 at y = 250, outside the
		// portal's 100, so the answer is the edge at y = 100. Towards (2500, 600) it meets x =
		// 1000 at y = 150, again past the edge. The lowered height is 40 + 0.7 * 40 = 68.
		struct FCase
		{
			const char* What;
			FVector Point;
			BYTE Awareness;
			UBOOL bInSight, bConnected, bClosedPortal;
			UBOOL bAnswer;
			FVector Result;
		} const Cases[] = {
			{"through the portal: the point itself", FVector(-500, 0, 40), AWARE_None, 0, 0, 0, 1, FVector(-500, 0, 40)},
			{"beside the portal: its nearest edge at eye height, lowered as the zones do not connect", FVector(-500, 500, 40),
				AWARE_None, 0, 0, 0, 1, FVector(0, 100, 40 + 0.7f * 40)},
			{"beside the portal, the zones connected: at eye height", FVector(-500, 500, 40), AWARE_None, 0, 1, 0, 1,
				FVector(0, 100, AtEye)},
			{"two zones on: by the portal out of the pawn's zone, not the far one", FVector(2500, 600, 40), AWARE_None, 0, 0, 0, 1,
				FVector(1000, 100, 40 + 0.7f * 40)},
			{"the portal closed", FVector(-500, 500, 40), AWARE_None, 0, 0, 1, 0, FVector(0, 0, 0)},
			{"in the pawn's own zone", FVector(800, 0, 40), AWARE_None, 0, 0, 0, 0, Unset},
			{"the enemy noticed", FVector(-500, 0, 40), AWARE_Low, 0, 0, 0, 0, Unset},
			{"the enemy in sight", FVector(-500, 0, 40), AWARE_None, 1, 0, 0, 0, Unset},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			EnemyRecord().Awareness = Case.Awareness;
			EnemyRecord().KnownFlags = 0;
			EnemyRecord().Set(KF_LastKnownInSight, Case.bInSight);
			Model->Zones(2).Connectivity = FZoneMask();
			if (Case.bConnected)
			{
				Model->Zones(2).Connectivity.Add(1);
				Model->Zones(2).Connectivity.Add(3);
				Model->Zones(2).Connectivity.Add(4);
			}
			// Surface 0 is the portal at x = 0, between zones 1 and 2; writing 0 opens it again
			// for the cases that follow.
			Model->Surfaces(0).PolyFlags = Case.bClosedPortal ? 0x2u : 0u;
			FVector Result = Unset;
			EXPECT_EQ(Case.bAnswer, PortalPoint(Case.Point, Result));
			const FVector Expected(Case.Result.X, Case.Result.Y, Case.Result.Z == AtEye ? Eye.Z : Case.Result.Z);
			EXPECT_NEAR(Expected.X, Result.X, 0.01f);
			EXPECT_NEAR(Expected.Y, Result.Y, 0.01f);
			EXPECT_NEAR(Expected.Z, Result.Z, 0.01f);
		}
	}

	TEST_F(ZonePortalsTest, TheEnemySeesAPointByItsZonesVolumesOrThroughAPortalNearWhereItWas)
	{
		// Within one zone a point 400 from the eyes is seen and one 150 away is not. Beside the
		// portal the distance to its edge at (0, 100) decides: from (-100, 250) it is about 180,
		// within 300, but from (-50, 400) about 304, just beyond.
		struct FCase
		{
			const char* What;
			FVector Sight, Known;
			UBOOL bZonesSee;
			FVector Point;
			UBOOL bSees;
		} const Cases[] = {
			{"one zone, the point far from its eyes", FVector(500, 0, 40), FVector(600, 0, 40), 0, FVector(900, 0, 40), 1},
			{"one zone, the point near its eyes", FVector(500, 0, 40), FVector(600, 0, 40), 0, FVector(650, 0, 40), 0},
			{"its eyes 300 from where it was", FVector(300, 0, 40), FVector(600, 0, 40), 0, FVector(900, 400, 40), 0},
			{"through the portal", FVector(-100, 0, 40), FVector(100, 0, 40), 1, FVector(800, 0, 40), 1},
			{"through the portal, the zones not seeing each other", FVector(-100, 0, 40), FVector(100, 0, 40), 0,
				FVector(800, 0, 40), 0},
			{"beside the portal, its nearest edge within 300", FVector(-100, 250, 40), FVector(100, 250, 40), 1, FVector(800, 0, 40),
				1},
			{"far beside the portal", FVector(-50, 400, 40), FVector(50, 400, 40), 1, FVector(800, 0, 40), 0},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			EnemyRecord().SightPoint = Case.Sight;
			EnemyRecord().LastKnownLocation = Case.Known;
			// The mask is cleared first, or a zone added by an earlier case would still count as
			// visible.
			Model->Zones(2).Visibility = FZoneMask();
			if (Case.bZonesSee) Model->Zones(2).Visibility.Add(1);
			EXPECT_EQ(Case.bSees, EnemySees(&Case.Point));
		}
		// Left to default, the point is where the pawn stands.
		EnemyRecord().SightPoint = FVector(600, 0, 40);
		EnemyRecord().LastKnownLocation = FVector(700, 0, 40);
		// The pawn at x = 500 is 100 from the enemy's eyes at 600, too near to count as seen;
		// moved to 900 it is 300 away and is seen.
		EXPECT_FALSE(EnemySees(nullptr));
		Body->Location = FVector(900, 0, 40);
		EXPECT_TRUE(EnemySees(nullptr));
	}
}
