// The watching head of sensors and cameras: the sweep limits, the view cone,
// the candidate list the AI's perception fills, the alarm a camera raises
// when it has followed the player long enough, the camera's indicator, and
// the watch a sensor keeps natively once registered with the level's changes.
#include "GameplayTestSupport.h"

#include "ai/Events/AIEvent.h"
#include "ai/Manager/AISubManagers.h"
#include "ai/Manager/EAIManager.h"
#include "core/Math/MathFunctions.h"
#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Level/AIZone.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Pawn.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Mesh/SkeletalMesh.h"
#include "gameplay/Objects/SecurityCamera.h"

using gameplaytest::GameplayRoomTest;

// A camera that records the script states it is sent to.
class AGameplayTestCamera : public AEBaseCam
{
	DECLARE_CLASS(AGameplayTestCamera, AEBaseCam, 0, GameplayTest)
	std::vector<std::string> States;
	void DeliverEvent(FName Event, void* Parms) override
	{
		// The parameter block begins with the state's name, so it is read directly as an FName.
		// The state is only noted down and not entered, which is why the tests set SensorState
		// themselves after a change was asked for.
		if (Event == FName(TEXT("GotoStateSafe")) && Parms) States.push_back(coretest::Narrow(**static_cast<FName*>(Parms)));
	}
};
IMPLEMENT_CLASS(AGameplayTestCamera)

namespace
{
	// A camera at the origin looking along +X: 90 degrees of sweep, a 40 degree cone 1000 long.
	template <class T = AGameplayTestCamera> T* Camera(GameplayRoomTest& Test, AActor* Placed, BYTE Kind = SENSORDET_Motion)
	{
		// The cast is unchecked: the caller must have placed an actor of class T or of one derived
		// from it.
		T* C = static_cast<T*>(Placed);
		(void)Test;
		// All settings must be in place before PostBeginPlay, which derives the working values
		// from them, among them SweepRange from SweepAngle and the cosine of half the view cone. A
		// later change to SweepAngle would not reach SweepRange.
		C->SweepAngle = 90;
		C->SweepPeriod = 4;
		C->TurnRate = 65536;
		C->FieldOfView = 40.f;
		C->SightRange = 1000.f;
		C->DetectionKind = Kind;
		C->DetectOptions = SENSORDET_Enabled;
		C->AlarmDelay = 1.f;
		C->PostBeginPlay();
		return C;
	}

	// In the tests below code 4 enters the subject among the candidates, or places it anew if it
	// is listed, and code 5 takes it out.
	FAIEvent Noticed(BYTE Code, AActor* Who)
	{
		FAIEvent E;
		E.Code = Code;
		E.Subject = Who;
		return E;
	}
}

class SensorTest : public GameplayRoomTest
{
protected:
	AGameplayTestCamera* Cam(BYTE Kind = SENSORDET_Motion)
	{
		AGameplayTestCamera* C = Camera(*this, Place(AGameplayTestCamera::StaticClass(), FVector(0, 0, 0)), Kind);
		// Patterns records the pattern events sent to it, so a test can count the alarms this
		// camera raises.
		C->LevelInfo = Patterns;
		return C;
	}
	AActor* Mover(FLOAT Speed)
	{
		// The pawn stands straight ahead at half the sight range, so position favours none of the
		// movers and their speed alone ranks them.
		AActor* A = Place(APawn::StaticClass(), FVector(500, 0, 0));
		A->Velocity = FVector(Speed, 0, 0);
		return A;
	}
};

