// Script reaches the NPC's doors, held edges, a corridor searched ahead and
// its transition wishes by native index, on a floor of three squares whose
// doorway spans x = 100 (triangles 0 and 3).
#include "../Events/AIEventFixture.h"
#include "../NavMesh/NavMeshFixture.h"
#include "CoreTestSupport.h"
#include "SkillTestPattern.h"

#include "ai/Controller/EAIControllerHost.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Skills/NpcDoorLink.h"
#include "ai/Goals/NpcWeapon.h"
#include "game/Pawns/EAIPawn.h"
#include "core/Object/NativeTables.h"
#include "core/Object/UnFunction.h"
#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"
#include "core/Script/ScriptTokens.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PhysicsRotation.h"

#include <algorithm>
#include <string>
#include <vector>

// IMPLEMENT_CLASS defines the class's static data, so it stands in one source file of the test
// program while several may include the header.
IMPLEMENT_CLASS(ASkillTestPattern)

namespace
{
	using aitest::AIWorldTest;

	// Vertices 0 to 3 run along y = 0 and 4 to 7 along y = 100, so the doorway is the edge between
	// vertices 1 and 5. The edge lists further down are written in these numbers.
	constexpr INT NearDoorTriangle = 0, FarDoorTriangle = 3;

	// Lets a test call natives the way script does: it assembles a call, runs it on a controller
	// and then looks at the controller, the mesh or the pattern. The mesh, the door and its link
	// are shared by the NPCs a test adds, so the cases of one test have to undo or overwrite what
	// they change there.
	class SkillNativesTest : public AIWorldTest
	{
	protected:
		void SetUp() override
		{
			AIWorldTest::SetUp();
			appRegisterNativePlaceholders();
			Mesh = navtest::NewMesh();
			navtest::FillGrid(*Mesh, 3, 1);
			Mesh->LinkTriangles(Mesh->Triangles, 1, 0, 0);
			Door = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
			// Upright across the doorway, its side axis along +x.
			Door->Location = FVector(100.f, 40.f, 0.f);
			Door->Rotation = FRotator(0, -16384, 0);
			FNavDoorLink Link;
			Link.Door = Door;
			Link.TriangleA = NearDoorTriangle;
			Link.TriangleB = FarDoorTriangle;
			// This link is what makes both triangles test as EUB_Door in the mesh's edge use
			// table.
			Mesh->DoorLinks.AddItem(Link);
		}
		void TearDown() override
		{
			// The controllers hold the mesh by raw pointer, so they let go of it before the base
			// class tears them down, and the mesh is deleted last.
			for (AEAIController* C : Npcs) C->NavMesh = nullptr;
			AIWorldTest::TearDown();
			Door->Destroy();
			if (Info) Info->Destroy();
			delete Mesh;
		}
		AEAIController* AddWalker(FLOAT X)
		{
			AEAIController* C = AddNpc(X);
			C->NavMesh = Mesh;
			C->EPawn->CollisionRadius = 20.f;
			C->EPawn->CollisionHeight = 50.f;
			// A host is made only if AddNpc left none, so an existing one is not overwritten and
			// lost.
			if (!C->Host) C->Host = new FEAIControllerHost(*C, nullptr);
			return C;
		}
		// The NPC heading through the doorway from the x < 100 side.
		void HeadForDoor(AEAIController* C)
		{
			C->DoorUse.Triangles[0] = NearDoorTriangle;
			C->DoorUse.Triangles[1] = FarDoorTriangle;
			C->DoorUse.Door = Door;
			// Both bits are needed for the doorway to count: the door edge test answers 0 when
			// either is missing.
			C->DoorUse.Passage = DPB_Found | DPB_Ahead;
			C->DoorSide = FVector(50.f, 90.f, 0.f);
		}
		// Runs one assembled call and returns what it wrote. Out starts at -7, so a native without
		// a result is recognised by that value coming back. Callers that expect a yes or no look
		// at the low byte alone, because a native that writes a single byte 1 over -7 would leave
		// 0xFFFFFF01.
		INT Run(AEAIController* C, FScriptAssembler& Code)
		{
			Code.EndParms();
			INT Out = -7;
			FScriptFrame Frame(nullptr, C, Code.Data(), Code.Size(), 0, nullptr);
			Frame.Step(C, &Out);
			// A halted script could also leave Out at -7 and pass for a native without a result,
			// so the halt is checked separately.
			EXPECT_FALSE(Frame.Halted);
			return Out;
		}
		INT RunNative(AEAIController* C, INT Index)
		{
			FScriptAssembler Code;
			Code.Native(Index);
			return Run(C, Code);
		}
		// The pawn goes into the byte code as a script handle in an int operand, not as a pointer.
		// A null pawn is allowed here, for the case where script names none.
		INT PlaceForDoor(AEAIController* C, APawn* Placed, INT Mode)
		{
			FScriptAssembler Code;
			Code.Native(2313).Token(EX_ObjectConst).Int(static_cast<INT>(appObjectToScriptHandle(Placed))).IntConst(Mode);
			return Run(C, Code) & 0xff;
		}
		// Finds the first matching event. The pointer leads into the manager's own array, so it
		// holds only until events are added or emptied.
		const FAIEvent* SentTo(AEAIController* C, BYTE Code) const
		{
			for (const FAIEvent& E : Manager->DirectEvents)
				if (E.Receiver == C && E.Code == Code) return &E;
			return nullptr;
		}

