// The controller natives that tell it of things, called from bytecode as
// the behaviour scripts call them.
#include "../Events/AIEventFixture.h"
#include "../NavMesh/NavMeshFixture.h"

#include "ai/Controller/EAIControllerHost.h"
#include "ai/Perception/NpcKnowledge.h"
#include "core/Object/NativeTables.h"
#include "core/Object/UnFunction.h"
#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"
#include "core/Script/ScriptTokens.h"

#include <cmath>

namespace
{
	// Each test assembles the bytecode of one native call, has Run execute it on a controller, and
	// then looks at what changed: the controller, its knowledge, its mover or the manager's direct
	// events. Mesh stays null unless a test builds a floor.
	class ControllerNoticeNativesTest : public aitest::AIWorldTest
	{
	protected:
		void SetUp() override
		{
			AIWorldTest::SetUp();
			appRegisterNativePlaceholders();
		}
		void TearDown() override
		{
			AIWorldTest::TearDown();
			// Deleted after the base teardown, because a controller's mover may point at this mesh
			// until then. For tests without a floor this deletes null, which does nothing.
			delete Mesh;
		}
		// Runs one native call; Rest says how many bytes of Code were left unread.
		template <class T> T Run(AEAIController* C, FScriptAssembler& Code, INT* Rest = nullptr)
		{
			// Closes the parameter list here, so callers append only the native's index and its
			// arguments.
			Code.EndParms();
			const INT Trailer = Code.Size();
			Code.IntConst(99); // whatever follows the call stays unread by it
			// Value-initialised, so a native that writes no result reads as zero.
			T Out{};
			FScriptFrame Frame(nullptr, C, Code.Data(), Code.Size(), 0, nullptr);
			Frame.Step(C, &Out);
			EXPECT_FALSE(Frame.Halted);
			// Unread bytes less the trailer's own. If the trailer takes 5 bytes and 5 are unread,
			// Rest is 0; 3 unread would give -2, a call that ate into the trailer, and a positive
			// Rest means that parameters were left behind.
			if (Rest) *Rest = static_cast<INT>(Frame.CodeEnd - Frame.Code) - (Code.Size() - Trailer);
			return Out;
		}
		static INT Handle(UObject* O) { return static_cast<INT>(appObjectToScriptHandle(O)); }
		UENavMesh* Mesh = nullptr;
	};

	TEST_F(ControllerNoticeNativesTest, TheIgnoredByteIsReadWhateverItIs)
	{
		AEAIController* C = AddNpc(0.f);
		struct Case { const char* What; INT Argument; };
		for (const Case& K : {Case{"small", 3}, Case{"large", 250}})
		{
			FScriptAssembler Code;
			Code.Native(1803).ByteConst(K.Argument);
			// Starts at a value the check rejects, so only a Rest written by Run can pass.
			INT Rest = -1;
			Run<INT>(C, Code, &Rest);
			EXPECT_EQ(Rest, 0) << K.What << ": the call ends right after its parameters";
		}
	}

	TEST_F(ControllerNoticeNativesTest, AKnownPawnIsAddedOnceAndOnlyAPawn)
	{
		AEAIController* C = AddNpc(0.f);
		// Knowledge() is null until the controller has a host, as the bare controller at the end
		// of this test shows.
		C->Host = new FEAIControllerHost(*C, nullptr);
		AEAIController* Other = AddNpc(300.f);
		AActor* Thing = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
		struct Case { UObject* Given; INT Known; };
		// The cases run in order on one controller, so Known is a running count: the other pawn
		// makes it 1, and the same pawn again, a plain actor and null leave it there. Only the
		// next new pawn makes it 2.
		const Case Cases[] = {{Other->Pawn, 1}, {Other->Pawn, 1}, {Thing, 1}, {nullptr, 1}, {Npcs[0]->Pawn, 2}};
		for (const Case& K : Cases)
		{
			FScriptAssembler Code;
			Code.Native(2349).Token(EX_ObjectConst).Int(Handle(K.Given));
			Run<INT>(C, Code);
			// K refers into Cases, so the pointer difference prints the index of the failing case.
			EXPECT_EQ(C->Knowledge()->KnownActors.Num(), K.Known) << (&K - Cases);
		}
		EXPECT_EQ(C->Knowledge()->KnownActors(0).Actor, Other->Pawn);
		// A controller still without its walking part knows nobody and stays so.
		AEAIController* Bare = AddNpc(600.f);
		FScriptAssembler Code;
		Code.Native(2349).Token(EX_ObjectConst).Int(Handle(Other->Pawn));
		Run<INT>(Bare, Code);
		EXPECT_EQ(Bare->Knowledge(), nullptr);
	}