TEST_F(SensorTest, TheSweepLimitsAreStrictAndAZeroSweepHoldsNothing)
{
	AGameplayTestCamera* C = Cam();
	// A quarter of a 65536-unit turn is 16384, so Half is 8192.
	const INT Half = AESensor::DegreesToUnits(90) / 2;
	struct FCase { const char* What; INT SweepAngle; INT Pitch, Yaw; UBOOL bInside; };
	// The limit itself is outside: 8191 passes, while 8192 fails on either side and in pitch as in
	// yaw. The wrapped yaw, 65536 - 8191 = 57345, has to be read as -8191 to pass. With a range of
	// zero even a rotation of zero is not strictly inside.
	const FCase Cases[] = {
		{"at rest", 90, 0, 0, 1},
		{"just inside the yaw limit", 90, 0, Half - 1, 1},
		{"exactly half the range away", 90, 0, Half, 0},
		{"the other side, exactly half", 90, 0, -Half, 0},
		{"pitch past the limit", 90, Half, 0, 0},
		{"wrapped round the turn, just inside", 90, 0, 65536 - (Half - 1), 1},
		{"a zero sweep holds even the rest rotation out", 0, 0, 0, 0},
		{"a setting far past a turn saturates and holds every rotation", 0x7FFFFFFF, 0, 32767, 1},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		// Writing the derived SweepRange directly lets one camera serve every row without being
		// started again.
		C->SweepRange = AESensor::DegreesToUnits(Case.SweepAngle);
		EXPECT_EQ(C->IsWithinSweepLimits(FRotator(Case.Pitch, Case.Yaw, 0)), Case.bInside);
	}
}

TEST_F(SensorTest, TheViewConeCountsItsEdgeAndItsRangeAsInside)
{
	AGameplayTestCamera* C = Cam();
	// The cone is 40 degrees wide in all, so its edge lies 20 degrees from the axis.
	const FLOAT Edge = appDegToRad(20.f);
	struct FCase { const char* What; FVector Point; UBOOL bSeen; };
	// The two edge points lie at 18 and 22 degrees and both 500 away, so the angle alone separates
	// them. The range points lie on the axis, so there the distance alone does.
	const FCase Cases[] = {
		{"ahead", FVector(500, 0, 0), 1},
		{"exactly at the range", FVector(1000, 0, 0), 1},
		{"past the range", FVector(1000.5f, 0, 0), 0},
		{"inside the edge", FVector(std::cos(Edge * 0.9f), std::sin(Edge * 0.9f), 0) * 500.f, 1},
		{"outside the edge", FVector(std::cos(Edge * 1.1f), std::sin(Edge * 1.1f), 0) * 500.f, 0},
		{"behind", FVector(-500, 0, 0), 0},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		EXPECT_EQ(C->CanSeePoint(Case.Point), Case.bSeen);
	}
	// The cosine compared is the one kept at start: a point on it counts.
	C->CosHalfFov = 0.8f;
	// The direction (0.8, 0.6) has length 1, so its cosine with the axis is exactly 0.8. The
	// cosine of 20 degrees is about 0.94 and would shut this point out, so the pass shows that the
	// stored value is the one used.
	EXPECT_EQ(C->CanSeePoint(FVector(0.8f, 0.6f, 0) * 500.f), 1);
}