		UENavMesh* Mesh = nullptr;
		AActor* Door = nullptr;
		ALevelInfo* Info = nullptr;
	};

	TEST_F(SkillNativesTest, ScriptSetsAndReadsTheTransitionWishes)
	{
		// Native 2400 reads bit 0x4 and leaves the flags alone. Native 2401 sets bit 0x1 and keeps
		// the rest, so 0x4 becomes 0x5 and asking twice changes nothing more. A result of -7 marks
		// a native that returns nothing.
		const struct { const char* What; INT Native; DWORD Before; DWORD After; INT Result; } Cases[] = {
			{"walking backwards", 2400, 0x4, 0x4, 1},
			{"walking forwards", 2400, 0x1 | 0x8, 0x1 | 0x8, 0},
			{"a stop asked for", 2401, 0x4, 0x5, -7},
			{"a stop asked twice", 2401, 0x1, 0x1, -7},
		};
		for (const auto& Case : Cases)
		{
			AEAIController* C = AddNpc(0.f);
			C->ScriptFlags = Case.Before;
			const INT Out = RunNative(C, Case.Native);
			EXPECT_EQ(C->ScriptFlags, Case.After) << Case.What;
			// A real result is compared by its low byte, but the untouched -7 has to match as a
			// whole INT.
			if (Case.Result >= 0) EXPECT_EQ(Out & 0xff, Case.Result) << Case.What;
			else EXPECT_EQ(Out, -7) << Case.What << ": no result";
		}
	}

	TEST_F(SkillNativesTest, TheGoOutLabelSendsThePatternOutOfItsDoorOrLadderState)
	{
		const struct { const char* What; INT Ladder; const char* Label; } Cases[] = {
			{"a door", 0, "GO_OUT_STATE_DOOR"},
			{"a ladder", 1, "GO_OUT_STATE_LADDER"},
			{"any other byte is a ladder", 7, "GO_OUT_STATE_LADDER"},
		};
		for (const auto& Case : Cases)
		{
			AEAIController* C = AddNpc(0.f, 0);
			ASkillTestPattern* P = ::ConstructObject<ASkillTestPattern>(ASkillTestPattern::StaticClass(), GTransientPackage);
			C->Pattern = P;
			FScriptAssembler Code;
			Code.Native(2312).ByteConst(Case.Ladder);
			EXPECT_EQ(Run(C, Code), -7) << Case.What << ": no result";
			ASSERT_EQ(P->Labels.size(), 1u) << Case.What;
			EXPECT_EQ(P->Labels[0], Case.Label) << Case.What;
			EXPECT_EQ(P->Interrupts, 1) << Case.What;
			// The controller lets go of the pattern before it is destroyed, since the NPC itself
			// lives on until the fixture's teardown.
			C->Pattern = nullptr;
			P->Destroy();
		}
		// Without a pattern there is nothing to send.
		AEAIController* Alone = AddNpc(0.f, 0);
		FScriptAssembler Code;
		Code.Native(2312).ByteConst(1);
		EXPECT_EQ(Run(Alone, Code), -7);
	}

	TEST_F(SkillNativesTest, InitControllerPreparesTheGoalsOfAPawnOnce)
	{
		AEAIPawn* Body = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		Body->Location = FVector(30.f, 20.f, 0.f);
		// Built by hand with just the manager set, so that the first call meets a controller
		// without a body.
		AEAIController* C = ::ConstructObject<AEAIController>(AEAIController::StaticClass(), GTransientPackage);
		C->AIManager = Manager;
		RunNative(C, 1802);
		EXPECT_EQ(C->GoalList, nullptr) << "without a pawn there is nothing to prepare";
		C->Pawn = Body;
		C->EPawn = Body;
		RunNative(C, 1802);
		ASSERT_NE(C->GoalList, nullptr);
		ASSERT_NE(C->GoalList->Head, nullptr);
		EXPECT_EQ(C->GoalList->Head->GoalType, GOAL_Wait);
		EXPECT_EQ(C->GoalList->Head->GoalLocation, Body->Location);
		UEGoalList* First = C->GoalList;
		RunNative(C, 1802);
		// The same list pointer and the count of 1 are both checked: the second call must neither
		// build a new list nor add another wait goal to the old one.
		EXPECT_EQ(C->GoalList, First) << "a prepared NPC keeps its goals";
		EXPECT_EQ(C->GoalList->Num(), 1);
		// Joining Npcs puts the hand-made controller under the same teardown as those from AddNpc.
		Npcs.push_back(C);
	}

