// The alarm panel a civilian runs to, asked from bytecode: the nearest panel
// of its group's records in its own mesh area unless the enemy is at it, else
// one in a zone it sees, and none when its group, its level or its own flags
// forbid the search.
#include "CivilianFixture.h"

#include "NavMesh/NavMeshGrid.h"
#include "ScriptTestSupport.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/NavMesh/NavMeshRecords.h"
#include "engine/Level/LevelInfo.h"
#include "game/Pawns/EAIPawn.h"

#include <functional>

using namespace patterntest;

// A panel as the gameplay objects make it: known by its class name alone.
class AEAlarmPanelObject : public AActor
{
	DECLARE_CLASS(AEAlarmPanelObject, AActor, 0, PatternTest)
};
IMPLEMENT_CLASS(AEAlarmPanelObject)

namespace
{
	class CivilianAlarmPanelTest : public civtest::CivilianNativesTest
	{
	protected:
		void SetUp() override
		{
			CivilianNativesTest::SetUp();
			// Find builds its bytecode with the local-variable token registered here, so this
			// comes before any search.
			scripttest::RegisterTestTokens();
			Mesh = ::ConstructObject<UENavMesh>(UENavMesh::StaticClass(), GTransientPackage);
			navtest::FillGrid(*Mesh, 10, 8);
			FNavArea Left, Right;
			// Two triangles per cell, numbered row by row, split into a left and a right area of
			// five columns. Column 6 of row 1 with k 1 gives 2 * (10 + 6) + 1 = 33, which goes to
			// the right area.
			for (INT j = 0; j < 8; ++j)
				for (INT i = 0; i < 10; ++i)
					for (INT k = 0; k < 2; ++k) (i < 5 ? Left : Right).Triangles.AddItem(2 * (j * 10 + i) + k);
			Mesh->Areas.AddItem(Left);
			Mesh->Areas.AddItem(Right);
			Npcs[0]->NavMesh = Mesh;
			Npcs[0]->Pawn->Location = FVector(50, 50, 0);
			// Triangle 0 belongs to the first cell and so to the left area. Near and Far lie in
			// that half too, while Beyond at x 700 is in the right one.
			Npcs[0]->PawnTriangle = 0;
			Group = ::ConstructObject<AEPattern>(AEPattern::StaticClass(), GTransientPackage);
			// The usable state of a group: 0x4 makes it active, and 0x2, which closes it, is
			// absent. The cases further down take away the first or add the second.
			Group->GroupFlags = 0x1 | 0x4;
			Manager->GroupPatterns.AddItem(Group);
			Group->AddGroupPawn(Npcs[0]->Pawn);
			Info = ::ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), GTransientPackage);
			Civilian->LevelInfo = Info;
			Near = Panel(FVector(300, 100, 0));
			Far = Panel(FVector(150, 600, 0));
			Beyond = Panel(FVector(700, 100, 0));
			Enemy = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
			Enemy->Location = FVector(900, 700, 0);
			Npcs[0]->Enemy = Enemy;
		}
		void TearDown() override
		{
			// The civilian and the manager let go of their pointers before the group is destroyed,
			// so neither is left holding one to a dead object during the base clean-up.
			Civilian->LevelInfo = nullptr;
			Manager->GroupPatterns.Empty();
			Group->Destroy();
			CivilianNativesTest::TearDown();
		}
		AActor* Panel(const FVector& At)
		{
			AActor* A = ::ConstructObject<AEAlarmPanelObject>(AEAlarmPanelObject::StaticClass(), GTransientPackage);
			A->Location = At;
			return A;
		}
		// Replaces the level's records by a single one, so nothing carries over from an earlier
		// case. The -2 means that the panel's triangle has not been looked up yet; a search turns
		// it into a triangle index, or -1 when the panel is off the mesh.
		void Record(std::initializer_list<AActor*> Actors, UBOOL bListsUs = 1)
		{
			FLevelAIGroup R;
			if (bListsUs) R.Members.AddItem(Npcs[0]->Pawn);
			for (AActor* A : Actors) R.Actors.AddItem(FLevelGroupActor{A, -2});
			Info->AIGroups.Empty();
			Info->AIGroups.AddItem(R);
		}
		// The native's answer, with the panel and point it gave.
		UBOOL Find(AActor*& Found, FVector& Point, FLOAT MaxDistance = -1.f)
		{
			// Room for the two out parameters: the actor pointer at offset 0 and the point at 16,
			// the same offsets the bytecode names. Zeroed, so a native that writes nothing leaves
			// a null panel.
			alignas(16) BYTE Locals[32] = {};
			FScriptAssembler Code;
			Code.Native(1461).Token(scripttest::Local).Byte(0).Token(scripttest::Local).Byte(16);
			// A negative distance leaves the argument out altogether, so the native falls back on
			// its own default instead of being handed -1.
			if (MaxDistance >= 0.f) Code.FloatConst(MaxDistance);
			Code.EndParms();
			// Neither 0 nor 1, so in the table of cases an answer the native never wrote matches
			// neither expectation.
			UBOOL Answer = 7;
			FScriptFrame Frame(nullptr, Civilian, Code.Data(), Code.Size(), 0, Locals);
			Frame.Step(Civilian, &Answer);
			Found = *reinterpret_cast<AActor**>(Locals);
			Point = *reinterpret_cast<const FVector*>(Locals + 16);
			return Answer;
		}
		UENavMesh* Mesh = nullptr;
		AEPattern* Group = nullptr;
		ALevelInfo* Info = nullptr;
		AActor *Near = nullptr, *Far = nullptr, *Beyond = nullptr;
		AEAIPawn* Enemy = nullptr;
	};

	TEST_F(CivilianAlarmPanelTest, TheNearestPanelOfTheGroupInThePawnsAreaAwayFromTheEnemyIsChosen)
	{
		// A pawn only 50 away, closer than the panels: Near is about 255 away, Far 559 and Beyond
		// 652. Choosing by distance alone would take it. The same numbers explain why a limit of
		// 200 finds nothing.
		AActor* Plain = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		Plain->Location = FVector(100, 50, 0);
		AEAIPawn* Body = Cast<AEAIPawn>(Npcs[0]->Pawn);
		struct FCase
		{
			const char* Name;
			// Captures by reference and runs inside the loop after the reset, so a case changes
			// the fixture only when its turn comes, not while the table is built.
			std::function<void()> Prepare;
			FLOAT MaxDistance;
			AActor* Expected;
		} const Cases[] = {
			{"the nearest in our area; what is no panel is passed over", [&]() { Record({Plain, Far, Beyond, Near}); }, -1.f, Near},
			{"the enemy at the nearest one", [&]() { Record({Near, Far}); Enemy->Location = FVector(400, 100, 0); Know(Enemy, FVector(0, 0, 0)); },
				-1.f, Far},
			{"the enemy beside it but nobody known there", [&]() { Record({Near, Far}); Enemy->Location = FVector(400, 100, 0); }, -1.f, Near},
			{"only one beyond our area, in a zone we see", [&]() { Record({Beyond}); }, -1.f, Beyond},
			{"only one beyond, someone known at it on the enemy's side", [&]() { Record({Beyond}); Know(Enemy, FVector(0, 0, 0)); Enemy->Location = FVector(800, 200, 0); },
				-1.f, nullptr},
			{"none within the distance asked", [&]() { Record({Near, Beyond}); }, 200.f, nullptr},
			{"a record that does not list us", [&]() { Record({Near}, 0); }, -1.f, nullptr},
			{"the level forbids the search", [&]() { Record({Near}); Info->PatternLevelFlags |= LPF_NoAlarmSearch; }, -1.f, nullptr},
			{"the pawn's own flag forbids it", [&]() { Record({Near}); Body->AlarmSearchFlags = 1; }, -1.f, nullptr},
			{"the group closed", [&]() { Record({Near}); Group->GroupFlags |= 0x2; }, -1.f, nullptr},
			{"the group not active", [&]() { Record({Near}); Group->GroupFlags = 0x1; }, -1.f, nullptr},
			{"someone seen close by", [&]() { Record({Near}); Know(Enemy, FVector(100, 100, 0), KF_LastKnownInSight); }, -1.f, nullptr},
			{"a member already on its way to one", [&]() {
				 Record({Near});
				 // The new NPC is appended to Npcs, which is why the next line finds its pawn at
				 // the back.
				 ABaseCivilian* Mate = AddPatternNpc<ABaseCivilian>(600.f);
				 Group->AddGroupPawn(Npcs.back()->Pawn);
				 // This flag is what marks the mate as on its way to a panel. The loop's reset
				 // undoes neither the flag nor the mate's place in the group, so a case added
				 // after this one would still find the search taken.
				 Mate->PatternFlags |= PTF_StopClears;
			 },
				-1.f, nullptr},
		};
		for (const FCase& C : Cases)
		{
			// Puts back what the cases change: knowledge, the enemy's place, and the flags of
			// level, pawn and group. A case that alters anything else needs its own line here.
			Npcs[0]->Knowledge()->KnownActors.Empty();
			Enemy->Location = FVector(900, 700, 0);
			Info->PatternLevelFlags = 0;
			Body->AlarmSearchFlags = 0;
			Group->GroupFlags = 0x1 | 0x4;
			C.Prepare();
			AActor* Found = nullptr;
			FVector Point(0, 0, 0);
			EXPECT_EQ(C.Expected != nullptr, Find(Found, Point, C.MaxDistance)) << C.Name;
			EXPECT_EQ(C.Expected, Found) << C.Name;
			// The point to run to lies 50 along X from the panel, not on it: for Near at (300,
			// 100, 0) it is (350, 100, 0).
			if (C.Expected) EXPECT_EQ(C.Expected->Location + FVector(50, 0, 0), Point) << C.Name;
		}
	}

	TEST_F(CivilianAlarmPanelTest, APanelsTriangleIsLookedUpOnceAndAPanelOffTheMeshIsNeverChosen)
	{
		AActor* Off = Panel(FVector(-500, -500, 0));
		Record({Off, Near});
		AActor* Found = nullptr;
		FVector Point;
		ASSERT_TRUE(Find(Found, Point));
		EXPECT_EQ(Near, Found);
		EXPECT_EQ(-1, Info->AIGroups(0).Actors(0).Triangle) << "off the mesh";
		const INT Cached = Info->AIGroups(0).Actors(1).Triangle;
		EXPECT_GE(Cached, 0);
		// Moves the panel off the mesh on purpose. A second look-up would give -1 and the search
		// would fail, so success with the same index proves that the stored triangle was used.
		Near->Location = FVector(-500, 300, 0);
		ASSERT_TRUE(Find(Found, Point)) << "the cached triangle still holds it";
		EXPECT_EQ(Cached, Info->AIGroups(0).Actors(1).Triangle);
	}
}
