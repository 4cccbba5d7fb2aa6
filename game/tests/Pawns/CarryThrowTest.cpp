// Picking up, carrying and throwing through the controller's natives: the
// hand tag a thing hangs from, the pose it is held in, the drop of a carried
// body and the throw's launch velocity, which must carry the thing to the aim
// point (charged: to the reach the time held gives) on a quarter-gravity arc.
#include "PawnAnimFixture.h"
#include "PawnNativeCall.h"

#include "core/Math/MathFunctions.h"
#include "core/Object/NativeMembers.h"
#include "engine/Game/GameFlow.h"
#include "engine/Game/GameFlowEngine.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/LevelInfo.h"
#include "game/Pawns/EPlayerController.h"
#include "game/Pawns/PawnAnimChannels.h"

#include <cmath>
#include <vector>

namespace
{
	constexpr INT NativeGetThrowVelocity = 1029;
	constexpr INT NativePlayCarryDropAnim = 1394;
	constexpr INT NativeUpdateThrowPose = 3501;
	constexpr INT NativeAttachPickUp = 3502;
	constexpr FLOAT Gravity = -950.f;

	struct FAttachRecord
	{
		AActor* Object;
		FName Tag;
		INT Bone;
	};
	std::vector<FAttachRecord>& AttachLog()
	{
		static std::vector<FAttachRecord> List;
		return List;
	}
}

class ACarryTestThing : public AActor
{
	DECLARE_CLASS(ACarryTestThing, AActor, 0, GameTest)
	void StaticConstructor()
	{
		const FNativeMember Members[] = {{TEXT("SizeClass"), CPP_PROPERTY_OFFSET(SizeClass), NMK_Byte}};
		appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	}
	BYTE SizeClass = 0;
};
IMPLEMENT_CLASS(ACarryTestThing)

// A controller whose script events are written down instead of run.
class ACarryTestController : public AEPlayerController
{
	DECLARE_CLASS(ACarryTestController, AEPlayerController, 0, GameTest)
	void StaticConstructor() {}
	void DeliverEvent(FName Event, void* Parms) override
	{
		if (Event != FName(TEXT("AttachObject"))) return;
		const FAttachRecord* R = static_cast<const FAttachRecord*>(Parms);
		AttachLog().push_back(*R);
	}
};
IMPLEMENT_CLASS(ACarryTestController)

namespace
{
	class CarryThrow : public ::testing::Test
	{
	protected:
		pawntest::FPawnRig Rig;
		ACarryTestController* C = nullptr;
		ALevelInfo* Info = nullptr;
		// The right hand 50 units up and 10 ahead of the pawn at the origin.
		const FVector Hand = FVector(10.f, 0.f, 50.f);

		void SetUp() override
		{
			auto Specs = pawntest::DefaultSpecs();
			for (const TCHAR* Name : {TEXT("ThroStNmTi0"), TEXT("ThroStNmSm0"), TEXT("ThroStNmMd0"), TEXT("ThroStNmLg0"),
					 TEXT("CaryCrAlDr0L"), TEXT("CaryCrAlDr0R"), TEXT("CaryStAlDr0L"), TEXT("CaryStAlDr0R"), TEXT("CaryCrSlDr0L"),
					 TEXT("CaryCrSlDr0R"), TEXT("CaryStSlDr0L"), TEXT("CaryStSlDr0R")})
				Specs.push_back({Name, 10, 10.f});
			// The level's link of actors to their mesh instances, as a running game has it.
			appInstallActorLinks();
			Rig.Build(AEPawn::StaticClass(), Specs);
			Rig.PlaceBones({{TEXT("B R Hand"), Hand}});
			Info = ::ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), GTransientPackage);
			Info->LevelFlags |= LIF_BegunPlay;
			C = ::ConstructObject<ACarryTestController>(ACarryTestController::StaticClass(), GTransientPackage);
			C->LevelInfo = Info;
			C->Pawn = Rig.Pawn;
			C->PlayerPawn = Rig.Pawn;
			AttachLog().clear();
		}
		void TearDown() override
		{
			delete C;
			delete Info;
		}
		ACarryTestThing* Thing(BYTE SizeClass, FLOAT Radius)
		{
			ACarryTestThing* T = ::ConstructObject<ACarryTestThing>(ACarryTestThing::StaticClass(), GTransientPackage);
			T->SizeClass = SizeClass;
			T->CollisionRadius = Radius;
			Things.push_back(T);
			return T;
		}
		FVector ThrowFromScript()
		{
			C->ThrowVelocity = FVector(7, 7, 7);
			FScriptAssembler Code;
			pawntest::Var(Code.Native(NativeGetThrowVelocity), C, TEXT("ThrowVelocity")).EndParms();
			const pawntest::FCallOutcome Out = pawntest::StepOn(C, Code, nullptr);
			EXPECT_FALSE(Out.bHalted);
			EXPECT_EQ(Out.Unread, 0);
			return C->ThrowVelocity;
		}
		void Run(FScriptAssembler& Code)
		{
			const pawntest::FCallOutcome Out = pawntest::StepOn(C, Code, nullptr);
			EXPECT_FALSE(Out.bHalted);
			EXPECT_EQ(Out.Unread, 0);
		}
		// The flight time of a throw aimed level with the hand: gravity's quarter
		// share is what lifts the launch, so v.z = -G T / 4.
		static FLOAT FlightTime(const FVector& V) { return 4.f * V.Z / -Gravity; }

		std::vector<AActor*> Things;
		~CarryThrow() override
		{
			for (AActor* T : Things) delete T;
		}
	};
}