	TEST_F(SkillNativesTest, AMarkedDoorwayKeepsOthersOutUntilItIsUnmarked)
	{
		AEAIController* Holder = AddWalker(50.f);
		AEAIController* Other = AddWalker(250.f);
		Holder->MarkedEdge.A = NearDoorTriangle;
		Holder->MarkedEdge.B = FarDoorTriangle;
		Holder->MarkedEdge.Flags = EUB_DoorInUse;
		RunNative(Holder, 1806);
		FEdgeUseTable* Table = Holder->EdgeUseTable();
		ASSERT_NE(Table, nullptr);
		EXPECT_EQ(Table, Other->EdgeUseTable()) << "one table per mesh";
		EXPECT_TRUE(Table->Test(NearDoorTriangle, EUB_Door)) << "the mesh's door links are doorways";
		EXPECT_TRUE(Table->Test(NearDoorTriangle, EUB_DoorInUse));
		EXPECT_TRUE(Table->Test(FarDoorTriangle, EUB_DoorInUse));
		// The other NPC names the edge from its own side, with the triangles swapped, and is still
		// refused: the claim holds for the doorway in both directions.
		EXPECT_FALSE(Table->Claim(Other->MarkedEdge, FarDoorTriangle, NearDoorTriangle, EUB_DoorInUse));

		EXPECT_EQ(RunNative(Holder, 1807), 1);
		EXPECT_FALSE(Holder->MarkedEdge.IsSet());
		EXPECT_FALSE(Table->Test(NearDoorTriangle, EUB_DoorInUse));
		EXPECT_TRUE(Table->Test(NearDoorTriangle, EUB_Door)) << "the doorway stays one";
		EXPECT_EQ(RunNative(Holder, 1807), 0) << "nothing left to give back";
		EXPECT_TRUE(Table->Claim(Other->MarkedEdge, FarDoorTriangle, NearDoorTriangle, EUB_DoorInUse));

		// An edge outside the mesh marks nothing.
		Holder->MarkedEdge.A = 40;
		// The mesh has six triangles, so 40 and 41 lie far outside it. The table has to keep one
		// entry per triangle and must not grow to reach them.
		Holder->MarkedEdge.B = 41;
		Holder->MarkedEdge.Flags = EUB_LadderClaimed;
		RunNative(Holder, 1806);
		EXPECT_EQ(Table->Num(), Mesh->Triangles.Num());
		// Off any mesh there is no table to give anything back to.
		Holder->NavMesh = nullptr;
		EXPECT_EQ(RunNative(Holder, 1807), 0);
	}

	TEST_F(SkillNativesTest, ACommittedCorridorBecomesTheWalksAndThePendingOneIsGone)
	{
		AEAIController* C = AddWalker(50.f);
		FNpcMover& M = C->Host->Mover;
		M.PathTriangles.AddItem(0);
		M.PathFlags = PF_SearchNeeded | PF_Searched;
		C->PendingGoalTriangle = 5;
		// The walk's present corridor is {0} and the pending one starts with 0 too, so the
		// expected {0, 1, 2, 5} shows that the commit replaces the list; appending would give 0
		// twice.
		for (INT T : {0, 1, 2, 5}) C->PendingPathTriangles.AddItem(T);
		RunNative(C, 2253);
		EXPECT_EQ(navtest::Items(M.PathTriangles), (std::vector<INT>{0, 1, 2, 5}));
		EXPECT_EQ(M.GoalTriangle, 5);
		EXPECT_EQ(C->GoalTriangle, 5);
		EXPECT_EQ(M.PathFlags, static_cast<DWORD>(PF_Searched));
		EXPECT_EQ(C->PendingPathTriangles.Num(), 0);
		// Committing again commits the empty corridor that is pending now.
		RunNative(C, 2253);
		// A commit takes whatever is pending, even nothing, so a caller that commits without a new
		// search in between clears the corridor of the walk.
		EXPECT_EQ(M.PathTriangles.Num(), 0);
	}

	TEST_F(SkillNativesTest, ADoorHeldByAnotherNpcIsWhatTheDoorEdgeTestReports)
	{
		const struct { const char* What; DWORD Passage; UBOOL bDoor, bOtherHolds, bSelfHolds; INT Expected; } Cases[] = {
			{"another NPC holds the doorway ahead", DPB_Found | DPB_Ahead, 1, 1, 0, 1},
			{"nobody holds it", DPB_Found | DPB_Ahead, 1, 0, 0, 0},
			{"this NPC holds it", DPB_Found | DPB_Ahead, 1, 0, 1, 0},
			{"the door is behind", DPB_Found, 1, 1, 0, 0},
			{"no door found", DPB_Ahead, 1, 1, 0, 0},
			{"the door is gone", DPB_Found | DPB_Ahead, 0, 1, 0, 0},
		};
		for (const auto& Case : Cases)
		{
			AEAIController* C = AddWalker(50.f);
			AEAIController* Other = AddWalker(250.f);
			HeadForDoor(C);
			C->DoorUse.Passage = Case.Passage;
			if (!Case.bDoor) C->DoorUse.Door = nullptr;
			FEdgeUseTable* Table = C->EdgeUseTable();
			ASSERT_NE(Table, nullptr);
			// The claim is made in the table shared through the mesh, not on the asking NPC. Case
			// by case it belongs to the other NPC, to the asker or to nobody, and just the first
			// may lead to an answer of 1.
			if (Case.bOtherHolds) ASSERT_TRUE(Table->Claim(Other->MarkedEdge, FarDoorTriangle, NearDoorTriangle, EUB_DoorInUse));
			if (Case.bSelfHolds) ASSERT_TRUE(Table->Claim(C->MarkedEdge, NearDoorTriangle, FarDoorTriangle, EUB_DoorInUse));
			EXPECT_EQ(RunNative(C, 2405) & 0xff, Case.Expected) << Case.What;
			// The table outlives the case, so a doorway left claimed here would make the next
			// case's claim fail. Both edges are released, whether or not they were claimed.
			Table->Release(Other->MarkedEdge);
			Table->Release(C->MarkedEdge);
		}
	}

