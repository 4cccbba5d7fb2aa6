// Two NPCs together: which group member a pattern waiting for a joint action
// is bound to, and who is bound for a revive. The NPCs stand on a floor of
// four squares along x whose left and right halves are two mesh areas.
#include "../Events/AIEventFixture.h"
#include "../NavMesh/NavMeshFixture.h"

#include "ai/Controller/EAIControllerHost.h"
#include "ai/Manager/AIManagerGroups.h"
#include "ai/Perception/NpcKnowledge.h"
#include "core/Object/NativeTables.h"
#include "core/Object/UnFunction.h"
#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"
#include "core/Script/ScriptTokens.h"
#include "engine/Level/Level.h"

#include <set>

// A group the NPCs' bodies point at.
class AJointSquad : public AActor, public FAIEventPattern
{
	DECLARE_CLASS(AJointSquad, AActor, 0, AITest)

public:
	TArray<APawn*> Pawns;
	// The pattern returns the address of its own array, so a pawn that Member adds, or a test's
	// Empty() between rows, shows in the next call without telling the manager.
	const TArray<APawn*>* GetGroupPawns() const override { return &Pawns; }
};
IMPLEMENT_CLASS(AJointSquad)

// A level whose line checks are blocked between the pawns it is told of.
class UJointLevel : public ULevel
{
	DECLARE_CLASS(UJointLevel, ULevel, 0, AITest)

public:
	std::set<std::pair<FLOAT, FLOAT>> Walls; // (x of one eye, x of the other), both ways
	// Walls is matched by exact float x of the two ends, so a test must insert the same literals
	// it gave to Member. Height and y play no part: two members at one x could not be told apart.
	// A blocked line is told by the return value alone, since Hit is reset the same way in both
	// cases.
	UBOOL SingleLineCheck(FCheckResult& Hit, AActor*, const FVector& End, const FVector& Start, DWORD, FVector, UBOOL, UBOOL) override
	{
		Hit = FreshCheckResult();
		return !Walls.count({Start.X, End.X}) && !Walls.count({End.X, Start.X});
	}
};
IMPLEMENT_CLASS(UJointLevel)

namespace jointtest
{
	class FJointPattern : public FAIEventPattern
	{
	public:
		DWORD Flags = 0;
		FName State;
		APawn* Partner = nullptr;
		APawn* Leader = nullptr;
		APawn* HandoverLeader = nullptr;
		FName CoopStateName;
		INT CoopKey = 0;
		DWORD CoopFlags = 0;
		DWORD Behaviour = 0;
		AActor* Target = nullptr;
		INT Region = 0;
		std::vector<std::pair<FAIEventPattern*, FName>> TookOver;

		DWORD GetPatternFlags() const override { return Flags; }
		UBOOL IsInPatternState(FName S) const override { return S == State; }
		// Partner, Leader and the two flag words go out as pointers, so what the manager writes
		// through the view lands in the fields the tests read afterwards. The name, key, target,
		// region and handover leader go out as plain values the manager can only read.
		UBOOL GetJointView(FJointView& Out) override
		{
			Out.Partner = &Partner;
			Out.Leader = &Leader;
			Out.HandoverLeader = HandoverLeader;
			Out.CoopStateName = CoopStateName;
			Out.CoopKey = CoopKey;
			Out.CoopFlags = &CoopFlags;
			Out.BehaviourFlags = &Behaviour;
			Out.Target = Target;
			Out.RegionIndex = Region;
			return 1;
		}
		// Nothing is run here; the call is kept with its source pattern and label, so a test can
		// check who handed over and how often.
		void TakeOverBehaviour(FAIEventPattern& From, FName Label) override { TookOver.push_back({&From, Label}); }
	};

	// Made when used: the names of a fixture last as long as its object system.
	FName CarryState() { return FName(TEXT("s_Carry")); }
	FName DefaultState() { return FName(TEXT("s_Default")); }
	FName ReviveState() { return FName(TEXT("s_Revive")); }

