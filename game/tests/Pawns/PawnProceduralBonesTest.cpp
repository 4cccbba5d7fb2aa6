// The late update of the procedural bones: its delta held to 0..0.33 s, the
// negative flag word, blended poses that rise and fall at their rates and end
// exactly at 0, fixed poses, blinks and the eye wander, the planted feet's
// compensation and the aim offset.
#include "PawnAnimFixture.h"

namespace
{
	using pawntest::FPawnRig;

	TEST(PawnProceduralBones, TheLeanFallsAtItsRateWithTheDeltaHeld)
	{
		const struct
		{
			const char* What;
			// Each entry is the delta of one TickGame call, so a case can test a single odd delta
			// or a sum of small ones.
			std::vector<FLOAT> Steps;
			// The weight starts at 1 and loses 0.95 a second. A delta of 0.5 is held to 0.33,
			// leaving 1 - 0.3135 = 0.6865. Ten tenths leave 0.05, and an eleventh would go to
			// -0.045, so the fall has to stop at 0.
			FLOAT Weight;
			UBOOL bStillOn;
		} Cases[] = {
			{"half a second counts as a third", {0.5f}, 1.f - 0.95f * 0.33f, 1},
			{"a negative delta counts as none", {-1.f}, 1.f, 1},
			{"ten tenths", std::vector<FLOAT>(10, 0.1f), 1.f - 0.95f, 1},
			{"it ends exactly at 0 and lets go of its bit", std::vector<FLOAT>(11, 0.1f), 0.f, 0},
		};
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.What);
			FPawnRig R;
			R.Build(AEPawn::StaticClass());
			R.Pawn->ProceduralFlags = PPF_PoseLean;
			// The first number of a pair is the current weight and the second is the one it moves
			// toward, so 1 and 0 make the lean fall.
			R.Pawn->PoseWeights[4][0] = 1.f;
			R.Pawn->PoseWeights[4][1] = 0.f;
			for (FLOAT Dt : C.Steps) R.Pawn->TickGame(Dt);
			EXPECT_NEAR(R.Pawn->PoseWeights[4][0], C.Weight, 1e-5f);
			EXPECT_EQ((R.Pawn->ProceduralFlags & PPF_PoseLean) != 0, C.bStillOn != 0);
			if (!C.bStillOn)
			{
				// The tolerance above would let a tiny remainder pass. Once the bit is gone the
				// weight must be 0 to the last digit.
				EXPECT_EQ(R.Pawn->PoseWeights[4][0], 0.f);
			}
		}
	}

	TEST(PawnProceduralBones, BlendedAndFixedPosesTurnAndShiftTheirBones)
	{
		FPawnRig R;
		R.Build(AEPawn::StaticClass());
		// Two kinds of pose run in the same tick. The forearm is weighted and needs the pair set
		// below, while the fixed spine pose gets its whole shift from its flag alone.
		R.Pawn->ProceduralFlags = PPF_PoseForearm | PPF_FixedSpineBack;
		R.Pawn->PoseWeights[0][0] = 0.f;
		R.Pawn->PoseWeights[0][1] = 1.f;
		R.Pawn->TickGame(0.25f); // rises at 2 a second: 0.5
		EXPECT_FLOAT_EQ(R.Pawn->PoseWeights[0][0], 0.5f);
		const FBoneFadeController* Forearm = R.Fader(TEXT("B R Forearm"));
		ASSERT_NE(Forearm, nullptr);
		EXPECT_EQ(Forearm->Rotation, FRotator(3500, 0, 0));
		EXPECT_EQ(Forearm->RotationFadeIn, 3.f);
		EXPECT_EQ(Forearm->RotationFadeOut, 20.f);
		const FBoneFadeController* Spine = R.Fader(TEXT("B Spine"));
		ASSERT_NE(Spine, nullptr);
		EXPECT_TRUE(Spine->bLocationEnabled);
		EXPECT_EQ(Spine->Location, FVector(-15, 0, 0));
		// A pose whose bit is off holds no weight.
		R.Pawn->PoseWeights[1][0] = R.Pawn->PoseWeights[1][1] = 0.7f;
		// Both halves of the pair go from 0.7 to 0 in one tenth of a second, which is a reset and
		// not a fade at a rate.
		R.Pawn->TickGame(0.1f);
		EXPECT_EQ(R.Pawn->PoseWeights[1][0], 0.f);
		EXPECT_EQ(R.Pawn->PoseWeights[1][1], 0.f);
	}

	TEST(PawnProceduralBones, ANegativeFlagWordIsClearedAndTheFrameSkipped)
	{
		FPawnRig R;
		R.Build(AEPawn::StaticClass());
		// The top bit makes the word negative once it is cast to INT. A valid pose bit is set
		// beside it to show that the pose is not applied either: the spine would otherwise get a
		// controller.
		R.Pawn->ProceduralFlags = static_cast<INT>(0x80000000u | PPF_FixedSpineBack);
		// The sway serves as a witness. A normal frame without breathing bits sets it to 0, so
		// finding 0.5 after the first tick proves that the rest of the update did not run.
		R.Pawn->SwayWeight = 0.5f;
		R.Pawn->TickGame(0.1f);
		EXPECT_EQ(R.Pawn->ProceduralFlags, 0);
		EXPECT_EQ(R.Inst->BoneControllersB.Num(), 0);
		EXPECT_EQ(R.Pawn->SwayWeight, 0.5f);
		// Without either breathing bit the sway's weight drops at once.
		R.Pawn->TickGame(0.1f);
		EXPECT_EQ(R.Pawn->SwayWeight, 0.f);
	}

	TEST(PawnProceduralBones, BlinkShutsTheLidsAndEyeWanderTurnsTheEyes)
	{
		FPawnRig R;
		R.Build(AEPawn::StaticClass());
		R.Pawn->PawnFlagsA |= PAFA_EyesShut;
		R.Pawn->Blink();
		for (const TCHAR* Lid : {TEXT("BF L UprEyeLid"), TEXT("BF R UprEyeLid")})
		{
			const FBoneFadeController* C = R.Fader(Lid);
			ASSERT_NE(C, nullptr);
			EXPECT_EQ(C->Rotation, FRotator(0, 0, -8000));
			// The weight is full straight after the call, with no tick in between, so the lids
			// shut at once instead of fading in.
			EXPECT_EQ(C->RotationWeight, 1.f);
		}
		ASSERT_NE(R.Fader(TEXT("BF L Eye")), nullptr);
		EXPECT_EQ(R.Fader(TEXT("BF L Eye"))->Location, FVector(1, 1, 0));
		R.Pawn->EyeWanderPitch = 1200;
		R.Pawn->EyeWanderYaw = -400;
		R.Pawn->ApplyEyeWander();
		// The wander's yaw lands in the rotator's third component, roll, and not in its yaw: 1200
		// and -400 become (1200, 0, -400). The eye bones' own axes call for this, as the lids' do
		// with their roll of -8000.
		EXPECT_EQ(R.Fader(TEXT("BF R Eye"))->Rotation, FRotator(1200, 0, -400));
		// A pawn without a mesh moves nothing and does not fail.
		AEPawn* Bare = ::ConstructObject<AEPawn>(AEPawn::StaticClass(), GTransientPackage);
		Bare->Blink();
		Bare->ProceduralFlags = PPF_PoseLean;
		Bare->TickGame(0.1f);
		// Without a mesh the tick leaves the flag word as it was, so the lean bit is neither used
		// nor let go.
		EXPECT_EQ(Bare->ProceduralFlags, static_cast<INT>(PPF_PoseLean));
	}

	TEST(PawnProceduralBones, ShutEyesStayShutEveryFrameAndWanderingEyesHoldTheirOffsets)
	{
		const struct
		{
			const char* What;
			DWORD FlagsA;
			// The two results exclude each other when both flags are set: shut eyes win over
			// wandering ones.
			UBOOL bLidsHeld, bEyesTurned;
		} Cases[] = {
			{"shut eyes: the lids are closed again every frame, the eyes never wander", PAFA_EyesShut | PAFA_EyeWander, 1, 0},
			{"open wandering eyes keep their offsets between draws", PAFA_EyeWander, 0, 1},
			{"neither: nothing moves", 0, 0, 0},
		};
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.What);
			FPawnRig R;
			R.Build(AEPawn::StaticClass());
			R.Pawn->PawnFlagsA = C.FlagsA;
			// The argument is a point in time and not a delta. This first call lets wandering eyes
			// make their draw and set the time of the next one.
			R.Pawn->TickEyes(10.f);
			// Between draws the controllers fade back; the next frames must pose them again.
			for (INT i = 0; i < R.Inst->BoneControllersB.Num(); ++i) R.Inst->BoneControllersB(i).bRotationEnabled = 0;
			// Known offsets replace the drawn ones, so the check below can compare exact values.
			// This must come after the first call, whose draw would overwrite them.
			R.Pawn->EyeWanderPitch = 1800;
			R.Pawn->EyeWanderYaw = -600;
			const FLOAT Before = R.Pawn->NextEyeWanderTime;
			R.Pawn->TickEyes(10.1f);
			// An unchanged time shows that the second call, 0.1 later, made no new draw. Otherwise
			// the 1800 and -600 set above would be lost and the rotation check would mean nothing.
			EXPECT_EQ(R.Pawn->NextEyeWanderTime, Before);
			const FBoneFadeController* Lid = R.Fader(TEXT("BF L UprEyeLid"));
			// A lid that was never moved may have no controller, so a null pointer counts as not
			// held.
			EXPECT_EQ(Lid && Lid->bRotationEnabled, C.bLidsHeld != 0);
			for (const TCHAR* Eye : {TEXT("BF L Eye"), TEXT("BF R Eye")})
			{
				const FBoneFadeController* E = R.Fader(Eye);
				EXPECT_EQ(E && E->bRotationEnabled, C.bEyesTurned != 0);
				if (C.bEyesTurned && E)
				{
					EXPECT_EQ(E->Rotation, FRotator(1800, 0, -600));
				}
			}
		}
	}
}