	TEST_F(SkillNativesTest, APawnIsPlacedInFrontOfTheDoorOrBesideItSquareToTheWall)
	{
		struct FCase
		{
			const char* What;
			INT Mode;
			// Triples of two vertex numbers and an edge kind. In the first beside case the edge
			// 5-6 runs along the way in and is passed over for 5-1, which lies along the doorway.
			std::vector<INT> Edges;
			UBOOL bDoor;
			INT Expected;
			// For the door's frame, 45 before x = 100 gives 55. Without a door it is the middle
			// (50, 50) of the diagonal. Beside the door, 40 along the wall from the corner (100,
			// 100) and 2 out from it give (98, 60). Z is 50 because the body's collision height of
			// 50 is added to the floor.
			FVector Where;
			// Compared through a signed 16-bit difference, so a wanted 32768 also matches -32768:
			// the gap of -65536 wraps to 0.
			INT Yaw;
		};
		const FCase Cases[] = {
			// The doorway's open side is the diagonal of triangle 0; the door's frame puts the pawn 45 before it.
			{"in front of the frame", 0, {}, 1, 1, FVector(55.f, 40.f, 50.f), 0},
			{"in front of the doorway without a door", 0, {}, 0, 1, FVector(50.f, 50.f, 50.f), -8192},
			// Beside: the corner (100, 100) of the far triangle, its wall along the doorway.
			{"beside the door", 1, {5, 6, 8, 5, 1, 8}, 1, 1, FVector(98.f, 60.f, 50.f), 32768},
			{"the wall edge is no wall", 1, {5, 1, 0}, 1, 0, FVector(), 0},
			{"the wall runs along the way in", 1, {5, 4, 8}, 1, 0, FVector(), 0},
			{"no wall edge at the corner", 1, {7, 3, 8}, 1, 0, FVector(), 0},
			{"beside no door", 1, {5, 1, 8}, 0, 0, FVector(), 0},
		};
		for (const FCase& Case : Cases)
		{
			AEAIController* C = AddWalker(50.f);
			AEAIController* Placed = AddWalker(10.f);
			FRotationParams Turn;
			// Turn lives on the stack for one case, so the pointer is cleared again at the end of
			// the loop body.
			Placed->EPawn->RotationParams = &Turn;
			// A recognisable destination that no case expects, so a refused placement can be shown
			// to have written nothing.
			const FVector Unmoved(1.f, 2.f, 3.f);
			Placed->Destination = Unmoved;
			HeadForDoor(C);
			if (!Case.bDoor) C->DoorUse.Door = nullptr;
			// The mesh is shared by the cases, so the edges of the one before have to go first.
			Mesh->Edges.Empty();
			for (INT V : Case.Edges) Mesh->Edges.AddItem(V);
			EXPECT_EQ(PlaceForDoor(C, Placed->EPawn, Case.Mode), Case.Expected) << Case.What;
			if (Case.Expected)
			{
				EXPECT_NEAR(Placed->Destination.X, Case.Where.X, 0.05f) << Case.What;
				EXPECT_NEAR(Placed->Destination.Y, Case.Where.Y, 0.05f) << Case.What;
				EXPECT_NEAR(Placed->Destination.Z, Case.Where.Z, 0.05f) << Case.What;
				// The turn's own rounding leaves a unit or two.
				EXPECT_NEAR(static_cast<SWORD>(Turn.DesiredRotation.Yaw - Case.Yaw), 0, 2) << Case.What;
			}
			else
				EXPECT_EQ(Placed->Destination, Unmoved) << Case.What << ": nothing is written";
			Placed->EPawn->RotationParams = nullptr;
		}
		// Script must name a pawn.
		AEAIController* C = AddWalker(50.f);
		HeadForDoor(C);
		EXPECT_EQ(PlaceForDoor(C, nullptr, 0), 0);
		// A doorway with no open side: every neighbour of its near triangle is a doorway too.
		AEAIController* Placed = AddWalker(10.f);
		const FVector Unmoved(1.f, 2.f, 3.f);
		Placed->Destination = Unmoved;
		// Triangle 0 borders triangle 3 through the doorway and triangle 1 across the diagonal.
		// Marking 1 as a doorway takes away the side that served in the cases above.
		C->EdgeUseTable()->Mark(1, EUB_Door);
		EXPECT_EQ(PlaceForDoor(C, Placed->EPawn, 0), 0);
		EXPECT_EQ(Placed->Destination, Unmoved);
	}