TEST_F(SensorTest, CandidatesStandBestFirstAndTheListHoldsTen)
{
	AGameplayTestCamera* C = Cam();
	C->DetectionThreshold = 10.f;
	AActor* Slow = Mover(20.f);
	AActor* Fast = Mover(200.f);
	AActor* Middle = Mover(100.f);
	AActor* Still = Mover(0.f);
	// The order of arrival, slow, fast, middle, differs from the order expected, so the list must
	// really be sorted by speed.
	for (AActor* A : {Slow, Fast, Middle, Still}) C->ReceiveAIEvent(Noticed(4, A));
	ASSERT_EQ(C->Candidates.Num(), 3) << "the still one falls below the threshold";
	EXPECT_EQ(C->Candidates(0), Fast);
	EXPECT_EQ(C->Candidates(1), Middle);
	EXPECT_EQ(C->Candidates(2), Slow);
	EXPECT_EQ(C->Target, Fast);
	// Lost, the best leaves and the next becomes the target.
	C->ReceiveAIEvent(Noticed(5, Fast));
	EXPECT_EQ(C->Target, Middle);
	// Filled to ten, an eleventh is ignored but a listed one is placed again.
	while (C->Candidates.Num() < AESensor::MaxCandidates) C->ReceiveAIEvent(Noticed(4, Mover(50.f)));
	// The list now holds speeds 100 and 20 and eight of 50. The newcomer's 500 would beat them
	// all, but a full list turns it away without weighing it.
	AActor* Eleventh = Mover(500.f);
	C->ReceiveAIEvent(Noticed(4, Eleventh));
	EXPECT_EQ(C->Candidates.FindItemIndex(Eleventh), INDEX_NONE);
	// Already listed, the slow one is moved from the last place to the first; the count stays at
	// ten because it is placed again and not added a second time.
	Slow->Velocity = FVector(900, 0, 0);
	C->ReceiveAIEvent(Noticed(4, Slow));
	EXPECT_EQ(C->Candidates(0), Slow);
	EXPECT_EQ(C->Candidates.Num(), AESensor::MaxCandidates);
}

TEST_F(SensorTest, AThresholdOfZeroAcceptsAStandingActorAndAReportedOneWaitsForANewPriority)
{
	AGameplayTestCamera* C = Cam();
	AActor* Still = Mover(0.f);
	// DetectionThreshold is not set in this test, and an actor with no speed is accepted: meeting
	// the threshold exactly is enough.
	C->ReceiveAIEvent(Noticed(4, Still));
	ASSERT_EQ(C->Candidates.Num(), 1);
	// The report ties the target to the priority it has now. Taking it out and noticing it again
	// does not lift that, so the list stays empty until PriorityByte changes.
	C->OnTargetReported();
	C->ReceiveAIEvent(Noticed(5, Still));
	C->ReceiveAIEvent(Noticed(4, Still));
	EXPECT_EQ(C->Candidates.Num(), 0) << "reported at this priority already";
	Still->PriorityByte = 92;
	C->ReceiveAIEvent(Noticed(4, Still));
	EXPECT_EQ(C->Candidates.Num(), 1) << "a new priority makes it eligible again";
}

