// The remote-view device ticked by hand: the lock after 1.5 seconds of aim
// and only once per target, the drop of a target that stops being one, the
// actions on the use input and the hold action, the watch volume's single
// report and the state kept still while the owner rides a holding base.
#include "GameLoginFixture.h"

#include "engine/Level/ActorFlags.h"
#include "engine/Level/CollisionHash.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"
#include "game/Pawns/RemoteViewDevice.h"

#include <string>
#include <vector>

namespace
{
	// A target that answers the caps the test sets and records what it is sent.
	class ARemoteViewTestTarget : public AActor, public FRemoteViewTarget
	{
		DECLARE_CLASS(ARemoteViewTestTarget, AActor, 0, GameTest)
	public:
		BYTE Caps = RVDCAP_Lockable;
		// Calls are kept in the order they arrive, with an action's code in its text, so a test
		// can compare the whole sequence or count one kind.
		std::vector<std::string> Calls;
		BYTE GetRVDCaps() override { return Caps; }
		void RVDAction(INT Code, AController* User) override
		{
			(void)User;
			Calls.push_back("action " + std::to_string(Code));
		}
		void EndInteraction(AController* User) override
		{
			(void)User;
			Calls.push_back("end");
		}
		void BeginRVDHold(APawn* User) override
		{
			(void)User;
			Calls.push_back("hold");
		}
	};

	// Adds no behaviour of its own, so the tests tick the code of UERVD.
	class URemoteViewTestDevice : public UERVD
	{
		DECLARE_CLASS(URemoteViewTestDevice, UERVD, 0, GameTest)
	};

	// The watched volume: a cylinder the aim point is inside of, with its flags and its event.
	class ARemoteViewTestWatch : public AActor, public FRemoteViewWatch
	{
		DECLARE_CLASS(ARemoteViewTestWatch, AActor, 0, GameTest)
	public:
		BYTE Flags = 0;
		// Handed out by reference, so the caller can set bits in the volume's own flags and find
		// them there on a later tick.
		BYTE& RVDWatchFlags() override { return Flags; }
		FName RVDWatchPattern() const override { return FName(TEXT("WatchPattern")); }
		FName RVDWatchLabel() const override { return FName(TEXT("Seen")); }
		// Everything on the near side of x = 0 is inside.
		UBOOL RVDWatchHolds(const FVector& Point) override { return Point.X < 0.f; }
	};

	class ARemoteViewTestInfo : public ALevelInfo
	{
		DECLARE_CLASS(ARemoteViewTestInfo, ALevelInfo, 0, GameTest)
	public:
		INT Sent = 0;
		// Counts the reports and ignores what they carry, so the tests check how often one is
		// sent, not its names.
		void SendPatternLabel(FName, FName, APawn*) override { ++Sent; }
	};
}
IMPLEMENT_CLASS(ARemoteViewTestTarget)
IMPLEMENT_CLASS(URemoteViewTestDevice)
IMPLEMENT_CLASS(ARemoteViewTestWatch)
IMPLEMENT_CLASS(ARemoteViewTestInfo)

class RemoteViewDevice : public gametest::LoginRoomTest
{
protected:
	void SetUp() override
	{
		LoginRoomTest::SetUp();
		// The controller stands at x = -80 and the target at x = 40, both on the X axis. With a
		// zero rotation the controller looks along +X, straight at the target 120 units away.
		C = static_cast<AEPlayerController*>(Place(AEPlayerController::StaticClass(), FVector(-80, 0, 0)));
		AEPawn* P = static_cast<AEPawn*>(Place(AEPawn::StaticClass(), FVector(-80, 0, 0)));
		C->Pawn = P;
		C->PlayerPawn = P;
		P->Controller = C;
		Device = static_cast<UERVD*>(UObject::ConstructObject(URemoteViewTestDevice::StaticClass(), GTransientPackage));
		Device->DeviceOwner = C;
		Device->bActive = 1;
		C->RVD = Device;
		Target = static_cast<ARemoteViewTestTarget*>(Place(ARemoteViewTestTarget::StaticClass(), FVector(40, 0, 0)));
		Target->CollisionRadius = 10.f;
		Target->CollisionHeight = 30.f;
		Target->OwnPrimitive = Cylinder;
		Target->ActorFlags3 |= AF3_CollideActors;
		for (BYTE& R : Target->ChannelResponse) R = 3;
		// Comes last, so the hash receives the target with its final size, primitive and collision
		// flags.
		Level->CollisionHash->AddActor(Target);
	}
	void TearDown() override
	{
		// The device was constructed directly and not placed in the level, so the fixture deletes
		// it itself, ahead of the room's own teardown.
		delete Device;
		LoginRoomTest::TearDown();
	}
	// Ticks of Step seconds with the use input held or not.
	void Run(INT Ticks, UBOOL bHeld, FLOAT Step = 0.25f)
	{
		// The input is set once and holds for the whole run, so a press and its release take two
		// calls.
		C->RVDUseInput = bHeld ? 1 : 0;
		for (INT i = 0; i < Ticks; ++i) Device->Tick(Step);
	}
	// A full turn is 65536 units, so a yaw of 32768 faces -X, with the target directly behind.
	void AimAway() { C->Rotation = FRotator(0, 32768, 0); }
	void AimAt() { C->Rotation = FRotator(0, 0, 0); }
	INT Count(const char* Call) const
	{
		INT N = 0;
		for (const std::string& S : Target->Calls) N += S == Call;
		return N;
	}