#include "engine/Audio/NullAudioSubsystem.h"
#include "engine/Audio/Sound.h"
#include "engine/Game/GameFlow.h"
#include "engine/Game/GameFlowEngine.h"
#include "game/Pawns/EAIPawn.h"

namespace
{
	// Answers the game flow's questions about the engine without a real one. There is no client or
	// render device, while the audio and the lock-step answer can be changed by a test at any
	// time, since they are read on each call.
	struct FTalkEngine : FGameFlowEngine
	{
		UAudioSubsystem* Audio = nullptr;
		UBOOL bLockStep = 0;
		UClient* GetFlowClient() override { return nullptr; }
		URenderDevice* GetFlowRenderDevice() override { return nullptr; }
		UAudioSubsystem* GetFlowAudio() override { return Audio; }
		UBOOL IsLockStepSessionRunning() override { return bLockStep; }
	};

	// The game flow the engine answers through, put in place for one test.
	class PawnTalkingTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			gametest::GameScriptPackage();
			Saved = GEngineGameFlow;
			Flow.SetEngine(&Engine);
			// The global now points at a member of this fixture. It must be put back before the
			// fixture is destroyed, or later tests would reach a dead object.
			GEngineGameFlow = &Flow;
			Engine.Audio = ::ConstructObject<UNullAudioSubsystem>(UNullAudioSubsystem::StaticClass(), GTransientPackage);
			Voice = ::ConstructObject<USound>(USound::StaticClass(), GTransientPackage);
			Voice->Duration = 2.f;
		}
		void TearDown() override { GEngineGameFlow = Saved; }
		FGameFlowBase* Saved = nullptr;
		FGameFlow Flow;
		FTalkEngine Engine;
		USound* Voice = nullptr;
	};

	// Ticks of a tenth until the talk ends; -1 when it goes on past Limit.
	INT TicksOfTalk(AEPawn& P, INT Limit)
	{
		// Counting starts at 1, so the result includes the tick that ended the talk: a talk that
		// stops on the first tick gives 1 and not 0.
		for (INT i = 1; i <= Limit; ++i)
		{
			P.TickGame(0.1f);
			if (!(P.ProceduralFlags & PPF_Talking)) return i;
		}
		return -1;
	}

	TEST_F(PawnTalkingTest, TheJawMovesUntilTheVoiceEnds)
	{
		// At a tenth per tick a voice of 2 s takes 20 ticks. The lock-step case has a voice of 10
		// s, which would need 100 ticks and give -1 at the limit of 60; ending at 31 shows that
		// its length is not used.
		const struct
		{
			const char* What;
			UBOOL bNpc;
			UBOOL bLockStep;
			UBOOL bAudio;
			UBOOL bLipSync;
			FLOAT Duration;
			// Without audio the talk still starts and is only ended by the first tick, so starting
			// and lasting are checked apart.
			UBOOL bStarts;
			INT Ticks; // until it stops; -1 still talking after 60
		} Cases[] = {
			{"an NPC talks for its voice's length", 1, 0, 1, 0, 2.f, 1, 20},
			{"in a lock-step session, three seconds whatever the voice", 1, 1, 1, 0, 10.f, 1, 31},
			{"without audio the talk ends at once", 1, 0, 0, 0, 2.f, 1, 1},
			{"a voice of unknown length talks on", 1, 0, 1, 0, -1.f, 1, -1},
			{"a voice with lip-sync data does not move the jaw", 1, 0, 1, 1, 2.f, 0, 0},
			{"the player's character does not talk here", 0, 0, 1, 0, 2.f, 0, 0},
		};
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.What);
			pawntest::FPawnRig R;
			R.Build(C.bNpc ? AEAIPawn::StaticClass() : AEPawn::StaticClass());
			if (!C.bNpc) R.Pawn->ActorFlags2 |= AF2_IsPlayerPawn;
			Engine.bLockStep = C.bLockStep;
			// The engine is shared by the whole loop, so the audio taken away for one case is kept
			// here and given back at the end of the pass.
			UAudioSubsystem* Audio = Engine.Audio;
			if (!C.bAudio) Engine.Audio = nullptr;
			Voice->Duration = C.Duration;
			Voice->HasLipSync = C.bLipSync;
			R.Pawn->StartTalking(Voice);
			EXPECT_EQ((R.Pawn->ProceduralFlags & PPF_Talking) != 0, C.bStarts != 0);
			if (C.bStarts)
			{
				EXPECT_EQ(R.Pawn->TalkSound, Voice);
				EXPECT_EQ(TicksOfTalk(*R.Pawn, 60), C.Ticks);
			}
			// This holds for the talks that ran out by time, after 20 and 31 ticks. It leaves out
			// the endless one at -1 and those that never began at 0.
			if (C.Ticks > 1)
			{
				EXPECT_EQ(R.Pawn->TalkSound, nullptr);
				EXPECT_EQ(R.Pawn->PawnFlagsB & PAFB_MouthOpen, 0u);
			}
			Engine.Audio = Audio;
		}
	}

	TEST_F(PawnTalkingTest, TheMouthOpensAndClosesAndStopTalkingEndsIt)
	{
		pawntest::FPawnRig R;
		R.Build(AEAIPawn::StaticClass());
		// The voice must outlast the loop below, so that the end of the talk cannot cut the
		// mouth's movement short.
		Voice->Duration = 100.f;
		R.Pawn->StartTalking(Voice);
		INT Opened = 0, Closed = 0;
		UBOOL bWasOpen = 0;
		// A hundred ticks of 0.05 s make the five seconds. The longest opening and closing take
		// 0.6 s together, and 5 / 0.6 is about 8.3. Only changes of the bit are counted, not the
		// ticks it stays set.
		for (INT i = 0; i < 100; ++i)
		{
			R.Pawn->TickGame(0.05f);
			const UBOOL bOpen = (R.Pawn->PawnFlagsB & PAFB_MouthOpen) != 0;
			if (bOpen && !bWasOpen) ++Opened;
			if (!bOpen && bWasOpen) ++Closed;
			bWasOpen = bOpen;
		}
		// Phases last 0.05 to 0.3 s: five seconds hold at least eight of each.
		EXPECT_GE(Opened, 8);
		EXPECT_GE(Closed, 8);
		const FBoneFadeController* Jaw = R.Fader(TEXT("BF Jaw"));
		ASSERT_NE(Jaw, nullptr);
		// The jaw's angle and speed vary from one opening to the next, so only their ranges can be
		// checked.
		EXPECT_GE(Jaw->Rotation.Roll, -1000);
		EXPECT_LE(Jaw->Rotation.Roll, -500);
		EXPECT_GE(Jaw->RotationFadeIn, 5.f);
		EXPECT_LE(Jaw->RotationFadeIn, 8.f);
		// The voice has most of its 100 s left, so all that is cleared below is the work of this
		// call, with no tick needed.
		R.Pawn->StopTalking();
		EXPECT_EQ(R.Pawn->ProceduralFlags & PPF_Talking, 0);
		EXPECT_EQ(R.Pawn->TalkSound, nullptr);
		EXPECT_EQ(R.Pawn->PawnFlagsB & PAFB_MouthOpen, 0u);
		EXPECT_EQ(R.Pawn->TalkTime, 0.f);
	}
}