TEST_F(SensorTest, ACameraSeesThePlayerInItsSweepAndRaisesTheAlarmAfterItsDelay)
{
	AGameplayTestCamera* C = Cam();
	// This entry links the camera's alarm to a pattern event; each one sent lands in
	// Patterns->Sent, which the steps below count.
	C->ObjectEvents.AddItem(FObjectEvent{AESensor::AlarmEvent, FName(TEXT("CameraAlarm")), FName(TEXT("Seen")), OEC_Always, 0});
	AEAIZone* Zone = static_cast<AEAIZone*>(Place(AEAIZone::StaticClass(), FVector(0, 0, 0)));
	// The zone gets its level info before it begins play, so that its alarm reaches Patterns,
	// whose AlarmLevel is checked further down.
	Zone->LevelInfo = Patterns;
	Zone->BeginPlayHook();
	Zone->Tick(0.f, 0);
	C->InteractionZone = Zone;
	// The local variable hides the fixture's method of the same name within its own initialiser,
	// so the call needs "this->".
	APlayerController* Player = this->Player(FVector(400, 100, 0), nullptr);
	// From the origin, (400, 100) is about 412 away and 14 degrees to the side, inside the 20
	// degree half cone and the 45 degree half sweep.
	Player->Pawn = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(400, 100, 0)));
	Zone->SetPlayerInside(1, Player->Pawn);
	ASSERT_FALSE(Zone->IsActive());

	C->SetSensorState(SENSOR_Sweeping);
	C->Tick(0.1f, 2);
	EXPECT_TRUE(C->States.empty()) << "nothing seen yet";
	C->ReceiveAIEvent(Noticed(4, Player->Pawn));
	// The event only lists the player; it is the next tick that finds a visible candidate and asks
	// for the alert state.
	C->Tick(0.1f, 2);
	ASSERT_EQ(C->States.size(), 1u);
	EXPECT_EQ(C->States[0], "s_Alert");

	// The recording camera does not enter the state it was sent to, so the test moves it on to
	// tracking by hand.
	C->SetSensorState(SENSOR_Tracking);
	C->TrackTimer = 0.f;
	struct FStep { FLOAT Delta; size_t Alarms; };
	// With an AlarmDelay of 1 the time adds up over the ticks: 0.5 + 0.4 = 0.9 raises nothing, the
	// further 0.1 reaches 1 and raises the first alarm. The count then starts afresh, and 0.5 +
	// 0.5 raises the second.
	const FStep Steps[] = {{0.5f, 0}, {0.4f, 0}, {0.1f, 1}, {0.5f, 1}, {0.5f, 2}};
	for (const FStep& S : Steps)
	{
		C->Tick(S.Delta, 2);
		EXPECT_EQ(Patterns->Sent.size(), S.Alarms);
	}
	EXPECT_TRUE(Zone->IsActive()) << "the camera's zone is alarmed";
	EXPECT_EQ(Patterns->AlarmLevel, 1) << "the second report finds the zone alarmed already";
	EXPECT_EQ(C->HeadRotation.Yaw, (Player->Pawn->Location - C->GetSensorLocation()).Rotation().Yaw) << "the head follows";

	// Out of the sweep the camera gives up and goes back to its patrol.
	Player->Pawn->Location = FVector(-400, 0, 0);
	// The player now stands directly behind, 180 degrees off, while the sweep reaches 45 to each
	// side. One tick is enough to drop the target.
	C->Tick(0.1f, 2);
	EXPECT_EQ(C->States.back(), "s_Patrol");
	EXPECT_EQ(C->Target, nullptr);
}

TEST_F(SensorTest, TheSweepTurnsBackAtItsLimits)
{
	AGameplayTestCamera* C = Cam();
	// The high turn rate keeps the head from lagging behind the sweep, so the limits are tested
	// against the sweep itself.
	C->TurnRate = 1000000;
	const INT Half = C->SweepRange / 2;
	C->SetSensorState(SENSOR_Sweeping);
	INT Turns = 0, LastRate = C->SweepRate;
	// Forty ticks of a quarter second cover 10 seconds, against a SweepPeriod of 4. A turn is
	// counted whenever SweepRate changes between two ticks.
	for (INT i = 0; i < 40; ++i)
	{
		C->Tick(0.25f, 2);
		// The cast to a signed 16-bit value wraps the yaw into -32768 to 32767, so a yaw of 57345
		// is measured as -8191 and not as far past the limit.
		EXPECT_LE(std::abs(static_cast<SWORD>(C->HeadRotation.Yaw)), Half) << i;
		if (C->SweepRate != LastRate) ++Turns;
		LastRate = C->SweepRate;
	}
	EXPECT_GE(Turns, 3) << "it swings to and fro";
	EXPECT_EQ(C->Rotation, C->HeadRotation) << "without a skeleton the whole camera turns";
}