TEST_F(CarryThrow, TheThrowReachesItsAimWithinTheClampsAndTheChargeDecidesTheReachAlone)
{
	struct FCase
	{
		const char* What;
		FLOAT AimDistance;
		UBOOL bCharged;
		FLOAT HeldFor;
		FLOAT Reach;
	};
	const FCase Cases[] = {
		{"a near aim still flies the shortest throw", 20.f, 0, 0.f, 50.f},
		{"an aim in range is reached", 400.f, 0, 0.f, 400.f},
		{"a far aim is cut to the longest throw", 5000.f, 0, 0.f, 1000.f},
		{"a charge held briefly flies 100", 400.f, 1, 0.06f, 100.f},
		{"a charge held half a second more flies 800", 20.f, 1, 1.f, 800.f},
		{"a charge in between", 5000.f, 1, 0.31f, 450.f},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		C->ThrowTarget = Hand + FVector(0.f, Case.AimDistance, 0.f);
		C->MoveFlags = Case.bCharged ? PMF_ChargedThrow : 0u;
		C->ThrowChargeTime = Case.HeldFor;
		const FVector V = C->ComputeThrowVelocity(Hand, FVector(0, 0, 0));
		const FLOAT T = FlightTime(V);
		ASSERT_GT(T, 0.f);
		// Straight along the aim: nothing sideways, the horizontal run over the flight is the reach.
		EXPECT_NEAR(V.X, 0.f, 1e-3f);
		EXPECT_NEAR(V.Y * T, Case.Reach, 0.05f);
		if (Case.bCharged) EXPECT_EQ(C->ThrowChargeTime, 0.f) << "the charge is used up";
		else EXPECT_EQ(C->ThrowChargeTime, Case.HeldFor);
	}
}

TEST_F(CarryThrow, TheScatterMovesTheAimByAtMostThreeUnitsAndMostAtTheLongestThrow)
{
	for (FLOAT Distance : {100.f, 600.f, 1000.f})
	{
		C->ThrowTarget = Hand + FVector(Distance, 0.f, 0.f);
		C->MoveFlags = 0;
		const FVector Calm = C->ComputeThrowVelocity(Hand, FVector(0, 0, 0));
		const FVector Shaken = C->ComputeThrowVelocity(Hand, FVector(0, 1, 0));
		const FLOAT Moved = (Shaken - Calm).Size() * FlightTime(Calm);
		EXPECT_GT(Moved, 0.f) << Distance;
		EXPECT_LE(Moved, 3.f + 1e-3f) << Distance;
		if (Distance == 1000.f) EXPECT_NEAR(Moved, 3.f, 1e-3f);
	}
}

TEST_F(CarryThrow, TheVelocityNativeWritesItsOutValueAndLeavesItWithoutAPawn)
{
	C->ThrowTarget = Hand + FVector(300.f, 0.f, 0.f);
	const FVector V = ThrowFromScript();
	// The native throws from the right hand, shaken by the scatter alone.
	const FVector Calm = C->ComputeThrowVelocity(Hand, FVector(0, 0, 0));
	EXPECT_GT(V.Z, 0.f) << "thrown level, it leaves upward";
	EXPECT_LE((V - Calm).Size() * FlightTime(Calm), 3.f + 1e-3f);
	C->PlayerPawn = nullptr;
	EXPECT_EQ(ThrowFromScript(), FVector(7, 7, 7));
}

