// Script gives the NPC goals and asks whether it may stand, by native index.
#include "../Events/AIEventFixture.h"
#include "../NavMesh/NavMeshFixture.h"

#include "ai/Controller/EAIControllerHost.h"
#include "ai/Goals/Goal.h"
#include "ai/Goals/GoalList.h"
#include "ai/NavMesh/NavMesh.h"
#include "core/Object/NativeTables.h"
#include "core/Object/UnFunction.h"
#include "core/Script/ScriptTokens.h"
#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"

#include <algorithm>

namespace
{
	using aitest::AIWorldTest;

	// Runs natives through hand-assembled script code, so a test covers the argument decoding and
	// the native behind the index together.
	class ControllerScriptNativesTest : public AIWorldTest
	{
	protected:
		void SetUp() override
		{
			AIWorldTest::SetUp();
			appRegisterNativePlaceholders();
		}
		// Closes the argument list that callers leave open, then steps one expression with the
		// controller as its context. Out starts at -7, whose low byte is 249, so a native that
		// writes no result can't pass for the 0 or 1 that callers mask out.
		INT Run(AEAIController* C, FScriptAssembler& Code)
		{
			Code.EndParms();
			INT Out = -7;
			FScriptFrame Frame(nullptr, C, Code.Data(), Code.Size(), 0, nullptr);
			Frame.Step(C, &Out);
			EXPECT_FALSE(Frame.Halted);
			return Out;
		}
	};

	TEST_F(ControllerScriptNativesTest, ScriptGivesGoalsByPriorityOrAsTheDefaultButNotToAHeldNpc)
	{
		// A fresh NPC already has one goal. Given by priority, the new goal goes in front of it (1
		// + 1 = 2); given as the default, it leaves a list of one with itself at the head; a held
		// NPC keeps its old list.
		const struct { const char* What; UBOOL bHeld, bDefault; INT Goals; UBOOL bHeadIsNew; } Cases[] = {
			{"by priority", 0, 0, 2, 1},
			{"as the default", 0, 1, 1, 1},
			{"held", 1, 0, 1, 0},
		};
		for (const auto& Case : Cases)
		{
			AEAIController* C = AddNpc(0.f);
			ASSERT_NE(C->GoalList, nullptr) << Case.What;
			if (Case.bHeld) C->AIControllerFlags |= ACF_Grabbed;
			UEGoal* Given = appNewGoal(GTransientPackage, Manager->Goals);
			Given->GoalType = GOAL_MoveTo;
			Given->Priority = 20;
			FScriptAssembler Code;
			// The object travels as an integer handle, not as a pointer.
			Code.Native(1801).Token(EX_ObjectConst).Int(static_cast<INT>(appObjectToScriptHandle(Given))).IntConst(Case.bDefault);
			Run(C, Code);
			EXPECT_EQ(C->GoalList->Num(), Case.Goals) << Case.What;
			EXPECT_EQ(C->GoalList->Head == Given, Case.bHeadIsNew) << Case.What;
		}
		// Anything but a goal is no goal.
		AEAIController* C = AddNpc(0.f);
		FScriptAssembler Code;
		Code.Native(1801).Token(EX_ObjectConst).Int(static_cast<INT>(appObjectToScriptHandle(Manager))).IntConst(0);
		Run(C, Code);
		EXPECT_EQ(C->GoalList->Num(), 1);
	}

	TEST_F(ControllerScriptNativesTest, AnNpcUnderALowCeilingMayNotStandUp)
	{
		AEAIController* C = AddNpc(50.f);
		FScriptAssembler Before;
		Before.Native(2233);
		EXPECT_EQ(Run(C, Before) & 0xff, 1) << "off any mesh the NPC stands";
		// The walking part as the first update on a mesh makes it, over a floor of two squares.
		ASSERT_EQ(C->Host, nullptr);
		C->Host = new FEAIControllerHost(*C, nullptr);
		UENavMesh* Mesh = navtest::NewMesh();
		navtest::FillGrid(*Mesh, 2, 1);
		Mesh->LinkTriangles(Mesh->Triangles, 1, 0, 0);
		C->Host->Mover.NavMesh = Mesh;
		C->EPawn->Location = FVector(50.f, 20.f, 50.f);
		FScriptAssembler Open;
		Open.Native(2233);
		EXPECT_EQ(Run(C, Open) & 0xff, 1);
		// Marking every triangle keeps the answer independent of which one the pawn is found on.
		for (INT T = 0; T < Mesh->Triangles.Num(); ++T) Mesh->Triangles(T).bCrouch = 1;
		FScriptAssembler Low;
		Low.Native(2233);
		EXPECT_EQ(Run(C, Low) & 0xff, 0);
		// The NPC goes before its floor does.
		C->Host->Mover.NavMesh = nullptr;
		// Taken off the fixture's list first, so the list never holds a destroyed NPC.
		Npcs.erase(std::find(Npcs.begin(), Npcs.end(), C));
		C->Destroy();
		delete Mesh;
	}
}