	TEST_F(SkillNativesTest, AnNpcOnTheLadderSpotIsAskedToStepAsideOntoTheMesh)
	{
		struct FCase
		{
			const char* What;
			FVector Occupant;
			UBOOL bPlayer;
			FVector Focus;
			INT Expected;
			// Beside the spot straight ahead, one lies 70 degrees to either side; 0.34202 and
			// 0.93969 are the cosine and sine of that angle. With the focus at (150, 150) the
			// expected one is about (135.6, 89.5).
			FVector Aside;
		};
		// The spot at (150, 50) facing -x; the three spots lie 42 units off it.
		const FCase Cases[] = {
			{"an NPC on the spot", FVector(160.f, 55.f, 0.f), 0, FVector(), 1, FVector(108.f, 50.f, 0.f)},
			{"nearest to where it looks", FVector(150.f, 50.f, 0.f), 0, FVector(150.f, 150.f, 0.f), 1,
				FVector(150.f - 42.f * 0.34202f, 50.f + 42.f * 0.93969f, 0.f)},
			{"the spot is free", FVector(250.f, 50.f, 0.f), 0, FVector(), 0, FVector()},
			{"a player on the spot", FVector(150.f, 50.f, 0.f), 1, FVector(), 0, FVector()},
			{"far overhead", FVector(150.f, 50.f, 200.f), 0, FVector(), 0, FVector()},
		};
		for (const FCase& Case : Cases)
		{
			// Events from the case before must be gone, or a request sent then could be taken for
			// one sent now.
			Manager->DirectEvents.Empty();
			AEAIController* C = AddWalker(300.f);
			AEAIController* Occupant = AddWalker(0.f);
			Occupant->EPawn->Location = Case.Occupant;
			Occupant->WaitFocus = Case.Focus;
			if (Case.bPlayer) Occupant->EPawn->ActorFlags2 |= AF2_IsPlayerPawn;
			C->LadderPoint = FVector(150.f, 50.f, 0.f);
			C->LadderDirection = FVector(-1.f, 0.f, 0.f);
			C->Host->BeginFrame(0.1f);
			EXPECT_EQ(RunNative(C, 2406) & 0xff, Case.Expected) << Case.What;
			const FAIEvent* Asked = SentTo(Occupant, 182);
			// The two stand aside for the next case.
			C->EPawn->Location = Occupant->EPawn->Location = FVector(-5000.f, 0.f, 0.f);
			Occupant->EPawn->ActorFlags2 &= ~AF2_IsPlayerPawn;
			// Checked after the two pawns have been moved and the player flag cleared, so the
			// clean-up is done even for a case that expects no event.
			ASSERT_EQ(Asked != nullptr, Case.Expected != 0) << Case.What;
			if (!Asked) continue;
			EXPECT_NEAR(Asked->Location.X, Case.Aside.X, 0.1f) << Case.What;
			EXPECT_NEAR(Asked->Location.Y, Case.Aside.Y, 0.1f) << Case.What;
			EXPECT_TRUE(Asked->EventFlags & 0x4) << Case.What;
			EXPECT_EQ(Asked->Subject, C->EPawn) << Case.What;
		}
		// A spot off the mesh gives way to the next one on it.
		Manager->DirectEvents.Empty();
		AEAIController* C = AddWalker(300.f);
		AEAIController* Occupant = AddWalker(0.f);
		Occupant->EPawn->Location = FVector(50.f, 70.f, 0.f);
		C->LadderPoint = FVector(50.f, 70.f, 0.f);
		// Straight ahead would be (50, 112), past the floor's edge at y = 100, so a spot 70
		// degrees to the side is expected, at about (10.5, 84.4).
		C->LadderDirection = FVector(0.f, 1.f, 0.f);
		C->Host->BeginFrame(0.1f);
		EXPECT_EQ(RunNative(C, 2406) & 0xff, 1);
		const FAIEvent* Asked = SentTo(Occupant, 182);
		ASSERT_NE(Asked, nullptr);
		EXPECT_LT(Asked->Location.Y, 100.f) << "straight ahead is off the floor";
		EXPECT_NEAR(Asked->Location.X, 50.f - 42.f * 0.93969f, 0.1f);
	}

	TEST_F(SkillNativesTest, TheFlareGoingOutIsToldToThePatternScript)
	{
		// Kept in the fixture's member, so TearDown destroys it even if the test stops early.
		Info = ::ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), GTransientPackage);
		Info->SetBegunPlay(1);
		ASkillTestPattern* Pattern = ::ConstructObject<ASkillTestPattern>(ASkillTestPattern::StaticClass(), GTransientPackage);
		Pattern->LevelInfo = Info;
		AEAIController* C = AddNpc(0.f, 0);
		C->Pattern = Pattern;
		RunNative(C, 2344);
		EXPECT_EQ(Pattern->Events, (std::vector<std::string>{"NotifyFlareLightOut"}));
		C->Pattern = nullptr;
		// With the pattern detached the native has nobody to tell; the one event recorded before
		// must remain the only one.
		RunNative(C, 2344);
		EXPECT_EQ(Pattern->Events.size(), 1u);
		Pattern->Destroy();
	}

	TEST_F(SkillNativesTest, AStanceSwitchStopMayStartOnlyWhenOneIsAskedForAndTheWayIsFree)
	{
		AEAIController* C = AddWalker(50.f);
		ASSERT_NE(C->Transition, nullptr);
		C->TransitionMoveKind = 4;
		C->EPawn->Rotation = FRotator(0, 0, 0);
		const struct { const char* What; DWORD Stance; BYTE MoveKind; INT Expected; } Cases[] = {
			{"asked, walking", 0x1, 4, 1},
			{"not asked", 0x0, 4, 0},
			{"asked, but another gait", 0x1, 1, 0},
		};
		for (const auto& Case : Cases)
		{
			// Stance bit 0x1 and move kind 4 have to hold together; the second and third rows each
			// take one of them away.
			C->StanceFlags = Case.Stance;
			C->TransitionMoveKind = Case.MoveKind;
			EXPECT_EQ(RunNative(C, 2402) & 0xff, Case.Expected) << Case.What;
		}
		AEAIController* Bodiless = ::ConstructObject<AEAIController>(AEAIController::StaticClass(), GTransientPackage);
		EXPECT_EQ(RunNative(Bodiless, 2402) & 0xff, 0);
		Bodiless->Destroy();
	}
}