	class JointActionsTest : public aitest::AIWorldTest
	{
	protected:
		void SetUp() override
		{
			AIWorldTest::SetUp();
			Mesh = navtest::NewMesh();
			navtest::FillGrid(*Mesh, 4, 1);
			// The grid has two triangles to a square, eight in all. Area 0 gets triangles 0 to 3
			// (x 0 to 200) and area 1 gets 4 to 7 (x 200 to 400), so x = 200 is the border the
			// tests place members around.
			for (INT a = 0; a < 2; ++a)
			{
				FNavArea Area;
				for (INT t = 4 * a; t < 4 * a + 4; ++t) Area.Triangles.AddItem(t);
				Mesh->Areas.AddItem(Area);
			}
			Level = ::ConstructObject<UJointLevel>(UJointLevel::StaticClass(), GTransientPackage);
			Manager->Level = Level;
			Squad = ::ConstructObject<AJointSquad>(AJointSquad::StaticClass(), GTransientPackage);
		}
		void TearDown() override
		{
			// The controllers point at the mesh, so it is deleted only after the world that holds
			// them is torn down. Their patterns live longer still, in Joint, until the fixture
			// itself goes.
			AIWorldTest::TearDown();
			delete Mesh;
		}
		// An NPC at X (the floor's triangle 2 * floor(X / 100) under it), waiting in State.
		AEAIController* Member(FLOAT X, FName State)
		{
			AEAIController* C = AddNpc(X, 0);
			// All members share one y, so the distance between two of them is just the difference
			// of their x.
			C->Pawn->Location.Y = 50.f;
			C->NavMesh = Mesh;
			C->PawnTriangle = 2 * static_cast<INT>(X / 100.f);
			// Each pattern has its own heap block because the controller keeps a bare pointer to
			// it; growing the vector must not move it.
			Joint.push_back(std::make_unique<FJointPattern>());
			Joint.back()->State = State;
			// Every member names the carry action here, even one in another state. State tells
			// whether it is waiting now.
			Joint.back()->CoopStateName = CarryState();
			C->Pattern = Joint.back().get();
			Cast<AEAIPawn>(C->Pawn)->GroupObject = Squad;
			Squad->Pawns.AddItem(C->Pawn);
			return C;
		}
		// The cast is unchecked and holds only for controllers made by Member.
		static FJointPattern& J(AEAIController* C) { return *static_cast<FJointPattern*>(C->Pattern); }

		UENavMesh* Mesh = nullptr;
		UJointLevel* Level = nullptr;
		AJointSquad* Squad = nullptr;
		std::vector<std::unique_ptr<FJointPattern>> Joint;
	};

	TEST_F(JointActionsTest, CandidatesOnTheSameMeshAreaComeFirstThenTheNearest)
	{
		AEAIController* C = Member(150.f, DefaultState());
		AEAIController* FarSame = Member(10.f, DefaultState());
		AEAIController* NearOther = Member(210.f, DefaultState());
		AEAIController* NearSame = Member(120.f, DefaultState());
		AEAIController* OtherBase = Member(160.f, DefaultState());
		// This member stands on triangle 2, in the requester's area, and is the nearest of all at
		// 10 units. The different base alone puts it behind the same-area members at 30 and 140,
		// yet before the one at 210, which is 60 away.
		OtherBase->NavMeshBase = Squad;
		TArray<APawn*> Out;
		Manager->OrderJointCandidates(C->Pawn, Out);
		const std::vector<APawn*> Expected{NearSame->Pawn, FarSame->Pawn, OtherBase->Pawn, NearOther->Pawn};
		EXPECT_EQ(std::vector<APawn*>(Out.GetData(), Out.GetData() + Out.Num()), Expected);
	}