namespace
{
	using pawntest::FPawnRig;

	// A rig whose feet carry the instance's foot flag, planted at the given heights.
	void PlantFeet(FPawnRig& R, FLOAT LeftZ, FLOAT RightZ, UBOOL bFlagRight = 1)
	{
		R.PlaceBones({{TEXT("B L Foot"), FVector(0, 5, LeftZ)}, {TEXT("B R Foot"), FVector(0, -5, RightZ)}});
		// The flags are rebuilt from zero with one entry per bone frame. A second call on the same
		// rig would otherwise keep the right foot's flag from the first, and bFlagRight = 0 would
		// have no effect.
		R.Inst->BoneFlags.Empty();
		for (INT i = 0; i < R.Inst->BoneFrames.Num(); ++i) R.Inst->BoneFlags.AddItem(0);
		R.Pawn->FootPlantBones[0] = R.Mesh->FindBone(FName(TEXT("B L Foot")));
		R.Pawn->FootPlantBones[1] = R.Mesh->FindBone(FName(TEXT("B R Foot")));
		R.Inst->BoneFlags(R.Pawn->FootPlantBones[0]) |= 4;
		if (bFlagRight) R.Inst->BoneFlags(R.Pawn->FootPlantBones[1]) |= 4;
		R.Pawn->bFootPlantEnabled = 1;
		R.Pawn->FootPlantSpine = 1;
		// The yaw and the pelvis height are per unit of FootPlantAmount. With an amount of 7 the
		// spine turns 100 * 7 = 700 and the pelvis moves -2 * 7 = -14.
		R.Pawn->FootPlantSpineYaw = 100.f;
		R.Pawn->FootPlantSpineRateA = 4.f;
		R.Pawn->FootPlantSpineRateB = 6.f;
		R.Pawn->bFootPlantPelvis = 1;
		R.Pawn->FootPlantPelvisHeight = -2.f;
		R.Pawn->FootPlantPelvisRateA = 3.f;
		R.Pawn->FootPlantPelvisRateB = 5.f;
		R.Pawn->FootPlantAmount = 7.f;
		R.Pawn->ProceduralFlags = PPF_FootPlant;
	}

