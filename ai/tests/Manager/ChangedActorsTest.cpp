// Changes in the world reaching the observers that notice them: kind filters,
// the responsible actor, the nearest noticer, camera observers and undecided
// answers that hold a change over several passes.
#include "ObjectSystemFixture.h"

#include "AiTestPawns.h"
#include "ai/Manager/AISubManagers.h"
#include "ai/Manager/ChangedActors.h"
#include "ai/Manager/EAIManager.h"
#include "core/Object/NativeRegistry.h"
#include "core/Object/NativeTables.h"
#include "core/Object/UnFunction.h"
#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
	// One delivery captured by FFakeWorld::ReceiveAIEvent. The event's other fields are dropped,
	// so tests can compare just who was told, the code and the subject, in order of delivery.
	struct FSeen
	{
		AActor* Observer;
		BYTE Code;
		AActor* Subject;
	};

	// Stands in for the level: the manager asks it for kinds, zones, sight and pawns, and it
	// answers from maps that a test fills by hand. What the manager sends comes back in Seen, and
	// the frame numbers it passes come back in FramesAsked.
	class FFakeWorld : public FChangedActorWorld
	{
	public:
		std::map<AActor*, DWORD> Kinds;
		std::map<AActor*, INT> Zones;
		std::map<std::pair<AActor*, AActor*>, INT> Answers; // (changed, observer) -> answer, default noticed
		std::vector<AActor*> Pawns;
		std::vector<AActor*> Gone;
		std::vector<FSeen> Seen;
		std::vector<INT> FramesAsked;

		// An actor without an entry has kind 0, no bits at all. The count check keeps the lookup
		// from inserting an entry, which operator[] alone would do.
		DWORD KindOf(AActor* A) override { return Kinds.count(A) ? Kinds[A] : 0; }
		INT ZoneOf(AActor* A) override { return Zones.count(A) ? Zones[A] : 0; }
		// A zone sees itself and no other, so an observer put in zone 7 cannot see a lamp left in
		// the default zone 0.
		UBOOL ZoneSeesZone(INT From, INT To) override { return From == To; }
		UBOOL IsGone(AActor* P) override
		{
			for (AActor* G : Gone)
				if (G == P)
					return true;
			return false;
		}
		// The frame is logged before the answer is looked up, so undecided asks are counted too.
		// The key is (changed, observer) in that order; a pair stored the other way round is not
		// found and falls back to noticed. The last two parameters are ignored and the INT& is
		// left as the caller set it.
		INT CheckNoticedBy(AActor* C, AActor* W, INT Frame, UBOOL, INT&) override
		{
			FramesAsked.push_back(Frame);
			auto It = Answers.find({C, W});
			return It == Answers.end() ? CAA_Noticed : It->second;
		}
		void ReceiveAIEvent(AActor* W, const FAIEvent& E) override { Seen.push_back({W, E.Code, E.Subject}); }
		void ControllerPawns(TArray<AActor*>& Out) override
		{
			Out.Empty();
			for (AActor* P : Pawns)
				Out.AddItem(P);
		}
	};

	// World and Manager are plain members held by value, so a test that loops over cases can start
	// afresh by assigning new ones to them.
	class ChangedActorsTest : public coretest::ObjectSystemTest
	{
	public:
		// Enters the pawn in World.Pawns as well as in Kinds, so ControllerPawns hands it to the
		// manager even if no test marks it as changed. That holds for pawns used as observers too.
		AActor* Npc(const FVector& Where)
		{
			AActor* P = aitest::NewPawn(Where, false);
			World.Kinds[P] = CAK_Pawn;
			World.Pawns.push_back(P);
			return P;
		}
		// The actor is a crate; what makes it a lamp to the manager is its CAK_Device entry. It is
		// not in World.Pawns, so ControllerPawns does not offer it and a test has to call
		// MarkChanged on it.
		AActor* Lamp(const FVector& Where)
		{
			AActor* L = aitest::NewCrate(Where, 10.f, 10.f);
			World.Kinds[L] = CAK_Device;
			return L;
		}
		FFakeWorld World;
		FChangedActors Manager;
	};

	TEST(ChangedActorKinds, TypesGiveTheirKindBits)
	{
		// Kinds are bit masks: type 0 gives 5 = 4 + 1 and type 3 gives 15, all four bits. Types
		// outside 0 to 3, here 4 and -1, give 0 and so watch nothing.
		const struct { INT Type; DWORD Kinds; } Cases[] = {{0, 5}, {1, 12}, {2, 9}, {3, 15}, {4, 0}, {-1, 0}};
		for (const auto& C : Cases)
			EXPECT_EQ(FChangedActors::KindsForType(C.Type), C.Kinds) << C.Type;
	}

	TEST_F(ChangedActorsTest, OnlyTheNearerOfTwoNoticersIsToldWithTheChangeCode)
	{
		AActor* Far = Npc(FVector(900.f, 0.f, 0.f));
		AActor* Near = Npc(FVector(200.f, 0.f, 0.f));
		AActor* L = Lamp(FVector(0.f, 0.f, 0.f));
		// The far pawn, at 900 units against 200, is registered first, so telling whoever comes
		// first in the list would fail this test.
		Manager.AddObserver(Far, 1, true);
		Manager.AddObserver(Near, 1, true);
		Manager.MarkChanged(L, AIEVENT_LightSwitched, nullptr);
		// Stops after the first pass that delivers anything. The size check below then shows that
		// this pass told one observer and not both.
		for (INT i = 0; i < 3 && World.Seen.empty(); ++i)
			Manager.ProcessChangedActors(World);
		ASSERT_EQ(World.Seen.size(), 1u);
		EXPECT_EQ(World.Seen[0].Observer, Near);
		EXPECT_EQ(World.Seen[0].Code, AIEVENT_LightSwitched);
		EXPECT_EQ(World.Seen[0].Subject, L);
	}

	TEST_F(ChangedActorsTest, WhoIsNotToldAboutALightSwitchedOff)
	{
		// Each case: the lamp's responsible actor, the observer's zone, its
		// type and whether it is dead; the single observer either hears of it or not.
		struct FCase
		{
			const char* What;
			bool bResponsible;
			INT Zone;
			INT Type;
			bool bGone;
			bool bTold;
		};
		// The first row is the control. Each later row changes one field of it, so its silence can
		// be put down to that field alone.
		const FCase Cases[] = {
			{"plain", false, 0, 1, false, true},
			{"switched it himself", true, 0, 1, false, false},
			{"another zone, not visible", false, 7, 1, false, false},
			{"watches no devices", false, 0, 0, false, false},
			{"dead", false, 0, 1, true, false},
		};
		for (const FCase& C : Cases)
		{
			World = FFakeWorld();
			Manager = FChangedActors();
			AActor* W = Npc(FVector(100.f, 0.f, 0.f));
			AActor* L = Lamp(FVector(0.f, 0.f, 0.f));
			World.Zones[W] = C.Zone;
			if (C.bGone)
				World.Gone.push_back(W);
			Manager.AddObserver(W, C.Type, false);
			// A responsible actor is not told of his own change: in the second row the observer is
			// also the one named here.
			Manager.MarkChanged(L, AIEVENT_LightSwitched, C.bResponsible ? W : nullptr);
			for (INT i = 0; i < 4; ++i)
				Manager.ProcessChangedActors(World);
			EXPECT_EQ(!World.Seen.empty(), C.bTold) << C.What;
			// A gone observer is not just skipped for the pass, its record is removed from the
			// list.
			if (C.bGone)
				EXPECT_EQ(Manager.Observers.Num(), 0) << C.What;
		}
	}

	TEST_F(ChangedActorsTest, AKnownChangeIsNotReportedAgainUntilForgotten)
	{
		AActor* W = Npc(FVector(100.f, 0.f, 0.f));
		AActor* L = Lamp(FVector(0.f, 0.f, 0.f));
		Manager.AddObserver(W, 1, false);
		Manager.MarkChanged(L, AIEVENT_LightSwitched, nullptr);
		Manager.ProcessChangedActors(World);
		ASSERT_EQ(World.Seen.size(), 1u);
		// Put on the known list by hand, because the fake world only records the event. From here
		// the lamp's mark still stands but W is passed over for it, which the six passes check.
		Manager.AddKnown(World, W, L);
		for (INT i = 0; i < 6; ++i)
			Manager.ProcessChangedActors(World);
		EXPECT_EQ(World.Seen.size(), 1u);
		// Forgetting takes the lamp off W's known list and leaves its mark in place, so W is told
		// a second time without another MarkChanged.
		EXPECT_EQ(Manager.ForgetChangedActor(World, L, nullptr), 1);
		for (INT i = 0; i < 6 && World.Seen.size() < 2; ++i)
			Manager.ProcessChangedActors(World);
		EXPECT_EQ(World.Seen.size(), 2u);
	}

	TEST_F(ChangedActorsTest, ACameraHearsNotNoticedAndIsAskedAgainLater)
	{
		AActor* Camera = Lamp(FVector(50.f, 0.f, 0.f));
		// Replaces the device kind that Lamp gave it. The kind alone makes this observer get the
		// noticed and not noticed codes instead of the code the lamp was marked with.
		World.Kinds[Camera] = CAK_Camera;
		AActor* L = Lamp(FVector(0.f, 0.f, 0.f));
		World.Answers[{L, Camera}] = CAA_NotNoticed;
		Manager.AddObserver(Camera, 1, false);
		Manager.MarkChanged(L, AIEVENT_LightSwitched, nullptr);
		Manager.ProcessChangedActors(World);
		ASSERT_EQ(World.Seen.size(), 1u);
		EXPECT_EQ(World.Seen[0].Code, AIEVENT_ChangeNotNoticed);
		// Its known list was cleared when the examination ended.
		const TArray<AActor*>* Known = Manager.KnownOf(Camera);
		// Having no list and having an empty one mean the same here. If the lamp stayed known to
		// the camera, the second answer below would not be asked for.
		EXPECT_TRUE(!Known || Known->Num() == 0);
		World.Answers[{L, Camera}] = CAA_Noticed;
		for (INT i = 0; i < 3 && World.Seen.size() < 2; ++i)
			Manager.ProcessChangedActors(World);
		ASSERT_EQ(World.Seen.size(), 2u);
		EXPECT_EQ(World.Seen[1].Code, AIEVENT_ChangeNoticed);
	}

	TEST_F(ChangedActorsTest, AnUndecidedAnswerHoldsTheChangeAndCountsTicks)
	{
		AActor* W = Npc(FVector(100.f, 0.f, 0.f));
		AActor* L = Lamp(FVector(0.f, 0.f, 0.f));
		Manager.AddObserver(W, 1, false);
		Manager.MarkChanged(L, AIEVENT_LightSwitched, nullptr);
		World.Answers[{L, W}] = CAA_Undecided;
		for (INT i = 0; i < 3; ++i)
			Manager.ProcessChangedActors(World);
		EXPECT_EQ(Manager.CurrentActor, L);
		// One ask per pass, with a frame number that starts at 0 and grows by one while the same
		// change is held: three passes give 0, 1, 2.
		EXPECT_EQ(World.FramesAsked, (std::vector<INT>{0, 1, 2}));
		EXPECT_TRUE(World.Seen.empty());
		World.Answers[{L, W}] = CAA_Noticed;
		Manager.ProcessChangedActors(World);
		ASSERT_EQ(World.Seen.size(), 1u);
		EXPECT_EQ(World.Seen[0].Observer, W);
	}

	TEST_F(ChangedActorsTest, AnObserverUndecidedForEverDoesNotPinTheChange)
	{
		AActor* W = Npc(FVector(100.f, 0.f, 0.f));
		AActor* Stuck = Lamp(FVector(0.f, 0.f, 0.f));
		AActor* Next = Lamp(FVector(10.f, 0.f, 0.f));
		Manager.AddObserver(W, 1, false);
		Manager.MarkChanged(Stuck, AIEVENT_LightSwitched, nullptr);
		Manager.MarkChanged(Next, AIEVENT_LightSwitched, nullptr);
		World.Answers[{Stuck, W}] = CAA_Undecided;
		// Passes enough to use up the limit on Stuck, plus two to move on. Next has no entry in
		// Answers, so it counts as noticed as soon as it is examined.
		for (INT i = 0; i < FChangedActors::MaxUndecidedTicks + 2; ++i)
			Manager.ProcessChangedActors(World);
		ASSERT_FALSE(World.Seen.empty());
		EXPECT_EQ(World.Seen[0].Subject, Next);
	}

	TEST_F(ChangedActorsTest, WalkingPawnsReachOnlyObserversWatchingThem)
	{
		// No MarkChanged here: the walker is found through ControllerPawns. Type 1 has kinds 12
		// and type 3 has 15, so the bits that 12 lacks make the difference.
		const struct { INT Type; bool bTold; } Cases[] = {{1, false}, {3, true}};
		for (const auto& C : Cases)
		{
			World = FFakeWorld();
			Manager = FChangedActors();
			AActor* W = Npc(FVector(100.f, 0.f, 0.f));
			AActor* Walker = Npc(FVector(0.f, 0.f, 0.f));
			Manager.AddObserver(W, C.Type, false);
			// Type 1 watches nothing in pawn mode; type 3 does. Keep the walker out of the observer list.
			for (INT i = 0; i < 4; ++i)
				Manager.ProcessChangedActors(World);
			bool bTold = false;
			for (const FSeen& S : World.Seen)
				bTold |= S.Observer == W && S.Subject == Walker;
			EXPECT_EQ(bTold, C.bTold) << C.Type;
		}
	}

	TEST_F(ChangedActorsTest, SharingKnownChangesGivesBothTheUnion)
	{
		AActor* A = Npc(FVector(0.f, 0.f, 0.f));
		AActor* B = Npc(FVector(0.f, 0.f, 0.f));
		AActor* L1 = Lamp(FVector(0.f, 0.f, 0.f));
		AActor* L2 = Lamp(FVector(0.f, 0.f, 0.f));
		Manager.AddKnown(World, A, L1);
		Manager.AddKnown(World, B, L2);
		// B now knows both lamps and A only L1. The union is still two entries each, so L1, known
		// to both, must not be added twice.
		Manager.AddKnown(World, B, L1);
		Manager.ShareKnownChangedActors(A, B);
		ASSERT_NE(Manager.KnownOf(A), nullptr);
		EXPECT_EQ(Manager.KnownOf(A)->Num(), 2);
		EXPECT_EQ(Manager.KnownOf(B)->Num(), 2);
	}

	TEST_F(ChangedActorsTest, ADestroyedActorLeavesNoRecordBehind)
	{
		AActor* W = Npc(FVector(100.f, 0.f, 0.f));
		AActor* L = Lamp(FVector(0.f, 0.f, 0.f));
		Manager.AddObserver(W, 1, false);
		Manager.MarkChanged(L, AIEVENT_LightSwitched, W);
		Manager.AddKnown(World, W, L);
		Manager.ProcessChangedActors(World);
		// The lamp is marked, known to W and already processed, so the manager may hold pointers
		// to it in several places. Each must go, or a later pass would use a destroyed actor.
		Manager.ActorDestroyed(L);
		EXPECT_EQ(Manager.FindChanged(L), nullptr);
		EXPECT_EQ(Manager.KnownOf(W)->Num(), 0);
		EXPECT_NE(Manager.CurrentActor, L);
		Manager.ActorDestroyed(W);
		EXPECT_EQ(Manager.Observers.Num(), 0);
		// WatchKinds sums up what the observers watch, so it must fall back to 0 with the last of
		// them.
		EXPECT_EQ(Manager.WatchKinds, 0u);
	}

	// Script reaches the manager's known lists by native index.
	class ChangedActorNativesTest : public ChangedActorsTest
	{
	protected:
		void SetUp() override
		{
			ChangedActorsTest::SetUp();
			appRegisterNativePlaceholders();
			Object = static_cast<UEChangedActorManager*>(UObject::ConstructObject(UEChangedActorManager::StaticClass(), GTransientPackage));
			// The manager object keeps a bare pointer to the fixture's member. These tests work on
			// Object->Changes, not on the Manager inherited from the fixture.
			Object->World = &World;
		}
		// Assembles a single native call with object arguments and runs it with Object as its
		// context. A null argument is encoded as a handle like the others. The ASSERT leaves only
		// this helper, so a halted script marks the test as failed but the caller goes on.
		void Call(INT Index, const std::vector<UObject*>& Args)
		{
			FScriptAssembler Code;
			Code.Native(Index);
			for (UObject* O : Args)
				Code.Token(EX_ObjectConst).Int(static_cast<INT>(appObjectToScriptHandle(O)));
			Code.EndParms();
			BYTE Scratch[16] = {};
			FScriptFrame Frame(nullptr, Object, Code.Data(), Code.Size(), 0, nullptr);
			Frame.Step(Object, Scratch);
			ASSERT_FALSE(Frame.Halted) << Index;
		}
		INT KnownCount(AActor* A)
		{
			const TArray<AActor*>* K = Object->Changes.KnownOf(A);
			return K ? K->Num() : 0;
		}
		UEChangedActorManager* Object = nullptr;
	};

	TEST_F(ChangedActorNativesTest, KnownListsChangeByIndex)
	{
		AActor* A = Npc(FVector(0.f, 0.f, 0.f));
		AActor* B = Npc(FVector(0.f, 0.f, 0.f));
		AActor* L1 = Lamp(FVector(0.f, 0.f, 0.f));
		AActor* L2 = Lamp(FVector(0.f, 0.f, 0.f));
		Object->Changes.AddObserver(A, 1, false);
		Object->Changes.AddObserver(B, 1, false);
		struct FStep
		{
			INT Index;
			std::vector<UObject*> Args;
			INT KnownA;
			INT KnownB;
		};
		// The rows run on the same lists, so each count builds on the rows before it. After 2343
		// both know L1 and L2; 2335 leaves A with L1; 2342 with B kept takes L1 from A alone,
		// giving 0 and 2; the last row takes L2 from B, leaving 1.
		const FStep Steps[] = {
			{1579, {}, 0, 0},
			{2334, {A, L1}, 1, 0},
			{2334, {A, L1}, 1, 0},   // once only
			{2334, {B, L2}, 1, 1},
			{2343, {A, B}, 2, 2},     // both end with the union
			{2335, {A, L2}, 1, 2},
			{2334, {nullptr, L1}, 1, 2}, // no observer, nothing
			{2342, {L1, B}, 0, 2},    // every observer forgets it but the kept one
			{2342, {L2, nullptr}, 0, 1},
		};
		for (const FStep& S : Steps)
		{
			Call(S.Index, S.Args);
			EXPECT_EQ(KnownCount(A), S.KnownA) << S.Index;
			EXPECT_EQ(KnownCount(B), S.KnownB) << S.Index;
		}
	}

	TEST_F(ChangedActorNativesTest, ARecoveringPawnReactsToTheLightItKnewWasOff)
	{
		// Adds a pattern to the fake world, so that recovery has somewhere to queue. It logs each
		// reaction's label and code and counts how often the behaviour is ended.
		struct FQueueWorld : FFakeWorld
		{
			std::vector<std::pair<std::string, BYTE>> Queued;
			INT Ended = 0;
			UBOOL HasPattern(AActor*) override { return true; }
			UBOOL QueueReaction(AActor*, const char* Label, const FAIEvent& E) override
			{
				Queued.push_back({Label, E.Code});
				return true;
			}
			void EndBehaviour(AActor*) override { ++Ended; }
		} Q;
		Q.Kinds = World.Kinds;
		Object->World = &Q;
		AActor* W = Npc(FVector(0.f, 0.f, 0.f));
		AActor* Body = Npc(FVector(0.f, 0.f, 0.f));
		AActor* L = Lamp(FVector(0.f, 0.f, 0.f));
		AActor* Crate = aitest::NewCrate(FVector(0.f, 0.f, 0.f), 10.f, 10.f);
		// Npc and Lamp write kinds into the fixture's World, not into Q, so the copy has to come
		// after they have run. Otherwise Q would give kind 0 for the three actors.
		Q.Kinds = World.Kinds;
		Q.Kinds[Crate] = CAK_Object;
		Object->Changes.MarkChanged(L, AIEVENT_LightSwitched, nullptr);
		Object->Changes.AddKnown(Q, W, Body);
		Object->Changes.AddKnown(Q, W, L);
		Object->Changes.AddKnown(Q, W, Crate);
		Call(2348, {W});
		// Three actors are known but two reactions come out: the crate, of kind CAK_Object, calls
		// for none. They are queued in the order in which the actors became known.
		ASSERT_EQ(Q.Queued.size(), 2u);
		EXPECT_EQ(Q.Queued[0], (std::pair<std::string, BYTE>{"s_Revive", AIEVENT_Revive}));
		EXPECT_EQ(Q.Queued[1], (std::pair<std::string, BYTE>{"s_LightSwitched", AIEVENT_LightSwitched}));
		// The behaviour ends once for the whole batch, not once per reaction.
		EXPECT_EQ(Q.Ended, 1);
		// Nothing known: nothing queued, the behaviour runs on.
		Call(2348, {Body});
		EXPECT_EQ(Q.Ended, 1);
		// Q is a local of this test while Object lives on, so the pointer must not be left on it.
		Object->World = &World;
	}

	// The AI manager's script registers observers and forgets changes by index.
	TEST_F(ChangedActorNativesTest, TheManagerRegistersObserversByIndex)
	{
		AEAIManager* AI = static_cast<AEAIManager*>(UObject::ConstructObject(AEAIManager::StaticClass(), GTransientPackage));
		AI->EnsureSubManagers();
		ASSERT_NE(AI->ChangedActorManager, nullptr);
		FChangedActors& Changes = AI->ChangedActorManager->Changes;
		AI->ChangedActorManager->World = &World;
		AActor* W = Npc(FVector(0.f, 0.f, 0.f));
		AActor* L = Lamp(FVector(0.f, 0.f, 0.f));
		// Hides the fixture's Call: this one runs with the AI manager as context and takes a
		// half-built script, so arguments can be left out. It returns success instead of
		// asserting, which lets ASSERT_TRUE stop the test itself.
		auto Call = [AI](FScriptAssembler& Code) {
			Code.EndParms();
			BYTE Scratch[16] = {};
			FScriptFrame Frame(nullptr, AI, Code.Data(), Code.Size(), 0, nullptr);
			Frame.Step(AI, Scratch);
			return !Frame.Halted;
		};
		const INT H = static_cast<INT>(appObjectToScriptHandle(W));
		// Left out, the type is 1 and the option set; given, they replace the record.
		struct FCase
		{
			INT Type;
			INT Option;
			DWORD Kinds;
			DWORD Options;
		};
		// -1 means the argument is left out. The first row thus gets type 1, kinds 12, with the
		// option set; the third gives type 2, kinds 9, and the option returns to 1 although the
		// row before had stored 0.
		const FCase Cases[] = {{-1, -1, 12, 1}, {3, 0, 15, 0}, {2, -1, 9, 1}};
		for (const FCase& C : Cases)
		{
			FScriptAssembler Code;
			Code.Native(1577).Token(EX_ObjectConst).Int(H);
			// Arguments go by position, so a row may leave out the option alone but not the type
			// alone: the option would then be read in the type's place.
			if (C.Type >= 0)
				Code.ByteConst(C.Type);
			if (C.Option >= 0)
				Code.IntConst(C.Option);
			ASSERT_TRUE(Call(Code));
			// The same pawn is registered in each row, so the count stays at 1 only if the new
			// record replaces the old one.
			ASSERT_EQ(Changes.Observers.Num(), 1) << C.Type;
			EXPECT_EQ(Changes.Observers(0).Kinds, C.Kinds) << C.Type;
			EXPECT_EQ(Changes.Observers(0).Options, C.Options) << C.Type;
		}
		Changes.AddKnown(World, W, L);
		FScriptAssembler Forget;
		ASSERT_TRUE(Call(Forget.Native(3459).Token(EX_ObjectConst).Int(static_cast<INT>(appObjectToScriptHandle(L)))));
		EXPECT_EQ(Changes.KnownOf(W)->Num(), 0);
		FScriptAssembler Remove;
		ASSERT_TRUE(Call(Remove.Native(1578).Token(EX_ObjectConst).Int(H)));
		EXPECT_EQ(Changes.Observers.Num(), 0);
		EXPECT_EQ(Changes.WatchKinds, 0u);
		// World belongs to the fixture, so the manager must let go of it before the fixture is
		// torn down.
		AI->ChangedActorManager->World = nullptr;
	}

	// The natives of changed actors, barks and reaction actors answer with
	// their own code, each under a row that names its class and module.
	TEST(ChangeAndBarkNativeRows, EveryIndexHoldsItsOwnHandler)
	{
		appRegisterNativePlaceholders();
		const INT Indices[] = {1577, 1578, 3459, 1579, 2334, 2335, 2342, 2343, 2348, 1575, 3505, 2303, 2304, 2305, 2306, 2307, 2308, 2309, 2310, 2311};
		for (INT Index : Indices)
		{
			// -1 says that the handler in the slot is not one of the placeholders, so registering
			// those must not have overwritten the real one.
			EXPECT_EQ(appNativePlaceholderRow(GNativeFunctions[Index]), -1) << Index;
			const FNativeRegistrationRow* Row = appFindNativeRegistration(Index);
			// These stop the test at the first bad row, because the lines after them read through
			// the pointers.
			ASSERT_NE(Row, nullptr) << Index;
			ASSERT_NE(Row->ClassName, nullptr) << Index;
			ASSERT_NE(Row->Module, nullptr) << Index;
			EXPECT_STREQ(Row->Module, "ai") << Index;
		}
	}
}