	TEST_F(JointActionsTest, AJointActionBindsTheFirstFittingMember)
	{
		enum EKind { Plain, Leads, Waiting, WrongKey, OtherArea, Known, Excluded, Bound, Blocked, Crouched, OtherName };
		struct Case { const char* What; EKind Kind; UBOOL bBound; INT Role; };
		const Case Cases[] = {
			{"a member in its default state becomes the partner", Plain, 1, 2},
			{"a leader follows", Leads, 1, 1},
			{"a member waiting with the same key is followed", Waiting, 1, 1},
			{"a member waiting with another key is passed over", WrongKey, 0, 0},
			{"a member on another mesh area is never chosen", OtherArea, 0, 0},
			{"a member known as an opponent is never picked", Known, 0, 0},
			{"a member excluded from being picked is passed over", Excluded, 0, 0},
			{"a requester bound already binds nobody", Bound, 0, 0},
			{"a member out of sight is passed over", Blocked, 0, 0},
			{"a crouched requester gets no standing bit", Crouched, 1, 2},
			{"a requester waiting for another action binds nobody", OtherName, 0, 0},
		};
		for (const Case& K : Cases)
		{
			SCOPED_TRACE(K.What);
			// NPCs of earlier rows stay alive until teardown; emptying the group leaves the
			// requester and one member as the only candidates.
			Squad->Pawns.Empty();
			Level->Walls.clear();
			AEAIController* C = Member(150.f, CarryState());
			// x = 250 gives triangle 4, in area 1, while 120 gives triangle 2, in the requester's
			// area.
			AEAIController* S = Member(K.Kind == OtherArea ? 250.f : 120.f, K.Kind == Waiting || K.Kind == WrongKey ? CarryState() : DefaultState());
			J(C).CoopKey = 7;
			J(S).CoopKey = K.Kind == WrongKey ? 8 : 7;
			if (K.Kind == Leads) J(C).Flags |= GPF_LeadsJoint;
			if (K.Kind == Known)
			{
				C->Host = new FEAIControllerHost(*C, nullptr);
				C->Knowledge()->AddKnownActor(S->Pawn);
			}
			if (K.Kind == Excluded) J(S).Flags |= 0x1000;
			if (K.Kind == Bound) J(C).Partner = Npcs[0]->Pawn;
			// One entry blocks both directions, since the level looks the pair up in either order.
			if (K.Kind == Blocked) Level->Walls.insert({150.f, 120.f});
			if (K.Kind == Crouched) C->PostureFlags |= 0x1;
			INT Role = 0;
			// In the OtherName row the requester asks for the revive action while its pattern
			// names the carry action, and the mismatch alone must refuse it.
			EXPECT_EQ(Manager->FindJointPartner(C, K.Kind == OtherName ? ReviveState() : CarryState(), 7, Role), K.bBound);
			if (!K.bBound)
			{
				EXPECT_EQ(J(S).Partner, nullptr);
				EXPECT_EQ(J(S).Leader, nullptr);
				// Role is not compared for refused rows, so their 0 in the table is only a filler.
				continue;
			}
			EXPECT_EQ(Role, K.Role);
			// The link is written on both sides. With role 2 the requester holds Partner and the
			// member holds Leader; with role 1 it is the other way round. Bit 0x4 is checked on
			// the side that holds Partner, which is why a crouched requester matters only for role
			// 2.
			if (K.Role == 2)
			{
				EXPECT_EQ(J(C).Partner, S->Pawn);
				EXPECT_EQ(J(S).Leader, C->Pawn);
				EXPECT_EQ(J(C).CoopFlags & 0x4, K.Kind == Crouched ? 0u : 0x4u);
			}
			else
			{
				EXPECT_EQ(J(C).Leader, S->Pawn);
				EXPECT_EQ(J(S).Partner, C->Pawn);
				EXPECT_EQ(J(S).CoopFlags & 0x4, 0x4u);
			}
			// Bound once, never twice.
			EXPECT_FALSE(Manager->FindJointPartner(C, CarryState(), 7, Role));
		}
	}

	// A nearer member on another area loses to a farther one on the requester's.
	TEST_F(JointActionsTest, TheNearestMemberOnAnotherAreaLosesToOneOnTheRequestersArea)
	{
		// x = 190 is in area 0. Near, 20 away at 210, is in area 1; Far, 180 away at 10, shares
		// area 0 and wins. The key 0 asked for matches the default CoopKey.
		AEAIController* C = Member(190.f, CarryState());
		AEAIController* Near = Member(210.f, DefaultState());
		AEAIController* Far = Member(10.f, DefaultState());
		INT Role = 0;
		ASSERT_TRUE(Manager->FindJointPartner(C, CarryState(), 0, Role));
		EXPECT_EQ(J(C).Partner, Far->Pawn);
		EXPECT_EQ(J(Near).Leader, nullptr);
	}

	class PairForReviveTest : public JointActionsTest
	{
	protected:
		void SetUp() override
		{
			JointActionsTest::SetUp();
			appRegisterNativePlaceholders();
			Downed = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
		}
		// Native 1815 from bytecode, as the revive behaviour calls it.
		void PairByScript(AEAIController* C)
		{
			FScriptAssembler Code;
			// The controller travels as a 32-bit handle, because the operand of the object token
			// is an INT and not a pointer.
			Code.Native(1815).Token(EX_ObjectConst).Int(static_cast<INT>(appObjectToScriptHandle(C)));
			Code.EndParms();
			FScriptFrame Frame(nullptr, Manager, Code.Data(), Code.Size(), 0, nullptr);
			Frame.Step(Manager, nullptr);
			EXPECT_FALSE(Frame.Halted);
		}
		INT JoinEventsFor(AEAIController* C, APawn* Other) const
		{
			INT N = 0;
			// Each event adds 0 or 1, so a join sent twice shows as 2 and fails the test.
			for (const FAIEvent& E : Manager->DirectEvents) N += E.Receiver == C && E.Code == 188 && E.Other == Other && (E.EventFlags & 0x4);
			return N;
		}
		AActor* Downed = nullptr;
	};