	TEST(PawnFootPlant, ARequestTurnsTheSpineAndLowersThePelvisOnceWhenTheFeetAllowIt)
	{
		const struct
		{
			const char* What;
			// The left foot stands at 0, so this is also the difference in height between the
			// feet.
			FLOAT RightZ;
			UBOOL bFlagRight, bEnabled;
			DWORD FlagsA;
			UBOOL bSpine, bPelvis;
		} Cases[] = {
			{"level feet: spine and pelvis", 0.5f, 1, 1, 0, 1, 1},
			{"one foot on a step: the spine only", 3.f, 1, 1, 0, 1, 0},
			{"a foot without the foot flag: nothing", 0.f, 0, 1, 0, 0, 0},
			{"planting switched off: nothing", 0.f, 1, 0, 0, 0, 0},
			{"a looping base animation: nothing", 0.f, 1, 1, PAFA_LoopBaseAnim, 0, 0},
			{"a looping turn blend: nothing", 0.f, 1, 1, PAFA_LoopTurnBlend, 0, 0},
		};
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.What);
			FPawnRig R;
			R.Build(AEPawn::StaticClass());
			PlantFeet(R, 0.f, C.RightZ, C.bFlagRight);
			R.Pawn->bFootPlantEnabled = C.bEnabled;
			R.Pawn->PawnFlagsA = C.FlagsA;
			R.Pawn->TickGame(0.1f);
			// The request is spent in every case, even where nothing was allowed to move, so it is
			// not tried again on later frames.
			EXPECT_EQ(R.Pawn->ProceduralFlags & PPF_FootPlant, 0);
			const FBoneFadeController* Spine = R.Fader(TEXT("B Spine"));
			const FBoneFadeController* Pelvis = R.Fader(TEXT("B Pelvis"));
			EXPECT_EQ(Spine != nullptr && Spine->bRotationEnabled, C.bSpine != 0);
			EXPECT_EQ(Pelvis != nullptr && Pelvis->bLocationEnabled, C.bPelvis != 0);
			EXPECT_EQ(R.Pawn->FootPlantActive, C.bSpine ? 1 : 0);
			// The amount is used up only by a compensation that ran.
			EXPECT_EQ(R.Pawn->FootPlantAmount, C.bSpine ? 0.f : 7.f);
			if (C.bSpine)
			{
				EXPECT_EQ(Spine->Rotation, FRotator(0, 700, 0));
				// The controller already holds the full 700 but starts at weight 0, so the turn
				// comes in through its fade rate and not as a jump.
				EXPECT_EQ(Spine->RotationWeight, 0.f);
				EXPECT_EQ(Spine->RotationFadeIn, 4.f);
				EXPECT_EQ(Spine->RotationFadeOut, 6.f);
			}
			if (C.bPelvis)
			{
				EXPECT_EQ(Pelvis->Location, FVector(0, 0, -14.f));
				EXPECT_EQ(Pelvis->LocationFadeIn, 3.f);
				EXPECT_EQ(Pelvis->LocationFadeOut, 5.f);
			}
		}
	}

	TEST(PawnFootPlant, AnotherRequestWaitsUntilTheSpineHasLetGo)
	{
		FPawnRig R;
		R.Build(AEPawn::StaticClass());
		PlantFeet(R, 0.f, 0.f);
		R.Pawn->TickGame(0.1f);
		ASSERT_EQ(R.Pawn->FootPlantActive, 1);
		// While the spine still turns, a new request is spent without a new compensation.
		R.Pawn->FootPlantAmount = 3.f;
		R.Pawn->ProceduralFlags = PPF_FootPlant;
		R.Pawn->TickGame(0.1f);
		EXPECT_EQ(R.Pawn->FootPlantAmount, 3.f);
		// The yaw is still 7 * 100. Had the second request been taken up, it would read 3 * 100 =
		// 300.
		EXPECT_EQ(R.Fader(TEXT("B Spine"))->Rotation, FRotator(0, 700, 0));
		// Once the spine's controller is idle the byte clears and the next request compensates again.
		FBoneFadeController* Spine = const_cast<FBoneFadeController*>(R.Fader(TEXT("B Spine")));
		// Idle means both rotation switched off and weight 0. The fixture hands out controllers as
		// const, hence the cast to force that state without waiting for the fade.
		Spine->bRotationEnabled = 0;
		Spine->RotationWeight = 0.f;
		R.Pawn->ProceduralFlags = PPF_FootPlant;
		R.Pawn->TickGame(0.1f);
		// The byte is cleared and set again within this one tick, so it reads 1 as before. The new
		// yaw and the used-up amount are what prove a second compensation.
		EXPECT_EQ(R.Pawn->FootPlantActive, 1);
		EXPECT_EQ(R.Fader(TEXT("B Spine"))->Rotation, FRotator(0, 300, 0));
		EXPECT_EQ(R.Pawn->FootPlantAmount, 0.f);
	}

	TEST(PawnFootPlant, FeetOnAStepHoldBackTheIdleFidget)
	{
		FPawnRig R;
		R.Build(AEPawn::StaticClass());
		PlantFeet(R, 0.f, 0.f);
		// PlantFeet also raises a foot plant request, which is taken back here to test the feet
		// alone.
		R.Pawn->ProceduralFlags = 0;
		R.Pawn->IdleIntervalStand = -1.f;
		EXPECT_TRUE(R.Pawn->CanFidget());
		PlantFeet(R, 0.f, 2.5f);
		EXPECT_FALSE(R.Pawn->CanFidget());
		// Feet the instance does not flag are never counted as uneven.
		PlantFeet(R, 0.f, 2.5f, 0);
		// Height and pending request are the same as in the refused case. Only the right foot's
		// flag differs, so the step alone held the fidget back.
		EXPECT_TRUE(R.Pawn->CanFidget());
	}
}