TEST_F(CarryThrow, ThePickUpTagFollowsTheSizeClassElseTheRadius)
{
	struct FCase
	{
		BYTE SizeClass;
		FLOAT Radius;
		const char* Tag;
	};
	const FCase Cases[] = {
		{1, 50.f, "tagPickUpTiny"}, {2, 50.f, "tagPickUpSmall"}, {3, 1.f, "tagPickUpMedium"}, {4, 1.f, "tagPickUpLarge"},
		{5, 1.f, "tagPickUpWide"}, {0, 2.9f, "tagPickUpTiny"}, {9, 3.f, "tagPickUpSmall"}, {0, 6.5f, "tagPickUpMedium"},
		{0, 7.f, "tagPickUpLarge"},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Tag);
		AttachLog().clear();
		ACarryTestThing* T = Thing(Case.SizeClass, Case.Radius);
		FScriptAssembler Code;
		pawntest::Obj(Code.Native(NativeAttachPickUp), T).EndParms();
		Run(Code);
		ASSERT_EQ(AttachLog().size(), 1u);
		EXPECT_EQ(AttachLog()[0].Object, T);
		EXPECT_EQ(coretest::Narrow(*AttachLog()[0].Tag), Case.Tag);
		EXPECT_EQ(AttachLog()[0].Bone, -1);
	}
	AttachLog().clear();
	FScriptAssembler None;
	pawntest::Obj(None.Native(NativeAttachPickUp), nullptr).EndParms();
	Run(None);
	EXPECT_TRUE(AttachLog().empty()) << "nothing to pick up raises nothing";
}

TEST_F(CarryThrow, TheCarryDropNameIsBuiltFromPostureSideAndHold)
{
	struct FCase
	{
		UBOOL bCrouched, bLeft, bSlung;
		const char* Anim;
	};
	const FCase Cases[] = {
		{1, 1, 0, "CaryCrAlDr0L"}, {1, 0, 0, "CaryCrAlDr0R"}, {0, 1, 0, "CaryStAlDr0L"}, {0, 0, 0, "CaryStAlDr0R"},
		{1, 1, 1, "CaryCrSlDr0L"}, {1, 0, 1, "CaryCrSlDr0R"}, {0, 1, 1, "CaryStSlDr0L"}, {0, 0, 1, "CaryStSlDr0R"},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Anim);
		FScriptAssembler Code;
		Code.Native(NativePlayCarryDropAnim)
			.Token(Case.bCrouched ? EX_True : EX_False)
			.Token(Case.bLeft ? EX_True : EX_False)
			.Token(Case.bSlung ? EX_True : EX_False)
			.EndParms();
		Run(Code);
		EXPECT_EQ(coretest::Narrow(*Rig.Inst->GetChannelSequence(0)), Case.Anim);
		EXPECT_FALSE(Rig.Inst->IsLooping(0));
	}
}

TEST_F(CarryThrow, ACrateIsPickedUpHeldReadyAndThrownOntoItsMark)
{
	// The crate: a medium thing. Picked up it hangs from the medium tag.
	ACarryTestThing* Crate = Thing(3, 20.f);
	FScriptAssembler Pick;
	pawntest::Obj(Pick.Native(NativeAttachPickUp), Crate).EndParms();
	Run(Pick);
	ASSERT_EQ(AttachLog().size(), 1u);
	EXPECT_EQ(AttachLog()[0].Tag, FName(TEXT("tagPickUpMedium")));

	// Carried in the hands, the right arm holds it ready with the medium pose.
	Rig.Pawn->HandItem = Crate;
	FScriptAssembler Pose;
	Pose.Native(NativeUpdateThrowPose).EndParms();
	Run(Pose);
	EXPECT_EQ(Rig.Inst->GetChannelSequence(PAC_Overlay), FName(TEXT("ThroStNmMd0")));
	EXPECT_TRUE(Rig.Inst->IsLooping(PAC_Overlay));
	EXPECT_FLOAT_EQ(Rig.Inst->GetBlendAlpha(PAC_Overlay), 1.f);

	// Thrown at a mark 300 units ahead on the hand's level: flown in small steps
	// under gravity it passes over the mark a quarter-gravity drop below the aim.
	const FVector Mark = Hand + FVector(300.f, 0.f, 0.f);
	C->ThrowTarget = Mark;
	const FVector V = ThrowFromScript();
	ASSERT_GT(V.X, 0.f);
	FVector At = Hand, Vel = V;
	FLOAT Time = 0.f;
	const FLOAT Dt = 1.f / 2000.f;
	for (INT i = 0; i < 20000 && At.X < Mark.X; ++i)
	{
		// This step integrates a constant pull exactly.
		At += Vel * Dt + FVector(0, 0, Gravity) * (0.5f * Dt * Dt);
		Vel += FVector(0, 0, Gravity) * Dt;
		Time += Dt;
	}
	EXPECT_NEAR(At.X, Mark.X, 1.f);
	EXPECT_NEAR(At.Y, Mark.Y, 3.1f);
	EXPECT_NEAR(At.Z, Mark.Z + Gravity * Time * Time / 4.f, 3.1f);

	// Once thrown the hands are empty and the pose fades out.
	Rig.Pawn->HandItem = nullptr;
	Run(Pose);
	EXPECT_FLOAT_EQ(Rig.Inst->GetAlphaTweenTarget(PAC_Overlay), 0.f);
}