	AEPlayerController* C = nullptr;
	UERVD* Device = nullptr;
	ARemoteViewTestTarget* Target = nullptr;
};

TEST_F(RemoteViewDevice, ATargetLocksAfterOneAndAHalfSecondsOfAimAndOnlyOnce)
{
	Run(5, 0);
	EXPECT_EQ(Device->DeviceTarget, Target);
	EXPECT_EQ(C->RVDAimActor, Target);
	EXPECT_FALSE(Device->ScanFlags & RVDF_Locked) << "1.25 seconds is not enough";
	// The sixth tick brings the sum to 6 x 0.25 = 1.5 exactly; a quarter has no rounding error in
	// a float, so the lock comes on reaching the limit, not one tick past it.
	Run(1, 0);
	EXPECT_TRUE(Device->ScanFlags & RVDF_Locked);
	EXPECT_EQ(Target->Calls, (std::vector<std::string>{"action 1"}));
	EXPECT_EQ(Device->ScannedTargets.Num(), 1);
	// Away and back: the count starts over, but a scanned target is locked at once and never again announced.
	AimAway();
	Run(1, 0);
	EXPECT_EQ(Device->DeviceTarget, nullptr);
	AimAt();
	Run(8, 0);
	EXPECT_TRUE(Device->ScanFlags & RVDF_Locked);
	EXPECT_EQ(Count("action 1"), 1);
	EXPECT_EQ(Device->ScannedTargets.Num(), 1);
	// Eight ticks of 0.25 give 2 seconds. Time carried over from before the look away would make
	// it 3.5, and a count that stopped at the lock would stay below 2.
	EXPECT_FLOAT_EQ(Device->LockTime, 2.f);
}

TEST_F(RemoteViewDevice, ATargetWhoseCapsBecomeNothingIsDroppedAtOnce)
{
	Run(2, 0);
	ASSERT_EQ(Device->DeviceTarget, Target);
	// The aim stays on the target, so the changed caps alone must cause the drop on the next tick.
	Target->Caps = 0;
	Run(1, 0);
	EXPECT_EQ(Device->DeviceTarget, nullptr);
	// A destroyed target is forgotten, scanned or not.
	Target->Caps = RVDCAP_Lockable;
	// Seven ticks are 1.75 seconds, past the lock time, so the target enters the scanned list that
	// the next check needs filled.
	Run(7, 0);
	ASSERT_EQ(Device->ScannedTargets.Num(), 1);
	// Only the flag is raised. The object itself stays in memory, and ForgetDestroyed is called
	// without a tick, so the clearing is its work alone.
	Target->ActorFlags1 |= AF1_PendingDestroy;
	Device->ForgetDestroyed();
	EXPECT_EQ(Device->ScannedTargets.Num(), 0);
	EXPECT_EQ(Device->DeviceTarget, nullptr);
}

TEST_F(RemoteViewDevice, ReleasesOfTheUseInputAlternateBetweenTheActionAndTheLock)
{
	struct FCase
	{
		BYTE Caps;
		const char* Action;
	};
	for (const FCase& Case : {FCase{RVDCAP_Lockable | RVDCAP_ActionA, "action 2"}, FCase{RVDCAP_Lockable | RVDCAP_ActionB, "action 3"}})
	{
		// Both cases share one device and one target. Clearing the calls, the scanned list and the
		// current target makes the second case earn its lock anew and count only its own calls.
		Target->Calls.clear();
		Device->ScannedTargets.Empty();
		Device->DeviceTarget = nullptr;
		Target->Caps = Case.Caps;
		Run(6, 0);
		ASSERT_TRUE(Device->ScanFlags & RVDF_Locked);
		std::vector<BYTE> States;
		for (INT Press = 0; Press < 4; ++Press)
		{
			// One held tick and one released tick make a full press. The state is read after the
			// release because that is the moment the device acts.
			Run(1, 1);
			Run(1, 0);
			States.push_back(Device->DeviceState);
		}
		// With ActionA the states run 2, 1, 2, 1 and with ActionB 3, 1, 3, 1. The first and third
		// releases send the action and the others return to the lock, hence two actions from four
		// presses.
		EXPECT_EQ(States, (std::vector<BYTE>{BYTE(Case.Caps & RVDCAP_ActionA ? 2 : 3), 1, BYTE(Case.Caps & RVDCAP_ActionA ? 2 : 3), 1}))
			<< Case.Action;
		EXPECT_EQ(Count(Case.Action), 2) << Case.Action;
		EXPECT_EQ(Count("end"), 0) << "only a hold action is ended";
	}
}