namespace
{
	// A door link that lets the NPCs open every door but the one it names.
	class FTestDoorLink : public FNpcDoorLink
	{
	public:
		AActor* Shut = nullptr;
		// A null door is refused here too, so with Shut left null any real door is usable. IsOpen
		// and Open just answer 0, since the test asks whether the NPC may open a door and not what
		// opening does.
		UBOOL IsUsable(AActor* Door) override { return Door && Door != Shut; }
		UBOOL IsOpen(AActor*) override { return 0; }
		UBOOL Open(AActor*, APawn*) override { return 0; }
		void Close(AActor*, APawn*) override {}
	};

	TEST_F(SkillNativesTest, AnNpcMayOpenAUsableDoorOnlyAloneOutOfAFightAndNotOpeningAnother)
	{
		FTestDoorLink Link;
		// The door link is global and Link lives on this test's stack, so the former link is kept
		// and put back before the test returns.
		FNpcDoorLink* Saved = appNpcDoorLink();
		appSetNpcDoorLink(&Link);
		APawn* Follower = ::ConstructObject<APawn>(APawn::StaticClass(), GTransientPackage);
		// The first row meets all conditions and the second adds an alert that must not matter.
		// Each later row spoils a single condition, so a wrong answer points at the check that
		// failed.
		const struct { const char* What; UBOOL bLink, bUsable, bDoor; DWORD PatternFlags; UBOOL bPartner; BYTE OpenType; INT Result; } Cases[] = {
			{"a usable door", 1, 1, 1, 0, 0, 0, 1},
			{"alerted is no fight", 1, 1, 1, PMF_Alerted, 0, 0, 1},
			{"no door", 1, 1, 0, 0, 0, 0, 0},
			{"a door NPCs may not open", 1, 0, 1, 0, 0, 0, 0},
			{"no doors in the game at all", 0, 1, 1, 0, 0, 0, 0},
			{"in a fight", 1, 1, 1, PMF_Combat, 0, 0, 0},
			{"another NPC follows it", 1, 1, 1, 0, 1, 0, 0},
			{"already opening one", 1, 1, 1, 0, 0, 1, 0},
		};
		for (const auto& Case : Cases)
		{
			AEAIController* C = AddNpc(0.f, 0);
			ASkillTestPattern* P = ::ConstructObject<ASkillTestPattern>(ASkillTestPattern::StaticClass(), GTransientPackage);
			P->PatternFlags = Case.PatternFlags;
			P->Partner = Case.bPartner ? Follower : nullptr;
			C->Pattern = P;
			C->DoorUse.OpenDoorType = Case.OpenType;
			Link.Shut = Case.bUsable ? nullptr : Door;
			appSetNpcDoorLink(Case.bLink ? &Link : nullptr);
			FScriptAssembler Code;
			Code.Native(2314).Token(EX_ObjectConst).Int(static_cast<INT>(appObjectToScriptHandle(Case.bDoor ? Door : nullptr)));
			EXPECT_EQ(Run(C, Code) & 0xff, Case.Result) << Case.What;
			C->Pattern = nullptr;
			P->Destroy();
		}
		appSetNpcDoorLink(&Link);
		EXPECT_TRUE(AddNpc(0.f, 0)->CanOpenDoor(Door)) << "without a pattern the NPC decides alone";
		appSetNpcDoorLink(Saved);
		Follower->Destroy();
	}