TEST_F(CarryThrow, GunsInTheHandsAreNeverHeldReadyToThrow)
{
	for (const char* Slot : {"main", "secondary", "kept out"})
	{
		SCOPED_TRACE(Slot);
		ACarryTestThing* Gun = Thing(2, 5.f);
		C->MainGun = C->SecondaryWeapon = C->NoThrowPoseItem = nullptr;
		if (Slot[0] == 'm') C->MainGun = Gun;
		else if (Slot[0] == 's') C->SecondaryWeapon = Gun;
		else C->NoThrowPoseItem = Gun;
		Rig.Inst->SetBlendAlpha(PAC_Overlay, 1.f);
		Rig.Pawn->HandItem = Gun;
		C->UpdateThrowPose();
		EXPECT_NE(Rig.Inst->GetChannelSequence(PAC_Overlay), FName(TEXT("ThroStNmSm0")));
		EXPECT_FLOAT_EQ(Rig.Inst->GetAlphaTweenTarget(PAC_Overlay), 0.f);
	}
}

namespace
{
	struct FLockStepEngine : FGameFlowEngine
	{
		UBOOL bLockStep = 1;
		UClient* GetFlowClient() override { return nullptr; }
		URenderDevice* GetFlowRenderDevice() override { return nullptr; }
		UAudioSubsystem* GetFlowAudio() override { return nullptr; }
		UBOOL IsLockStepSessionRunning() override { return bLockStep; }
	};
}

TEST_F(CarryThrow, InALockStepSessionThePoseStaysAndNoFlashlightIsMade)
{
	FGameFlowBase* Saved = GEngineGameFlow;
	FGameFlow Flow;
	FLockStepEngine Engine;
	Flow.SetEngine(&Engine);
	GEngineGameFlow = &Flow;

	ACarryTestThing* Crate = Thing(3, 20.f);
	Rig.Pawn->HandItem = Crate;
	C->UpdateThrowPose();
	EXPECT_NE(Rig.Inst->GetChannelSequence(PAC_Overlay), FName(TEXT("ThroStNmMd0"))) << "peers would pose apart";
	Rig.Pawn->HandItem = nullptr;
	Rig.Inst->SetChannelTween(PAC_Overlay, 1.f, 0.5f, 1);
	C->UpdateThrowPose();
	EXPECT_FLOAT_EQ(Rig.Inst->GetAlphaTweenTarget(PAC_Overlay), 1.f) << "nor fade it out";

	// An existing flashlight is still shown and hidden; none is made.
	Rig.Pawn->SetFlashLight(1);
	EXPECT_EQ(Rig.Pawn->FlashLight, nullptr);
	ACarryTestThing* Light = Thing(1, 1.f);
	Rig.Pawn->FlashLight = Light;
	Rig.Pawn->SetFlashLight(0);
	EXPECT_TRUE(Light->HasFlag3(AF3_Hidden));
	Rig.Pawn->SetFlashLight(1);
	EXPECT_FALSE(Light->HasFlag3(AF3_Hidden));
	Rig.Pawn->FlashLight = nullptr;

	// Out of the session the same call poses the arm.
	Engine.bLockStep = 0;
	Rig.Pawn->HandItem = Crate;
	C->UpdateThrowPose();
	EXPECT_EQ(Rig.Inst->GetChannelSequence(PAC_Overlay), FName(TEXT("ThroStNmMd0")));
	GEngineGameFlow = Saved;
}