namespace
{
	using pawntest::FPawnRig;

	TEST(PawnAimOffset, TheSpineShiftsAgainstTheAimAndNeckAndHeadTurnAboutItsSideAxis)
	{
		FPawnRig R;
		R.Build(AEPawn::StaticClass());
		R.Pawn->HeadBone = FName(TEXT("B Head"));
		R.Pawn->NeckBone = FName(TEXT("B Neck"));
		R.PlaceBones({{TEXT("B Spine1"), FVector(0, 0, 20)}, {TEXT("B Neck"), FVector(0, 0, 50)}});
		// Amounts of 0 move nothing.
		R.Pawn->SetAimOffset(FVector(10, 0, 5), 0.f, 0.f, 0.5f, 2.f, 4.f);
		// The weight and fade rates passed were not 0, so it is the shift and turn amounts that
		// decide whether controllers are made.
		EXPECT_EQ(R.Inst->BoneControllersB.Num(), 0);
		R.Pawn->SetAimOffset(FVector(10, 0, 5), 3.f, 20.f, 0.5f, 2.f, 4.f);
		const FBoneFadeController* Spine1 = R.Fader(TEXT("B Spine1"));
		ASSERT_NE(Spine1, nullptr);
		EXPECT_TRUE(Spine1->bLocationEnabled);
		// The offset is scaled by the amount and by minus a third: 10 * 3 gives about -10 along x,
		// and 5 * 3 about -5 along z.
		EXPECT_NEAR(Spine1->Location.X, 10.f * 3.f * -0.3333f, 1e-4f);
		EXPECT_NEAR(Spine1->Location.Z, 5.f * 3.f * -0.3333f, 1e-4f);
		EXPECT_EQ(Spine1->LocationWeight, 0.5f);
		EXPECT_EQ(Spine1->LocationFadeIn, 2.f);
		EXPECT_EQ(Spine1->LocationFadeOut, 4.f);
		// The rig has no second upper spine bone: it is left alone.
		EXPECT_EQ(R.Inst->BoneControllersB.Num(), 3);
		const FBoneFadeController* Neck = R.Fader(TEXT("B Neck"));
		const FBoneFadeController* Head = R.Fader(TEXT("B Head"));
		ASSERT_NE(Neck, nullptr);
		ASSERT_NE(Head, nullptr);
		// Aiming along x turns about y: a pitch of 20 degrees down for the neck, 16 back up for the head.
		EXPECT_NEAR(std::abs(Neck->Rotation.Pitch), 3641, 3);
		// A full turn is 65536 units, so 20 degrees are about 3641 and 16 degrees about 2913. The
		// head takes back four fifths of the neck's turn.
		EXPECT_NEAR(std::abs(Head->Rotation.Pitch), 2913, 3);
		// The absolute values above hide the direction. A negative product shows that neck and
		// head turn opposite ways.
		EXPECT_LT(static_cast<long>(Neck->Rotation.Pitch) * Head->Rotation.Pitch, 0);
		EXPECT_EQ(Neck->Rotation.Yaw, 0);
		EXPECT_EQ(Head->Rotation.Roll, 0);
		EXPECT_EQ(Neck->RotationFadeIn, 2.f);
		EXPECT_EQ(Head->RotationFadeOut, 4.f);
	}
}
