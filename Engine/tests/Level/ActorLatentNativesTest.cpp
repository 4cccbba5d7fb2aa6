// Latent natives in actor state code, run by the actor's own tick with fixed
// deltas: Sleep ends within half a frame, StopSleep cuts it short, FinishAnim
// waits for a channel's end (a controller's for its pawn's), FinishInterpolation
// for the key move's mark and FinishSequence for one poll.
#include "ActorNativeTestSupport.h"
#include "ActorTestFixtures.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Mesh/SkeletalMesh.h"
#include "../World/WorldTestSupport.h"

using namespace nativetest;

namespace
{
	constexpr FLOAT Frame = 0.016f;
	enum
	{
		NATIVE_Sleep = 256,
		NATIVE_FinishAnim = 261,
		NATIVE_FinishInterpolation = 301,
		NATIVE_FinishSequence = 1371,
		NATIVE_StopSleep = 1406,
	};

	class ActorLatentNatives : public ::testing::Test
	{
	protected:
		FActorWorld W;
		void SetUp() override { RegisterTestNatives(); }

		// Makes Code the actor's running state code, from its first byte.
		void RunAsStateCode(AActor* Actor, FScriptAssembler& Code)
		{
			UState* State = worldtest::NewObject<UState>();
			for (BYTE B : Code.Bytes) State->Script.AddItem(B);
			Actor->CreateStateFrame();
			FStateFrame* Frame = Actor->GetStateFrame();
			Frame->Node = State;
			Frame->StateNode = State;
			Frame->Code = &State->Script(0);
			Frame->LatentAction = 0;
		}
		static INT LatentOf(AActor* Actor) { return Actor->GetStateFrame()->LatentAction; }
		static void Record(FScriptAssembler& Code, INT Value) { Code.Native(NATIVE_Record).IntConst(Value).EndParms(); }
		// A skeletal channel 0 with this looping and rate, at Frame of 1.0.
		static USkeletalMeshInstance* Animate(AActor* Actor, UBOOL bLooping, FLOAT Rate, FLOAT At)
		{
			appInstallActorLinks();
			Actor->Mesh = worldtest::NewObject<USkeletalMesh>();
			Actor->DrawType = 2;
			USkeletalMeshInstance* Instance = Cast<USkeletalMeshInstance>(Actor->Mesh->MeshGetInstance(Actor));
			EXPECT_NE(Instance, nullptr);
			if (!Instance) return nullptr;
			if (Instance->Channels.Num() == 0) new (&Instance->Channels(Instance->Channels.Add())) FAnimChannel();
			FAnimChannel& C = Instance->Channels(0);
			C.AnimSequence = FName(TEXT("Wave"));
			C.AnimRate = Rate;
			C.AnimFrame = At;
			C.AnimLast = 1.f;
			C.AnimFlags = bLooping ? ANIMF_Looping : 0;
			return Instance;
		}
	};
}

TEST_F(ActorLatentNatives, SleepEndsWithinHalfAFrameAndZeroWaitsForTheNextTick)
{
	ANativeTestActor* Actor = W.Spawn<ANativeTestActor>();
	FScriptAssembler Code;
	Code.Native(NATIVE_Sleep).FloatConst(0.02f).EndParms();
	Record(Code, 1);
	Code.Native(NATIVE_Sleep).FloatConst(0.f).EndParms();
	Record(Code, 2);
	Code.Token(EX_Stop);
	RunAsStateCode(Actor, Code);

	Actor->Tick(Frame, 0);
	EXPECT_EQ(LatentOf(Actor), 384);
	EXPECT_FLOAT_EQ(Actor->LatentFloat, 0.02f);
	EXPECT_TRUE(Recorded().empty());
	// 0.004 left is below half a frame: the sleep ends, and so does the code up to the next one.
	Actor->Tick(Frame, 0);
	EXPECT_EQ(Recorded(), std::vector<INT>({1}));
	EXPECT_EQ(LatentOf(Actor), 384);
	EXPECT_FLOAT_EQ(Actor->LatentFloat, 0.f);
	// Sleep(0) waited for this tick; its first poll ends it and the code goes on in the same tick.
	Actor->Tick(Frame, 0);
	EXPECT_EQ(Recorded(), std::vector<INT>({1, 2}));
	EXPECT_EQ(LatentOf(Actor), 0);
	EXPECT_EQ(Actor->GetStateFrame()->Code, nullptr);
}

TEST_F(ActorLatentNatives, StopSleepEndsOnlyASleep)
{
	ANativeTestActor* Actor = W.Spawn<ANativeTestActor>();
	FScriptAssembler Code;
	Code.Native(NATIVE_Sleep).FloatConst(100.f).EndParms();
	Record(Code, 1);
	Code.Native(NATIVE_FinishSequence).EndParms();
	Record(Code, 2);
	Code.Token(EX_Stop);
	RunAsStateCode(Actor, Code);
	Actor->Tick(Frame, 0);
	Actor->Tick(Frame, 0);
	EXPECT_TRUE(Recorded().empty());

	FScriptAssembler Stop;
	Stop.Native(NATIVE_StopSleep).EndParms();
	StepOn(Actor, Stop, nullptr);
	EXPECT_FLOAT_EQ(Actor->LatentFloat, -1.f);
	Actor->Tick(Frame, 0);
	EXPECT_EQ(Recorded(), std::vector<INT>({1}));
	// Waiting in FinishSequence now: StopSleep leaves the argument alone.
	EXPECT_EQ(LatentOf(Actor), 386);
	Actor->LatentFloat = 5.f;
	StepOn(Actor, Stop, nullptr);
	EXPECT_FLOAT_EQ(Actor->LatentFloat, 5.f);
	// FinishSequence lasts exactly until its first poll.
	Actor->Tick(Frame, 0);
	EXPECT_EQ(Recorded(), std::vector<INT>({1, 2}));
}