	TEST_F(PairForReviveTest, MembersWaitingToReviveTheSameTargetInSightAreBound)
	{
		enum EKind { Both, Blocked, NotReviving, OtherTarget, OtherRegion, NotReviver, DeadMember };
		struct Case { const char* What; EKind Kind; INT Bound; };
		const Case Cases[] = {
			{"both revivers in sight are bound in one call", Both, 2},
			{"a reviver out of sight is not bound", Blocked, 1},
			{"a member not in the revive state is not bound", NotReviving, 1},
			{"a member reviving another target is not bound", OtherTarget, 1},
			{"a member of another region is not bound", OtherRegion, 1},
			{"a member that takes no part in revives is not bound", NotReviver, 1},
			{"a dead member is not bound", DeadMember, 1},
		};
		for (const Case& K : Cases)
		{
			SCOPED_TRACE(K.What);
			Squad->Pawns.Empty();
			Level->Walls.clear();
			Manager->DirectEvents.Empty();
			AEAIController* C = Member(150.f, DefaultState());
			AEAIController* A = Member(120.f, ReviveState());
			AEAIController* B = Member(180.f, ReviveState());
			// The requester gets the flag and the target too but stays in its default state: only
			// the members need to be in the revive state.
			for (AEAIController* M : {C, A, B})
			{
				J(M).Flags = 0x800;
				J(M).Target = Downed;
			}
			// Each row spoils B alone. A stays fit throughout, so it must be bound even when B is
			// refused, and one refusal must not end the search.
			switch (K.Kind)
			{
			// The wall stands between the requester at 150 and B at 180; A at 120 keeps its sight.
			case Blocked: Level->Walls.insert({150.f, 180.f}); break;
			case NotReviving: J(B).State = DefaultState(); break;
			case OtherTarget: J(B).Target = C->Pawn; break;
			case OtherRegion: J(B).Region = 3; break;
			case NotReviver: J(B).Flags = 0; break;
			case DeadMember: B->Pawn->Health = 0; break;
			default: break;
			}
			PairByScript(C);
			EXPECT_EQ(J(A).Partner, C->Pawn);
			EXPECT_EQ(J(B).Partner, K.Bound == 2 ? C->Pawn : nullptr);
			EXPECT_EQ(J(C).Behaviour & 0x1, 0x1u);
			// This has to stop the row on failure, as the next lines read the first entry.
			ASSERT_EQ(J(A).TookOver.size(), 1u);
			EXPECT_EQ(J(A).TookOver[0].first, C->Pattern);
			EXPECT_EQ(J(A).TookOver[0].second, FName(TEXT("ContinueBehavior")));
			EXPECT_EQ(J(B).TookOver.size(), K.Bound == 2 ? 1u : 0u);
			EXPECT_EQ(JoinEventsFor(C, A->Pawn), 1);
			EXPECT_EQ(JoinEventsFor(C, B->Pawn), K.Bound == 2 ? 1 : 0);
		}
	}

	TEST_F(PairForReviveTest, ARequesterOutsideRevivesOrBoundAlreadyBindsNobody)
	{
		// Kind 0 leaves the requester without the revive flag, Kind 1 gives it the flag but also a
		// Leader. A is fit both times, so the refusal comes from the requester's side.
		for (INT Kind = 0; Kind < 2; ++Kind)
		{
			SCOPED_TRACE(Kind);
			Squad->Pawns.Empty();
			AEAIController* C = Member(150.f, DefaultState());
			AEAIController* A = Member(120.f, ReviveState());
			J(C).Flags = Kind == 0 ? 0 : 0x800;
			J(A).Flags = 0x800;
			if (Kind == 1) J(C).Leader = A->Pawn;
			J(C).Target = J(A).Target = Downed;
			PairByScript(C);
			EXPECT_EQ(J(A).Partner, nullptr);
			EXPECT_TRUE(J(A).TookOver.empty());
		}
	}
}