TEST_F(SensorTest, TheCameraShowsItsStateOnItsIndicatorAndItsCone)
{
	AGameplayTestCamera* C = Cam(SENSORDET_Visibility);
	ASSERT_NE(C->ConeActor, nullptr);
	EXPECT_FLOAT_EQ(C->ConeActor->DrawScale, 20.f);
	EXPECT_EQ(C->ConeActor->DrawScale3D, FVector(1, 1, 1));
	struct FCase { BYTE State; BYTE Indicator; UBOOL bCone; UBOOL bEnabled; };
	// The order of the rows matters: state 1 follows state 3, so the cone and the enabled answer
	// must come back after having been switched off, not merely stay on from the start.
	const FCase Cases[] = {{0, 0, 1, 1}, {2, 1, 1, 1}, {3, 2, 0, 0}, {1, 0, 1, 1}, {5, 2, 0, 0}, {6, 2, 0, 0}, {4, 2, 0, 0}};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(static_cast<INT>(Case.State));
		C->SetSensorState(Case.State);
		EXPECT_EQ(C->DamageState, Case.Indicator);
		EXPECT_EQ((C->ConeActor->ActorFlags4 & AEBaseCam::ConeDisplayFlag) != 0, Case.bCone);
		EXPECT_EQ(C->IsEnabled(), Case.bEnabled);
	}
	AGameplayTestCamera* Motion = Cam(SENSORDET_Motion);
	EXPECT_EQ(Motion->ConeActor, nullptr) << "a motion camera draws no cone";
	Motion->SetSensorState(SENSOR_Tracking);
	EXPECT_EQ(Motion->DamageState, 1);
	Motion->SetDisabled(1);
	// Disabling also changes the camera's priority, the same value by which a reported candidate
	// is told apart above.
	EXPECT_EQ(Motion->PriorityByte, AEBaseCam::DisabledCameraPriority);
}

TEST_F(SensorTest, ScriptSetsTheSensorStateByItsNative)
{
	AGameplayTestCamera* C = Cam();
	// Each state differs from the one before it, so a call that did nothing would be noticed.
	for (INT State : {2, 4, 1})
	{
		FScriptAssembler Code;
		Code.Native(2090).ByteConst(State).EndParms();
		FScriptFrame Frame(nullptr, C, Code.Data(), Code.Size(), 0, nullptr);
		Frame.Step(C, nullptr);
		EXPECT_FALSE(Frame.Halted);
		// Nothing may be left of the code: the native has to consume its one byte argument and the
		// end mark exactly, or the script after it would be read from the wrong place.
		EXPECT_EQ(Frame.CodeEnd - Frame.Code, 0);
		EXPECT_EQ(C->SensorState, State);
	}
}

TEST_F(SensorTest, ASensorWithoutScriptKeepsItsWatchNativelyAndRegistersWithTheLevelsChanges)
{
	// The level's AI manager, whose changed-actor manager a sensor's start finds.
	AEAIManager* Manager = static_cast<AEAIManager*>(Place(AEAIManager::StaticClass(), FVector(0, 0, 0)));
	// Kinds and Options are the values expected in the observer entry that each camera adds when
	// it starts.
	const struct
	{
		const char* What;
		BYTE Kind;
		BYTE Category;
		DWORD Kinds;
		DWORD Options;
	} Cases[] = {
		{"a camera watching by sight, objects and changed pawns", SENSORDET_Visibility, 0, CAW_Objects | CAW_ChangedPawns, 0},
		{"a motion sensor needs light, watching everything", SENSORDET_Motion, 3, 0xF, 1},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		AActor* Placed = Place(AEBaseCam::StaticClass(), FVector(0, 0, 0));
		// Level info and category are set before the helper runs, because its PostBeginPlay does
		// the registering and would not see later values.
		Placed->LevelInfo = Patterns;
		static_cast<AEBaseCam*>(Placed)->NoticeCategory = Case.Category;
		// The plain class is used here: it has no override that merely records the state asked
		// for, so a tick changes SensorState itself.
		AEBaseCam* C = Camera<AEBaseCam>(*this, Placed, Case.Kind);
		ASSERT_NE(Manager->ChangedActorManager, nullptr);
		const TArray<FChangedObserver>& Observers = Manager->ChangedActorManager->Changes.Observers;
		ASSERT_GT(Observers.Num(), 0);
		// Both cameras register in the same manager, so the newest entry is the one to look at,
		// not the first.
		EXPECT_EQ(Observers.Last().Observer, C);
		EXPECT_EQ(Observers.Last().Kinds, Case.Kinds);
		EXPECT_EQ(Observers.Last().Options, Case.Options);

		// What it is told in its sweep sends it to follow; lost, it sweeps again.
		APawn* Seen = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(400, 0, 0)));
		Seen->Velocity = FVector(100, 0, 0);
		C->SetSensorState(SENSOR_Sweeping);
		C->ReceiveAIEvent(Noticed(4, Seen));
		ASSERT_EQ(C->Target, Seen);
		// The event alone changes only the target; the state follows in the tick, here and again
		// when the target is lost.
		C->Tick(0.1f, 2);
		EXPECT_EQ(C->SensorState, SENSOR_Tracking);
		EXPECT_EQ(C->DamageState, 1) << "its indicator shows it follows";
		C->ReceiveAIEvent(Noticed(5, Seen));
		C->Tick(0.1f, 2);
		EXPECT_EQ(C->SensorState, SENSOR_Sweeping);
	}
}