TEST_F(ActorLatentNatives, FinishInterpolationWaitsForTheKeyMoveMark)
{
	ANativeTestActor* Actor = W.Spawn<ANativeTestActor>();
	Actor->ActorFlags2 |= AF2_NoPhysicsRotation;
	FScriptAssembler Code;
	Code.Native(NATIVE_FinishInterpolation).EndParms();
	Record(Code, 3);
	Code.Token(EX_Stop);
	RunAsStateCode(Actor, Code);
	for (INT i = 0; i < 3; ++i) Actor->Tick(Frame, 0);
	EXPECT_EQ(LatentOf(Actor), 302);
	EXPECT_TRUE(Recorded().empty());
	Actor->ActorFlags2 &= ~static_cast<DWORD>(AF2_NoPhysicsRotation);
	Actor->Tick(Frame, 0);
	EXPECT_EQ(Recorded(), std::vector<INT>({3}));
}

TEST_F(ActorLatentNatives, FinishAnimWaitsForTheEndOfAMovingChannel)
{
	struct FCase
	{
		const char* What;
		UBOOL bMesh, bLooping;
		FLOAT Rate, At;
		UBOOL bWaits;
	};
	const FCase Cases[] = {
		{"no mesh", 0, 0, 1.f, 0.f, 0},
		{"a channel that does not move", 1, 0, 0.f, 0.5f, 0},
		{"a channel already at its end", 1, 0, 1.f, 1.f, 0},
		{"a playing channel", 1, 0, 1.f, 0.5f, 1},
		{"a looping channel stops looping and waits", 1, 1, 1.f, 0.5f, 1},
	};
	for (const FCase& C : Cases)
	{
		Recorded().clear();
		ANativeTestActor* Actor = W.Spawn<ANativeTestActor>();
		USkeletalMeshInstance* Instance = C.bMesh ? Animate(Actor, C.bLooping, C.Rate, C.At) : nullptr;
		FScriptAssembler Code;
		Code.Native(NATIVE_FinishAnim).IntConst(0).EndParms();
		Record(Code, 4);
		Code.Token(EX_Stop);
		RunAsStateCode(Actor, Code);
		Actor->Tick(Frame, 0);
		EXPECT_EQ(LatentOf(Actor), C.bWaits ? 385 : 0) << C.What;
		EXPECT_EQ(Recorded().size(), C.bWaits ? 0u : 1u) << C.What;
		if (!Instance) continue;
		EXPECT_FALSE(Instance->Channels(0).AnimFlags & ANIMF_Looping) << C.What;
		if (!C.bWaits) continue;
		// The actor's own tick plays nothing here: the channel reaches its end by hand.
		Actor->Tick(Frame, 0);
		EXPECT_TRUE(Recorded().empty()) << C.What;
		Instance->Channels(0).AnimFrame = 1.f;
		Actor->Tick(Frame, 0);
		EXPECT_EQ(Recorded(), std::vector<INT>({4})) << C.What;
	}
}

TEST_F(ActorLatentNatives, AControllerWaitsForItsPawnsChannel)
{
	ATestEventPawn* Pawn = W.Spawn<ATestEventPawn>();
	USkeletalMeshInstance* Instance = Animate(Pawn, 0, 1.f, 0.25f);
	ASSERT_NE(Instance, nullptr);
	ATestEventController* Controller = W.Spawn<ATestEventController>();
	Controller->Pawn = Pawn;
	FScriptAssembler Code;
	Code.Native(NATIVE_FinishAnim).IntConst(0).EndParms();
	Record(Code, 5);
	Code.Token(EX_Stop);
	RunAsStateCode(Controller, Code);
	Controller->Tick(Frame, 0);
	EXPECT_EQ(LatentOf(Controller), 385);
	EXPECT_EQ(Pawn->GetStateFrame(), nullptr) << "the wait is the controller's own";
	Instance->Channels(0).AnimFrame = 1.f;
	Controller->Tick(Frame, 0);
	EXPECT_EQ(Recorded(), std::vector<INT>({5}));

	// Without a pawn there is nothing to wait for.
	Recorded().clear();
	Controller->Pawn = nullptr;
	RunAsStateCode(Controller, Code);
	Controller->Tick(Frame, 0);
	EXPECT_EQ(Recorded(), std::vector<INT>({5}));
}

TEST_F(ActorLatentNatives, AnActorDestroyedByItsPollRunsNoFurtherStateCode)
{
	ANativeTestActor* Actor = W.Spawn<ANativeTestActor>();
	FScriptAssembler Code;
	Code.Native(NATIVE_WaitAndDie).EndParms();
	Record(Code, 6);
	Code.Token(EX_Stop);
	RunAsStateCode(Actor, Code);
	Actor->Tick(Frame, 0);
	Actor->Tick(Frame, 0);
	EXPECT_TRUE(Actor->IsPendingDestroy());
	EXPECT_TRUE(Recorded().empty());
}