	TEST_F(SkillNativesTest, APointIsOnTheMeshOverATriangleOrWithinSeventyUnitsWhenNearIsEnough)
	{
		// The floor ends at x = 300. A point at 350 is 50 past it, which counts when near is
		// enough, while 390 is 90 past it and lies beyond the seventy units.
		const struct { const char* What; FVector Point; UBOOL bNear; INT Result; } Cases[] = {
			{"over the floor", FVector(250.f, 50.f, 40.f), 0, 1},
			{"past its end", FVector(350.f, 50.f, 40.f), 0, 0},
			{"past its end, near enough", FVector(350.f, 50.f, 40.f), 1, 1},
			{"too far past its end", FVector(390.f, 50.f, 0.f), 1, 0},
			{"the pawn's own place, on the floor", FVector(0.f, 0.f, 0.f), 0, 1},
		};
		// The native's first argument is tried as 0 and as 1; the answer has to be the same for
		// both.
		for (const auto& Case : Cases)
			for (UBOOL bLevelMesh = 0; bLevelMesh < 2; ++bLevelMesh)
			{
				AEAIController* C = AddWalker(50.f);
				C->EPawn->Location = FVector(50.f, 50.f, 50.f);
				FScriptAssembler Code;
				Code.Native(2340).IntConst(bLevelMesh).IntConst(Case.bNear).VectorConst(Case.Point.X, Case.Point.Y, Case.Point.Z);
				EXPECT_EQ(Run(C, Code) & 0xff, Case.Result) << Case.What;
			}
		// A zero point is the pawn's: one standing off the floor is not on it.
		AEAIController* Off = AddWalker(50.f);
		// Taken literally, (0, 0, 0) is a corner of the floor and would pass. The answer 0 shows
		// that the pawn's place at x = 500 is used, 200 past the end and too far even when near is
		// enough.
		Off->EPawn->Location = FVector(500.f, 50.f, 50.f);
		FScriptAssembler Code;
		Code.Native(2340).IntConst(1).IntConst(1).VectorConst(0.f, 0.f, 0.f);
		EXPECT_EQ(Run(Off, Code) & 0xff, 0);
		// Off any mesh no point is on one.
		AEAIController* Lost = AddNpc(50.f, 0);
		FScriptAssembler Lone;
		Lone.Native(2340).IntConst(1).IntConst(1).VectorConst(50.f, 50.f, 40.f);
		EXPECT_EQ(Run(Lost, Lone) & 0xff, 0);
	}

	TEST_F(SkillNativesTest, TheSearchPointTestSendsThePatternToTestThePoint)
	{
		AEAIController* C = AddNpc(0.f, 0);
		ASkillTestPattern* P = ::ConstructObject<ASkillTestPattern>(ASkillTestPattern::StaticClass(), GTransientPackage);
		C->Pattern = P;
		// The answer is 0 with and without a pattern, so it does not tell whether the pattern was
		// sent anywhere; that is read from the pattern's own records.
		EXPECT_EQ(C->TestSearchPoint(3, Door), 0);
		EXPECT_EQ(P->Interrupts, 1);
		EXPECT_EQ(P->SearchPoint, Door);
		ASSERT_EQ(P->Labels.size(), 1u);
		EXPECT_EQ(P->Labels[0], "TEST_SEARCH_POINT");
		C->Pattern = nullptr;
		P->Destroy();
		EXPECT_EQ(AddNpc(0.f, 0)->TestSearchPoint(3, Door), 0) << "without a pattern nothing happens";
	}
}

namespace
{
	TEST_F(SkillNativesTest, TheNearestDropEdgePointIsTheNearestOneTheNpcCanWalkStraightTo)
	{
		// Drop edges at both ends of the floor (x = 0 and x = 300), a wall along y = 0.
		const INT DropKind = 16, WallKind = 6;
		// Triples of two vertex numbers and a kind: edge 0-4 at x = 0, edge 3-7 at x = 300 and the
		// wall 0-1 along y = 0.
		const INT EdgeRecords[] = {0, 4, DropKind, 3, 7, DropKind, 0, 1, WallKind};
		for (INT v : EdgeRecords) Mesh->Edges.AddItem(v);
		AEAIController* C = AddWalker(150.f);
		C->EPawn->Location = FVector(150.f, 50.f, 50.f);
		// The answer is the closest point of the drop edge, drawn 1 unit back onto the floor, at z
		// = 50: from (60, 80, 0) the edge at x = 0 gives (1, 80, 50).
		const struct { const char* What; FVector Point; FVector Expected; } Cases[] = {
			{"near the far end", FVector(250.f, 50.f, 0.f), FVector(299.f, 50.f, 50.f)},
			{"near the near end", FVector(60.f, 80.f, 0.f), FVector(1.f, 80.f, 50.f)},
			{"beside the far end", FVector(280.f, 90.f, 0.f), FVector(300.f - 1.f, 90.f, 50.f)},
		};
		for (const auto& Case : Cases)
		{
			FVector Out;
			ASSERT_TRUE(C->FindNearestEdgePoint(Case.Point, Out)) << Case.What;
			EXPECT_NEAR(Out.X, Case.Expected.X, 0.01f) << Case.What;
			EXPECT_NEAR(Out.Y, Case.Expected.Y, 0.01f) << Case.What;
			EXPECT_NEAR(Out.Z, Case.Expected.Z, 0.01f) << Case.What;
		}
		// A blocking edge across the floor at x = 200 leaves only the other end.
		Mesh->Vertices.AddItem(FVector(200.f, -50.f, 0.f));
		Mesh->Vertices.AddItem(FVector(200.f, 150.f, 0.f));
		// Blocking edges are stored as pairs of vertex numbers, here the two just added. They
		// reach 50 past both sides of the floor, so nothing leads round them from the NPC at x =
		// 150 to the far end.
		Mesh->BlockingEdges.AddItem(Mesh->Vertices.Num() - 2);
		Mesh->BlockingEdges.AddItem(Mesh->Vertices.Num() - 1);
		FVector Out;
		ASSERT_TRUE(C->FindNearestEdgePoint(FVector(250.f, 50.f, 0.f), Out));
		EXPECT_NEAR(Out.X, 1.f, 0.01f) << "the way to the far end is blocked";
		// Without drop edges, or without a mesh, there is none.
		Mesh->Edges.Empty();
		// Puts back just the third record, the wall, so the mesh has an edge again but no drop
		// edge.
		for (INT i = 6; i < 9; ++i) Mesh->Edges.AddItem(EdgeRecords[i]);
		EXPECT_FALSE(C->FindNearestEdgePoint(FVector(250.f, 50.f, 0.f), Out));
		EXPECT_FALSE(AddNpc(0.f, 0)->FindNearestEdgePoint(FVector(250.f, 50.f, 0.f), Out));
	}
}