TEST_F(RemoteViewDevice, TheHoldActionRunsTenSecondsAndAReleaseEndsIt)
{
	Target->Caps = RVDCAP_Lockable | RVDCAP_Hold;
	Target->ActorFlags2 |= 0x8000;
	Run(6, 0);
	// Drops the lock's own "action 1", so the comparison below sees just the hold and its end.
	Target->Calls.clear();
	// Four ticks of 0.25 must give a hold time of 1, so the tick that starts the hold already
	// counts.
	Run(4, 1);
	EXPECT_EQ(Device->DeviceState, RVDS_Hold);
	EXPECT_FLOAT_EQ(Device->HoldTime, 1.f);
	Run(1, 0);
	EXPECT_EQ(Target->Calls, (std::vector<std::string>{"hold", "end"})) << "the release ends the object's interaction";
	EXPECT_EQ(Device->DeviceState, RVDS_Locked);
	EXPECT_FLOAT_EQ(Device->HoldTime, 0.f);
	Target->Calls.clear();
	Run(39, 1);
	EXPECT_EQ(Count("action 4"), 0) << "9.75 seconds";
	// These ticks end at 10, 10.25 and 10.5 seconds, and each sends the action, while the hold
	// itself was begun once, on the first tick.
	Run(3, 1);
	EXPECT_EQ(Count("action 4"), 3) << "from ten seconds on, every tick";
	EXPECT_EQ(Count("hold"), 1);
}

TEST_F(RemoteViewDevice, TheWatchedVolumeIsReportedOnTheFirstEntryOnly)
{
	ARemoteViewTestInfo* Watcher = static_cast<ARemoteViewTestInfo*>(UObject::ConstructObject(ARemoteViewTestInfo::StaticClass(), GTransientPackage));
	// The watcher is constructed, not placed, so its level has to be set by hand.
	Watcher->Level = Level;
	AActor* Plain = Level->Actors(0);
	// The first slot of the actor list belongs to the level info, so the watcher takes it to
	// receive the reports. The actor it displaces is appended to keep it in the list.
	Level->Actors(0) = Watcher;
	Level->Actors.AddItem(Plain);
	struct FCase
	{
		const char* What;
		BYTE Flags;
		INT Sent;
		UBOOL bInside;
	};
	// An ignored volume is neither reported nor counted as entered; one reported earlier is still
	// entered, but silently.
	for (const FCase& Case : {FCase{"a new volume", 0, 1, 1}, FCase{"an ignored volume", RVDWATCH_Ignored, 0, 0},
			 FCase{"a volume reported before", RVDWATCH_Reported, 0, 1}})
	{
		ARemoteViewTestWatch* W = static_cast<ARemoteViewTestWatch*>(Place(ARemoteViewTestWatch::StaticClass(), FVector(0, 0, 0)));
		W->Flags = Case.Flags;
		Device->WatchVolume = W;
		Watcher->Sent = 0;
		Run(6, 0);
		EXPECT_EQ(Watcher->Sent, Case.Sent) << Case.What;
		EXPECT_EQ((Device->VolumeFlags & RVDF_InWatch) != 0, Case.bInside != 0) << Case.What;
		// Out and in again: the report stays the first entry's.
		Device->AimMode = 1;
		// The aim mode alone takes the device out of the volume for this tick; nothing in the room
		// moves.
		Run(1, 0);
		EXPECT_FALSE(Device->VolumeFlags & RVDF_InWatch) << Case.What;
		Device->AimMode = 0;
		Run(1, 0);
		EXPECT_EQ(Watcher->Sent, Case.Sent) << Case.What;
	}
}

TEST_F(RemoteViewDevice, RidingAHoldingBaseTheDeviceKeepsItsWholeState)
{
	// Three ticks are 0.75 seconds, half the lock time: there is a target and a running count but
	// no lock yet, so a change to any of them would show.
	Run(3, 0);
	const FLOAT Lock = Device->LockTime;
	C->Base = Target;
	C->ActorFlags1 |= 0x8000000;
	AimAway();
	// Looking away for 2.5 seconds with the use input held would normally drop the target and
	// register the press, so this run gives the device every reason to change.
	Run(10, 1);
	EXPECT_EQ(Device->DeviceTarget, Target);
	EXPECT_FLOAT_EQ(Device->LockTime, Lock);
	EXPECT_FALSE(Device->ScanFlags & RVDF_Locked);
	EXPECT_FALSE(Device->InputFlags & RVDF_UseHeld);
	EXPECT_TRUE(Target->Calls.empty());
	// Off the base it goes on from where it was.
	C->Base = nullptr;
	AimAt();
	// 0.75 seconds kept plus 0.75 here make the 1.5 for the lock. Had the count been lost, three
	// ticks would not be enough.
	Run(3, 0);
	EXPECT_TRUE(Device->ScanFlags & RVDF_Locked);
}

TEST_F(RemoteViewDevice, TheControllerTicksTheDeviceOnlyWhileItIsActive)
{
	Device->bActive = 0;
	// Goes through the controller's tick, not the device's as the other tests do, since the check
	// of bActive is what is tested.
	C->Tick(0.5f, 0);
	EXPECT_EQ(Device->DeviceTarget, nullptr);
	Device->bActive = 1;
	C->Tick(0.5f, 0);
	EXPECT_EQ(Device->DeviceTarget, Target);
}