	// The NPC is told where to stand: 50 units before the actor, along its facing.
	TEST_F(ControllerNoticeNativesTest, AnActorToComeInFrontOfGivesThePointBeforeItsFace)
	{
		AEAIController* C = AddNpc(0.f);
		AActor* Door = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
		Door->Location = FVector(100.f, 200.f, 0.f);
		struct Case { INT Yaw; FVector Expected; };
		// A full turn is 65536 units, so 16384 is a quarter turn and faces +Y: (100, 200) plus 50
		// along Y gives (100, 250). 32768 faces -X and gives (50, 200).
		for (const Case& K : {Case{0, FVector(150.f, 200.f, 0.f)}, Case{16384, FVector(100.f, 250.f, 0.f)}, Case{32768, FVector(50.f, 200.f, 0.f)}})
		{
			SCOPED_TRACE(K.Yaw);
			// Emptied for each case, so the single event expected below is the one this call sent.
			Manager->DirectEvents.Empty();
			Door->Rotation = FRotator(0, K.Yaw, 0);
			FScriptAssembler Code;
			Code.Native(2315).Token(EX_ObjectConst).Int(Handle(Door));
			Run<INT>(C, Code);
			ASSERT_EQ(Manager->DirectEvents.Num(), 1);
			const FAIEvent& E = Manager->DirectEvents(0);
			EXPECT_EQ(E.Code, 176);
			EXPECT_EQ(E.Subject, Door);
			EXPECT_EQ(E.Receiver, C);
			// Compared with a small tolerance, since the facing comes from a rotation and need not
			// be exact.
			EXPECT_NEAR((E.Location - K.Expected).Size(), 0.f, 0.05f);
		}
		Manager->DirectEvents.Empty();
		FScriptAssembler Code;
		Code.Native(2315).Token(EX_ObjectConst).Int(0);
		Run<INT>(C, Code);
		EXPECT_EQ(Manager->DirectEvents.Num(), 0) << "no actor, nothing to tell";
	}

	// Over a floor of four squares: the pawn's triangle is found again where
	// it stands, and its way to the destination measured along the corridor.
	TEST_F(ControllerNoticeNativesTest, ThePawnsTriangleAndTheLengthOfItsWay)
	{
		AEAIController* C = AddNpc(50.f);
		C->Pawn->Location = FVector(50.f, 50.f, 0.f);
		FScriptAssembler Before;
		Before.Native(2403);
		EXPECT_EQ(Run<FLOAT>(C, Before), 0.f) << "no walking part, no way";
		Mesh = navtest::NewMesh();
		navtest::FillGrid(*Mesh, 4, 1);
		Mesh->LinkTriangles(Mesh->Triangles, 1, 0, 0);
		C->Host = new FEAIControllerHost(*C, nullptr);
		C->Host->Mover.NavMesh = Mesh;
		struct Case { FLOAT X, Y; INT Triangle; };
		// Each 100-unit square holds two triangles, numbered along X. X = 350 lies in square 3,
		// which holds triangles 6 and 7, and Y = 80 puts the point in the second of them; X = 150
		// with Y = 10 falls in the first triangle of square 1, number 2.
		for (const Case& K : {Case{50.f, 20.f, 0}, Case{350.f, 80.f, 7}, Case{150.f, 10.f, 2}})
		{
			C->Pawn->Location = FVector(K.X, K.Y, 0.f);
			FScriptAssembler Code;
			Code.Native(1804);
			Run<INT>(C, Code);
			EXPECT_EQ(C->PawnTriangle, K.Triangle) << K.X;
			EXPECT_EQ(C->Host->Mover.PawnTriangle, K.Triangle);
		}
		FNpcMover& M = C->Host->Mover;
		// The loop above left the pawn in the second square, so it is put back at the start of the
		// way.
		C->Pawn->Location = FVector(50.f, 50.f, 0.f);
		M.MoveDestination = FVector(350.f, 50.f, 0.f);
		// All eight triangles in order make a straight corridor, so the way from X = 50 to X = 350
		// measures 300.
		for (INT t = 0; t < 8; ++t) M.PathTriangles.AddItem(t);
		FScriptAssembler Code;
		Code.Native(2403);
		EXPECT_NEAR(Run<FLOAT>(C, Code), 300.f, 0.5f);
	}
}
