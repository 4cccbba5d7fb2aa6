// Reaction actors: who may react and when, the manager's list and its
// rotating view refresh, the kinds' targets and standing points.
#include "ObjectSystemFixture.h"

#include "AiTestPawns.h"
#include "ai/Controller/EAIController.h"
#include "ai/Manager/AISubManagers.h"
#include "ai/Manager/ReactionActors.h"
#include "core/Object/NativeTables.h"
#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Level/Level.h"
#include "engine/World/Model.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
	// Shares one level and one controller among the tests. Actors come from Make, which ties them
	// to that level, so moving Level->TimeSeconds moves the clock for every actor a test has made.
	class ReactionActorsTest : public coretest::ObjectSystemTest
	{
	public:
		void SetUp() override
		{
			coretest::ObjectSystemTest::SetUp();
			Level = ::ConstructObject<ULevel>(ULevel::StaticClass(), GTransientPackage);
			// A clock well above zero lets a case place the last end in the past by subtraction: 5
			// seconds ago becomes 95, half a second ago 99.5.
			Level->TimeSeconds = 100.0;
			Controller = ::ConstructObject<AEAIController>(AEAIController::StaticClass(), GTransientPackage);
		}
		// Constructs the actor directly and fills in by hand the two fields the tests depend on.
		// Without Level the actor would have neither a clock for its rest nor a zone table for its
		// sight.
		template <class T> T* Make(const FVector& Where)
		{
			T* A = ::ConstructObject<T>(T::StaticClass(), GTransientPackage);
			A->Location = Where;
			A->Level = Level;
			return A;
		}
		ULevel* Level = nullptr;
		AEAIController* Controller = nullptr;
	};

	TEST_F(ReactionActorsTest, WhoMayReactAndWhen)
	{
		// Controller's offset from the actor, seconds since the last end, whether a scene runs.
		struct FCase
		{
			const char* What;
			FVector Offset;
			FLOAT SinceEnd;
			bool bActive;
			bool bReacts;
		};
		// The reach is 1000 units measured across the floor. 999 passes even 5000 below, so height
		// does not count, and (700, 700) passes because its length is about 990, although the two
		// axes add up to 1400. The rest after a scene includes its limit: 0.5 s is refused,
		// exactly 1.0 s is accepted.
		const FCase Cases[] = {
			{"999 across, far below", FVector(999.f, 0.f, -5000.f), 5.f, false, true},
			{"1001 across", FVector(1001.f, 0.f, 0.f), 5.f, false, false},
			{"diagonal inside", FVector(700.f, 700.f, 0.f), 5.f, false, true},
			{"just ended", FVector(10.f, 0.f, 0.f), 0.5f, false, false},
			{"rested", FVector(10.f, 0.f, 0.f), 1.0f, false, true},
			{"scene running", FVector(10.f, 0.f, 0.f), 5.f, true, false},
		};
		for (const FCase& C : Cases)
		{
			AESRA* A = Make<AESRA>(FVector(0.f, 0.f, 0.f));
			A->LastEndTime = static_cast<FLOAT>(Level->TimeSeconds) - C.SinceEnd;
			A->SRAFlags = C.bActive ? SRAF_Active : 0u;
			// The actor stands at the origin, so the offset serves directly as the controller's
			// location.
			Controller->Location = C.Offset;
			EXPECT_EQ(A->CanReact(Controller), C.bReacts) << C.What;
		}
		AESRA* A = Make<AESRA>(FVector(0.f, 0.f, 0.f));
		EXPECT_FALSE(A->CanReact(nullptr));
		// The controller still stands 10 units away from the last case, so distance is not what
		// refuses here. Neither of these two has been given a target.
		EXPECT_FALSE(Make<AESRAElectrostatic>(FVector(0.f, 0.f, 0.f))->CanReact(Controller));
		EXPECT_FALSE(Make<AESRAPickable>(FVector(0.f, 0.f, 0.f))->CanReact(Controller));
	}

	TEST_F(ReactionActorsTest, TheListTakesDuplicatesAndRefreshesOneAFrame)
	{
		UESRAManager* M = ::ConstructObject<UESRAManager>(UESRAManager::StaticClass(), GTransientPackage);
		TArray<AActor*> None;
		// The cursor goes back to 0 because there is no entry to point at, then takes its usual
		// step, which gives 1.
		M->UpdateNext(None);
		EXPECT_EQ(M->UpdateCursor, 1) << "an empty list resets the cursor and advances it";
		AESRA* A = Make<AESRA>(FVector(0.f, 0.f, 0.f));
		AESRA* B = Make<AESRA>(FVector(0.f, 0.f, 0.f));
		// Add answers the index of the new entry and does not look for an earlier one, so the same
		// actor gets 0 and then 1. Null also answers 0, which the return value alone cannot tell
		// from a first entry; the count after Remove shows that nothing was stored for it.
		EXPECT_EQ(M->Add(A), 0);
		EXPECT_EQ(M->Add(A), 1);
		EXPECT_EQ(M->Add(nullptr), 0);
		// One call takes out one entry: of the two for A, one stays.
		M->Remove(A);
		EXPECT_EQ(M->ReactionActors.Num(), 1);
		M->Add(B);
		// The list is now A, B, so 5 lies past the end. The refresh starts over at A, which loses
		// its in-view flag because there are no viewers, and the cursor moves on to 1.
		M->UpdateCursor = 5;
		A->SRAFlags = SRAF_InView;
		M->UpdateNext(None);
		EXPECT_EQ(A->SRAFlags & SRAF_InView, 0u) << "a cursor past the end restarts at the first entry";
		EXPECT_EQ(M->UpdateCursor, 1);
		Controller->Location = FVector(0.f, 0.f, 0.f);
		// Both actors stand where the controller is. Marking A as running is what makes the search
		// pass over it and settle on B.
		A->SRAFlags = SRAF_Active;
		EXPECT_EQ(M->FindFor(Controller), B);
		// Empties B's slot without shortening the list. The search has to step over the null
		// entry, and with A still busy it finds nobody.
		M->ReactionActors(1) = nullptr;
		EXPECT_EQ(M->FindFor(Controller), nullptr);
	}

	TEST_F(ReactionActorsTest, TheFirstPlayerWhoSeesItEndsTheRefresh)
	{
		AESRA* A = Make<AESRA>(FVector(0.f, 0.f, 0.f));
		TArray<AActor*> Viewers;
		// An empty viewer slot sees nothing but does not stop the search either: the controller
		// added behind it is still asked.
		Viewers.AddItem(nullptr);
		EXPECT_FALSE(A->UpdateInView(Viewers));
		Viewers.AddItem(Controller);
		EXPECT_TRUE(A->UpdateInView(Viewers));
		EXPECT_EQ(A->SRAFlags & SRAF_InView, DWORD(SRAF_InView));
	}

	// The zone table is read as the NPCs' other sight tests read it: a set bit
	// is a zone the actor's zone sees. Only then, or in one zone, does the
	// line between them decide.
	TEST_F(ReactionActorsTest, AViewerInAZoneTheActorsZoneDoesNotSeeCannotSeeIt)
	{
		UModel* Model = ::ConstructObject<UModel>(UModel::StaticClass(), GTransientPackage);
		Level->Model = Model;
		// Four zones that see nothing at first, not even themselves. The bits set below let zone 1
		// see zones 2 and 3, and nothing is set the other way round.
		for (INT i = 0; i < 4; ++i) Model->Zones.AddItem(FZoneProperties());
		Model->ZoneCount = 4;
		Model->Zones(1).Visibility.Add(2);
		Model->Zones(1).Visibility.Add(3);
		struct FCase
		{
			const char* What;
			BYTE ActorZone;
			BYTE ViewerZone;
			UBOOL bLineClear;
			bool bSeen;
		};
		// The table is read from the actor's side: actor in 1 and viewer in 2 may pass, actor in 2
		// and viewer in 1 may not, even with a clear line. Sharing zone 1 needs no bit of its own.
		// Zone 200 lies beyond the four entries and has to be refused on either side.
		const FCase Cases[] = {
			{"one zone, clear line", 1, 1, 1, true},
			{"one zone, blocked line", 1, 1, 0, false},
			{"a zone it sees, clear line", 1, 2, 1, true},
			{"a zone it sees, blocked line", 1, 3, 0, false},
			{"a zone it does not see, clear line", 2, 1, 1, false},
			{"the actor's zone past the table", 200, 1, 1, false},
			{"the viewer's zone past the table", 1, 200, 1, false},
		};
		for (const FCase& C : Cases)
		{
			// Without nodes the model's line check answers whether its root is outside.
			Model->RootIsOutside = C.bLineClear;
			AESRA* A = Make<AESRA>(FVector(0.f, 0.f, 0.f));
			A->Region.ZoneNumber = C.ActorZone;
			Controller->Location = FVector(300.f, 0.f, 0.f);
			Controller->Region.ZoneNumber = C.ViewerZone;
			EXPECT_EQ(A->CanBeSeenBy(Controller), C.bSeen) << C.What;
		}
		EXPECT_FALSE(Make<AESRA>(FVector(0.f, 0.f, 0.f))->CanBeSeenBy(nullptr));
	}

	TEST_F(ReactionActorsTest, KindsNameTheirTargets)
	{
		AActor* Target = aitest::NewCrate(FVector(50.f, 0.f, 0.f), 10.f, 10.f);
		AESRAPickable* Pick = Make<AESRAPickable>(FVector(0.f, 0.f, 0.f));
		AESRAKickable* Kick = Make<AESRAKickable>(FVector(0.f, 0.f, 0.f));
		AESRAElectrostatic* Zap = Make<AESRAElectrostatic>(FVector(0.f, 0.f, 0.f));
		struct FCase
		{
			AESRA* Actor;
			INT Flag;
			bool bTarget;
			AActor* Expected;
		};
		// With a target, Kick and Zap name it. Pick does so for flag 0 but names itself for flag
		// 1. Without a target each names itself, so a successful call still yields an actor.
		const FCase Cases[] = {
			{Pick, 0, true, Target}, {Pick, 1, true, Pick}, {Pick, 0, false, Pick},
			{Kick, 1, true, Target}, {Kick, 0, false, Kick}, {Zap, 1, true, Target}, {Zap, 0, false, Zap},
		};
		for (const FCase& C : Cases)
		{
			// All three are set on every pass, so no case inherits a target from the one before.
			Pick->ReactionTarget = Kick->ReactionTarget = Zap->ReactionTarget = C.bTarget ? Target : nullptr;
			AActor* Out = nullptr;
			EXPECT_TRUE(C.Actor->GetReactionActor(&Out, C.Flag));
			EXPECT_EQ(Out, C.Expected) << (&C - Cases);
			// With nowhere to write the answer the call reports failure, whatever the kind, flag
			// or target.
			EXPECT_FALSE(C.Actor->GetReactionActor(nullptr, C.Flag));
		}
		// Starts as an unrelated actor, so an untouched output can be told from one overwritten
		// with null or with Pick itself. The call still reports success.
		AActor* Out = Kick;
		Pick->ReactionTarget = nullptr;
		EXPECT_TRUE(Pick->GetAttachActor(&Out));
		EXPECT_EQ(Out, Kick) << "no target leaves the attach actor as it was";
	}

	TEST_F(ReactionActorsTest, AFastTargetIsNotKicked)
	{
		APawn* P = aitest::NewPawn(FVector(100.f, 0.f, 0.f), false);
		Controller->Pawn = P;
		Controller->Location = P->Location;
		AESRAKickable* Kick = Make<AESRAKickable>(FVector(0.f, 0.f, 0.f));
		AActor* Target = aitest::NewCrate(FVector(0.f, 0.f, 0.f), 10.f, 10.f);
		// The limit on the target's speed includes 100; 101 is too fast. The last case stands
		// still but has no target, which refuses as well.
		const struct { FLOAT Speed; bool bTarget; bool bReacts; } Cases[] = {{0.f, true, true}, {100.f, true, true}, {101.f, true, false}, {0.f, false, false}};
		for (const auto& C : Cases)
		{
			Kick->ReactionTarget = C.bTarget ? Target : nullptr;
			Target->Velocity = FVector(C.Speed, 0.f, 0.f);
			EXPECT_EQ(Kick->CanReact(Controller), C.bReacts) << C.Speed;
		}
		// Speed and target are put back to values that passed above, which leaves the missing pawn
		// as the only reason to refuse.
		Controller->Pawn = nullptr;
		Target->Velocity = FVector(0.f, 0.f, 0.f);
		Kick->ReactionTarget = Target;
		EXPECT_FALSE(Kick->CanReact(Controller)) << "no pawn to see the target";
	}

	TEST_F(ReactionActorsTest, StandingPoints)
	{
		const FVector Target(100.f, 100.f, 20.f);
		// From beside the target, and from straight above it (no direction to go by).
		const FVector Beside = AESRAKickable::KickPoint(FVector(300.f, 100.f, 0.f), Target);
		EXPECT_NEAR(Beside.X, 233.f, 1e-3f);
		EXPECT_NEAR(Beside.Y, 100.f, 1e-3f);
		EXPECT_NEAR(Beside.Z, 20.f, 1e-3f);
		// Only the height differs, so the flat direction has no length and the target itself comes
		// back.
		const FVector Above = AESRAKickable::KickPoint(FVector(100.f, 100.f, 500.f), Target);
		EXPECT_EQ(Above, Target);
		const FVector Pick = AESRAPickable::PickPoint(FVector(100.f, 300.f, 50.f), Target, false);
		// D = +Y, S = -X: 38.307 toward the NPC, 32.719 to its right.
		EXPECT_NEAR(Pick.X, 100.f + 32.719f, 1e-3f);
		EXPECT_NEAR(Pick.Y, 100.f + 38.307f, 1e-3f);
		EXPECT_NEAR(Pick.Z, 60.f, 1e-3f);
		AESRAKickable* Kick = Make<AESRAKickable>(FVector(0.f, 0.f, 0.f));
		// Recognisable values show that a failed call leaves the caller's point alone.
		FVector P(1.f, 2.f, 3.f);
		EXPECT_FALSE(Kick->GetReactionPoint(Controller, &P, 0)) << "no mesh";
		EXPECT_EQ(P, FVector(1.f, 2.f, 3.f));
	}

	TEST_F(ReactionActorsTest, NativesByIndex)
	{
		appRegisterNativePlaceholders();
		AESRAPickable* Pick = Make<AESRAPickable>(FVector(0.f, 0.f, 0.f));
		AActor* Target = aitest::NewCrate(FVector(0.f, 0.f, 0.f), 10.f, 10.f);
		Pick->ReactionTarget = Target;
		// Closes the parameter list, then executes a single expression with Pick as its object.
		// Callers pass the native and its arguments only. The result means something only if the
		// frame did not halt, hence the ASSERT around each run.
		auto Run = [Pick](FScriptAssembler& Code, void* Result) {
			Code.EndParms();
			FScriptFrame Frame(nullptr, Pick, Code.Data(), Code.Size(), 0, nullptr);
			Frame.Step(Pick, Result);
			return !Frame.Halted;
		};
		const struct { INT Flag; AActor* Expected; } Cases[] = {{0, Target}, {1, Pick}};
		for (const auto& C : Cases)
		{
			FScriptAssembler Code;
			UObject* Out = nullptr;
			ASSERT_TRUE(Run(Code.Native(2310).IntConst(C.Flag), &Out));
			EXPECT_EQ(Out, C.Expected) << C.Flag;
		}
		FScriptAssembler Point;
		// Starts away from zero, so the zero vector below must have been written by the native.
		FVector P(9.f, 9.f, 9.f);
		// The controller goes into the bytecode as a 32-bit handle, not as a pointer.
		ASSERT_TRUE(Run(Point.Native(2305).Token(EX_ObjectConst).Int(static_cast<INT>(appObjectToScriptHandle(Controller))).IntConst(0), &P));
		EXPECT_EQ(P, FVector(0.f, 0.f, 0.f)) << "no point: the zero vector";
		Pick->SRAFlags = SRAF_Active;
		FScriptAssembler End;
		// Starts true so that the false has to come from the call. A refused end must also leave
		// the running flag set.
		UBOOL Ended = 1;
		ASSERT_TRUE(Run(End.Native(2307), &Ended));
		EXPECT_FALSE(Ended) << "no scene pattern";
		EXPECT_EQ(Pick->SRAFlags, DWORD(SRAF_Active));
		FScriptAssembler Stub;
		BYTE Scratch[16] = {};
		ASSERT_TRUE(Run(Stub.Native(2311).IntConst(7), Scratch));
	}

	// A scene pattern's members and label jumps, as the pattern code keeps them.
	struct FFakeScene
	{
		// The link takes plain function pointers with no object to carry state, so the state is
		// static. It outlives a test and has to be cleared before use.
		static inline AActor* Members[10] = {};
		static inline std::vector<FName> Labels;
		static AActor* Get(AActor*, INT Slot) { return Slot >= 0 && Slot < 10 ? Members[Slot] : nullptr; }
		static void Set(AActor*, INT Slot, AActor* C) { if (Slot >= 0 && Slot < 10) Members[Slot] = C; }
		static void Goto(AActor*, FName Label) { Labels.push_back(Label); }
	};

	TEST_F(ReactionActorsTest, ASceneStartsEndsAndRestsItsMembers)
	{
		// Static because its address is handed over and must stay valid while installed. The link
		// in place before is kept and put back at the end.
		static const FReactionPatternLink Link{&FFakeScene::Get, &FFakeScene::Set, &FFakeScene::Goto};
		const FReactionPatternLink* Before = appReactionPatternLink();
		appInstallReactionPatternLink(&Link);
		for (AActor*& M : FFakeScene::Members) M = nullptr;
		FFakeScene::Labels.clear();
		AESRA* A = Make<AESRA>(FVector(0.f, 0.f, 0.f));
		Controller->Location = FVector(10.f, 0.f, 0.f);
		EXPECT_FALSE(A->Assign(Controller, nullptr)) << "no scene pattern";
		EXPECT_FALSE(A->Begin());
		// Any actor will do as the pattern, since the fake functions ignore the actor they are
		// given.
		A->ReactionPattern = Make<AESRA>(FVector(0.f, 0.f, 0.f));
		ASSERT_TRUE(A->Assign(Controller, nullptr));
		EXPECT_EQ(FFakeScene::Members[1], Controller);
		ASSERT_TRUE(A->Begin());
		ASSERT_EQ(FFakeScene::Labels.size(), 1u);
		EXPECT_EQ(FFakeScene::Labels[0], FName(TEXT("SRABegin")));
		EXPECT_FALSE(A->CanReact(Controller)) << "busy while its scene runs";
		// Set by hand to give End something to clear. The clock then moves from 100 to 200 so that
		// the times End stamps are plainly new.
		Controller->ActiveReaction = A;
		Controller->IdleSinceTime = 0.f;
		Level->TimeSeconds = 200.0;
		ASSERT_TRUE(A->End());
		EXPECT_EQ(Controller->ActiveReaction, nullptr);
		EXPECT_EQ(Controller->IdleSinceTime, 200.f);
		EXPECT_EQ(A->LastEndTime, 200.f);
		EXPECT_FALSE(A->CanReact(Controller)) << "rests for a second";
		// The manager offers no scene within a second of idling, nor without a point on a mesh.
		UESRAManager* M = ::ConstructObject<UESRAManager>(UESRAManager::StaticClass(), GTransientPackage);
		M->Add(A);
		Level->TimeSeconds = 202.0;
		// The second argument is the present time, held against the idle start of 200: 200.5 is
		// only half a second on. At 202 the wait is over and the missing mesh refuses instead. The
		// level's clock reads 202 for both calls, so the actor itself has rested.
		EXPECT_EQ(M->OfferScene(Controller, 200.5f), nullptr);
		EXPECT_EQ(M->OfferScene(Controller, 202.f), nullptr) << "no mesh";
		EXPECT_EQ(Controller->ActiveReaction, nullptr);
		appInstallReactionPatternLink(Before);
	}
}