namespace
{
	// A world whose every line stops at one actor; it keeps the last line asked.
	class FOneHitWorld : public FNavWorld
	{
	public:
		UBOOL bBlocks = 0;
		AActor* Blocker = nullptr;
		FVector Start, End;
		DWORD Flags = 0;
		AActor* Source = nullptr;
		// The hit is filled in even when the line is reported clear. A caller that used the hit
		// without looking at the result would therefore damage the blocker, and the clear muzzle
		// case expects no damage.
		UBOOL LineBlocked(FNavLineHit& Hit, const FVector& S, const FVector& E, const FVector&, DWORD F, AActor* Src) override
		{
			Start = S;
			End = E;
			Flags = F;
			Source = Src;
			Hit.Actor = Blocker;
			Hit.Time = 0.5f;
			return bBlocks;
		}
		INT ZoneOf(const FVector&) const override { return 0; }
	};

	class FMuzzleLink : public FNpcWeaponLink
	{
	public:
		AActor* Weapon = nullptr;
		UBOOL Read(AActor* Item, FLOAT, FNpcWeaponView& Out) override
		{
			// Answers for the one weapon it was given. The muzzle at x = 40 is 30 in front of the
			// gun's own place at x = 10, which gives the line a known start and end.
			if (Item != Weapon) return 0;
			Out.Muzzle = FVector(40.f, 0.f, 60.f);
			return 1;
		}
		void RefillClip(AActor*) override {}
		void SetFireMode(AActor*, BYTE) override {}
	};

	TEST_F(SkillNativesTest, AWeaponWhoseMuzzleIsBehindSomethingCannotFireAndBreaksWhatIsBreakable)
	{
		Info = ::ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), GTransientPackage);
		Info->SetBegunPlay(1);
		AActor* Gun = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
		Gun->Location = FVector(10.f, 0.f, 60.f);
		FMuzzleLink Link;
		Link.Weapon = Gun;
		FNpcWeaponLink* Saved = appNpcWeaponLink();
		appSetNpcWeaponLink(&Link);
		// The thing in the way records what it is told.
		ASkillTestPattern* Thing = ::ConstructObject<ASkillTestPattern>(ASkillTestPattern::StaticClass(), GTransientPackage);
		Thing->LevelInfo = Info;
		// Whatever blocks the line stops the shot, so the wall and the breakable thing both give
		// 1. They differ in the last column: the breakable one takes damage once.
		const struct { const char* What; UBOOL bBlocks, bBreakable, bArmed; UBOOL Result; size_t Damaged; } Cases[] = {
			{"a clear muzzle", 0, 1, 1, 0, 0},
			{"a wall in the way", 1, 0, 1, 1, 0},
			{"a breakable thing in the way", 1, 1, 1, 1, 1},
			{"no weapon in hand", 1, 1, 0, 0, 0},
		};
		for (const auto& Case : Cases)
		{
			AEAIController* C = AddWalker(0.f);
			C->EPawn->PrimaryWeapon = Case.bArmed ? Gun : nullptr;
			FOneHitWorld* World = new FOneHitWorld;
			World->bBlocks = Case.bBlocks;
			World->Blocker = Thing;
			// The host takes ownership of the world. The raw pointer is kept to read the recorded
			// line and stays usable because this host is not given another world.
			C->Host->World.reset(World);
			Thing->ActorFlags2 = Case.bBreakable ? 0x8000u : 0u;
			// The same thing stands in the way in all cases, so its record is cleared to count the
			// damage of this one alone.
			Thing->Events.clear();
			EXPECT_EQ(C->WeaponLineCheck(), Case.Result) << Case.What;
			EXPECT_EQ(std::count(Thing->Events.begin(), Thing->Events.end(), std::string("TakeDamage")), static_cast<long>(Case.Damaged)) << Case.What;
			// Without a weapon there is no line to check, so the recorded ends are compared for
			// armed cases only.
			if (Case.bArmed)
			{
				EXPECT_EQ(World->Start, Gun->Location) << Case.What << ": from the weapon";
				EXPECT_EQ(World->End, FVector(40.f, 0.f, 60.f)) << Case.What << ": to its muzzle";
				EXPECT_EQ(World->Flags, 0x20000u) << Case.What;
				EXPECT_EQ(World->Source, C->Pawn) << Case.What;
			}
		}
		// The link set above lives on this test's stack, so the former one has to be back before
		// the test returns.
		appSetNpcWeaponLink(Saved);
		Thing->Destroy();
		Gun->Destroy();
	}
}