TEST_F(SensorTest, ACeilingCameraTurnsItsBaseInYawOnlyAndItsHeadFully)
{
	// Pitch, yaw and roll are all different from zero, so any part that wrongly reached the base
	// bone would show.
	const FRotator Aim(-2000, 12000, 300);
	// Without a skeleton the ceiling camera stays as it hangs: it has no
	// whole-body turn of a one-piece sensor to fall back on.
	AECeilingCamera* Bare = static_cast<AECeilingCamera*>(Place(AECeilingCamera::StaticClass(), FVector(0, 0, 0)));
	Bare->SetHeadRotation(Aim);
	EXPECT_EQ(Bare->Rotation, FRotator(0, 0, 0));

	AECeilingCamera* C = static_cast<AECeilingCamera*>(Place(AECeilingCamera::StaticClass(), FVector(0, 0, 0)));
	USkeletalMesh* Mesh = static_cast<USkeletalMesh*>(UObject::ConstructObject(USkeletalMesh::StaticClass(), GTransientPackage));
	for (const TCHAR* Name : {TEXT("Root"), TEXT("CamBase"), TEXT("CamHead")})
	{
		FSkelBone B;
		B.Name = FName(Name);
		// Each bone hangs from the one added before it and the first is its own parent, which
		// gives the parent indices 0, 0 and 1.
		B.ParentIndex = Mesh->Bones.Num() ? Mesh->Bones.Num() - 1 : 0;
		Mesh->Bones.AddItem(B);
	}
	// This runs after the last bone is added, so that what it builds covers all three.
	Mesh->RebuildBoneKinds();
	USkeletalMeshInstance* Inst = static_cast<USkeletalMeshInstance*>(Mesh->MeshGetInstance(nullptr));
	ASSERT_NE(Inst, nullptr);
	C->MeshInstance = Inst;
	C->BaseBone = FName(TEXT("CamBase"));
	C->HeadBone = FName(TEXT("CamHead"));
	C->SetHeadRotation(Aim);

	// The base keeps only the yaw of 12000, with pitch and roll at zero, while the head takes the
	// full rotation.
	const struct { const char* Bone; FRotator Rotation; } Want[] = {{"CamBase", FRotator(0, 12000, 0)}, {"CamHead", Aim}};
	ASSERT_EQ(Inst->BoneControllersA.Num(), 2);
	for (const auto& W : Want)
	{
		SCOPED_TRACE(W.Bone);
		const FBoneController* Found = nullptr;
		for (const FBoneController& B : Inst->BoneControllersA)
			if (coretest::Narrow(*B.BoneName) == W.Bone) Found = &B;
		// A fatal check, since Found is dereferenced right after it.
		ASSERT_NE(Found, nullptr);
		EXPECT_EQ(Found->Rotation, W.Rotation);
		EXPECT_FLOAT_EQ(Found->RotationAlpha, 1.f);
	}
	EXPECT_EQ(C->Rotation, FRotator(0, 0, 0));
}
