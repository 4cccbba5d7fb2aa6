// The crane desk and its control stick: the set-up of the rail, trolley, claw
// and cable; a player's axes and claw buttons moving them within their limits,
// with their sound events; the automatic drive to a target, axis by axis; the
// stick and button leaning with the input; and the desk's end.
#include "GameplayTestSupport.h"

#include "core/Object/NativeMembers.h"
#include "core/Object/ScriptMembers.h"
#include "core/Object/UnPropertyKinds.h"
#include "engine/Level/Pawn.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Session/UnEngine.h"
#include "gameplay/Interactions/EInteractObject.h"
#include "gameplay/Objects/CraneController.h"
#include "gameplay/Objects/CraneControllerStick.h"

#include <string>
#include <vector>

using gameplaytest::GameplayRoomTest;

// A player whose script declares the inputs the desk reads.
class ACraneTestPlayer : public APlayerController
{
	DECLARE_CLASS(ACraneTestPlayer, APlayerController, 0, GameplayTest)
	void StaticConstructor()
	{
		// The names are the ones the desk looks the inputs up by. The axes are floats and the
		// buttons whole bytes, the same kind that the test of the game's own player asks for with
		// UByteProperty.
		const FNativeMember Members[] = {
			{TEXT("aBaseY"), CPP_PROPERTY_OFFSET(aBaseY), NMK_Float},
			{TEXT("aStrafe"), CPP_PROPERTY_OFFSET(aStrafe), NMK_Float},
			{TEXT("bRaiseClaw"), CPP_PROPERTY_OFFSET(bRaiseClaw), NMK_Byte},
			{TEXT("bLowerClaw"), CPP_PROPERTY_OFFSET(bLowerClaw), NMK_Byte},
			{TEXT("AltRaiseClaw"), CPP_PROPERTY_OFFSET(AltRaiseClaw), NMK_Byte},
			{TEXT("AltLowerClaw"), CPP_PROPERTY_OFFSET(AltLowerClaw), NMK_Byte},
			{TEXT("bLeaveInteraction"), CPP_PROPERTY_OFFSET(bLeaveInteraction), NMK_Byte},
		};
		appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	}
	FLOAT aBaseY = 0.f;
	FLOAT aStrafe = 0.f;
	BYTE bRaiseClaw = 0;
	BYTE bLowerClaw = 0;
	BYTE AltRaiseClaw = 0;
	BYTE AltLowerClaw = 0;
	BYTE bLeaveInteraction = 0;
	// Events sent to the player are swallowed, so the inputs change only when a test sets them.
	void DeliverEvent(FName, void*) override {}
};
IMPLEMENT_CLASS(ACraneTestPlayer)

// A desk that records its three sound events as "PlayRail:1".
class ACraneTestDesk : public AECraneController
{
	DECLARE_CLASS(ACraneTestDesk, AECraneController, 0, GameplayTest)
	std::vector<std::string> Events;
	void DeliverEvent(FName Event, void* Parms) override
	{
		// The name test, a match at position 0, comes before the cast because just the Play events
		// are read as a block that starts with a UBOOL. Other events are dropped.
		if (Parms && coretest::Narrow(*Event).rfind("Play", 0) == 0) Events.push_back(coretest::Narrow(*Event) + ":" + std::to_string(*static_cast<UBOOL*>(Parms)));
	}
};
IMPLEMENT_CLASS(ACraneTestDesk)

// An interaction that records the uses it is asked to end.
class ACraneTestUse : public AEInteractObject
{
	DECLARE_CLASS(ACraneTestUse, AEInteractObject, 0, GameplayTest)
	std::vector<AController*> Stopped;
	// Recording replaces the real ending of a use, so whatever else changes on the desk or the
	// player in these tests is the desk's own doing.
	void StopInteract(AController* User) override { Stopped.push_back(User); }
};
IMPLEMENT_CLASS(ACraneTestUse)

namespace
{
	// Gives the three events in the order the desk sends them, rail, trolley, claw. The lists are
	// compared whole, so a change of order fails as much as a wrong value.
	std::vector<std::string> Moved(UBOOL Rail, UBOOL LilRail, UBOOL Claw)
	{
		return {"PlayRail:" + std::to_string(Rail), "PlayLilRail:" + std::to_string(LilRail), "PlayClaw:" + std::to_string(Claw)};
	}
}

class CraneTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		Desk = static_cast<ACraneTestDesk*>(Place(ACraneTestDesk::StaticClass(), FVector(0, 0, 0)));
		Rail = Part(FVector(0, 0, 500));
		LilRail = Part(FVector(0, 0, 500));
		// The claw hangs 200 below the trolley, which is where the tests' relative Z of -200 comes
		// from.
		Claw = Part(FVector(0, 0, 300));
		Desk->Rail = Rail;
		Desk->LilRail = LilRail;
		Desk->Claw = Claw;
		// RailRange is a radius around the rail's starting place, while LilRailRange bounds the
		// trolley on both sides, here from Y -100 to 100.
		Desk->RailRange = 200.f;
		Desk->LilRailRange = 100.f;
		// ClawTop and ClawBottom are depths below the trolley, counted as positive. The claw's
		// relative Z therefore runs from -50 down to -400.
		Desk->ClawTop = 50.f;
		Desk->ClawBottom = 400.f;
		Desk->RailSpeed = 100.f;
		Desk->LilRailSpeed = 80.f;
		Desk->ClawSpeed = 60.f;
		Desk->CableMesh = static_cast<UStaticMesh*>(UObject::ConstructObject(UStaticMesh::StaticClass(), GTransientPackage));
		User = static_cast<ACraneTestPlayer*>(Place(ACraneTestPlayer::StaticClass(), FVector(0, 0, 0)));
	}
	AEGameplayObject* Part(const FVector& At) { return static_cast<AEGameplayObject*>(Place(AEGameplayObject::StaticClass(), At)); }
	// The desk begun as a map starts it, then worked by the test player.
	void Begin(UBOOL bInUse = 1)
	{
		Desk->PostBeginPlay();
		// Events sent while the desk sets itself up are dropped, so a test sees those of its own
		// ticks alone.
		Desk->Events.clear();
		Desk->User = User;
		Desk->InUse = bInUse;
	}

	ACraneTestDesk* Desk = nullptr;
	AEGameplayObject* Rail = nullptr;
	AEGameplayObject* LilRail = nullptr;
	AEGameplayObject* Claw = nullptr;
	ACraneTestPlayer* User = nullptr;
};

TEST_F(CraneTest, BeginPlayHangsTheTrolleyClawAndCableOnTheirTracks)
{
	// 480 is 20 below the trolley at 500, higher than the top limit of 50, so the set-up has to
	// bring the claw down to a relative Z of -50. The place must be set before PostBeginPlay,
	// which reads it.
	Claw->Location = FVector(0, 0, 480);
	AActor* Hook = Place(AActor::StaticClass(), FVector(0, 0, 0));
	Desk->ClawAttachment = Hook;
	Desk->PostBeginPlay();

	EXPECT_EQ(Desk->RailCentre, Rail->Location);
	EXPECT_EQ(LilRail->Base, Rail);
	EXPECT_EQ(LilRail->RelativeLocation, FVector(0, 0, 0));
	EXPECT_EQ(Claw->Base, LilRail);
	EXPECT_FLOAT_EQ(Claw->RelativeLocation.Z, -50.f) << "a claw above the top is brought down to it";
	EXPECT_EQ(Hook->Base, Claw);
	EXPECT_EQ(Hook->RelativeLocation, FVector(30, 0, -128));

	ASSERT_NE(Desk->Cable, nullptr) << "a desk without a cable spawns one";
	EXPECT_EQ(Desk->Cable->Base, LilRail);
	EXPECT_EQ(Desk->Cable->Owner, LilRail);
	EXPECT_EQ(Desk->Cable->StaticMesh, Desk->CableMesh);
	EXPECT_FALSE(Desk->Cable->IsDestructible());
	// The cable's Z scale is the claw's relative Z plus 40, here -50 + 40 = -10. The later tests
	// check the same sum.
	EXPECT_EQ(Desk->Cable->DrawScale3D, FVector(1, 1, -10)) << "the cable follows the claw's depth";

	AEGameplayObject* First = Desk->Cable;
	Desk->PostBeginPlay();
	EXPECT_EQ(Desk->Cable, First) << "a desk with its cable keeps it";
}

TEST_F(CraneTest, AWorkedDeskMovesEachPartWithinItsLimits)
{
	struct FCase
	{
		const char* What;
		// A step is axis times speed times seconds: 1 x 100 x 0.5 moves the rail by 50. At 2.5
		// seconds the step would be 250, beyond the range of 200, so it is refused whole rather
		// than shortened, and the rail's event says 0.
		FLOAT RailAxis, TrolleyAxis;
		// Raise and Lower are held buttons that move the claw by speed and time. With the flag
		// set, the alternates are used instead as plain distances: 7 up and 3 down take -200 to
		// -196, whatever the frame time and although Raise is held.
		BYTE Raise, Lower, AltRaise, AltLower;
		DWORD InputFlags;
		FLOAT DeltaSeconds;
		FVector RailAt;       // where the rail ends
		// The trolley moves against the sign of its axis: 0.5 x 80 x 1 gives -40. Unlike the rail
		// it is clamped, so -1 for 5 seconds would mean 400 and ends at 100, and still counts as
		// moved.
		FLOAT TrolleyY;       // the trolley's relative Y at the end
		// Half a second of raising is 60 x 0.5 = 30, from -200 to -170. Ten seconds would be 600
		// and stop at -50 or -400.
		FLOAT ClawZ;          // the claw's relative Z at the end
		std::vector<std::string> Events;
	};
	// The rail starts at its centre, the trolley at Y 0 and the claw at Z −200.
	const FCase Cases[] = {
		{"nothing held", 0.f, 0.f, 0, 0, 0, 0, 0, 0.5f, FVector(0, 0, 500), 0.f, -200.f, Moved(0, 0, 0)},
		{"the rail forward", 1.f, 0.f, 0, 0, 0, 0, 0, 0.5f, FVector(50, 0, 500), 0.f, -200.f, Moved(1, 0, 0)},
		{"the rail back", -0.5f, 0.f, 0, 0, 0, 0, 0, 1.f, FVector(-50, 0, 500), 0.f, -200.f, Moved(1, 0, 0)},
		{"a rail step out of its circle is not taken", 1.f, 0.f, 0, 0, 0, 0, 0, 2.5f, FVector(0, 0, 500), 0.f, -200.f, Moved(0, 0, 0)},
		{"the trolley left", 0.f, 0.5f, 0, 0, 0, 0, 0, 1.f, FVector(0, 0, 500), -40.f, -200.f, Moved(0, 1, 0)},
		{"the trolley stops at its end", 0.f, -1.f, 0, 0, 0, 0, 0, 5.f, FVector(0, 0, 500), 100.f, -200.f, Moved(0, 1, 0)},
		{"the claw raised", 0.f, 0.f, 1, 0, 0, 0, 0, 0.5f, FVector(0, 0, 500), 0.f, -170.f, Moved(0, 0, 1)},
		{"the claw lowered to the bottom", 0.f, 0.f, 0, 1, 0, 0, 0, 10.f, FVector(0, 0, 500), 0.f, -400.f, Moved(0, 0, 1)},
		{"the claw raised to the top", 0.f, 0.f, 1, 0, 0, 0, 0, 10.f, FVector(0, 0, 500), 0.f, -50.f, Moved(0, 0, 1)},
		{"both claw buttons hold it but it still plays", 0.f, 0.f, 1, 1, 0, 0, 0, 0.5f, FVector(0, 0, 500), 0.f, -200.f, Moved(0, 0, 1)},
		{"the alternate inputs are ignored without the flag", 0.f, 0.f, 0, 0, 7, 0, 0, 0.5f, FVector(0, 0, 500), 0.f, -200.f, Moved(0, 0, 0)},
		{"the alternate inputs are distances", 0.f, 0.f, 1, 0, 7, 3, CRANEIF_AlternateClaw, 0.5f, FVector(0, 0, 500), 0.f, -196.f, Moved(0, 0, 1)},
	};
	Claw->Location = FVector(0, 0, 300);
	Begin();
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		// Every part goes back to its start for each case, because the desk and the crane are
		// shared and one case's movement would otherwise shift the next one's result.
		Rail->SetLocation(Desk->RailCentre);
		AECraneController::PlaceOnTrack(LilRail, 0.f, -100.f, 100.f);
		Claw->SetRelativeLocation(FVector(0, 0, -200));
		// -160 matches the claw just set to -200. The check below covers cases where the claw
		// stays still too, and those must not find the length left by the case before.
		Desk->Cable->SetDrawScale3D(FVector(1, 1, -160));
		Desk->Events.clear();
		Desk->InputFlags = C.InputFlags;
		User->aBaseY = C.RailAxis;
		User->aStrafe = C.TrolleyAxis;
		User->bRaiseClaw = C.Raise;
		User->bLowerClaw = C.Lower;
		User->AltRaiseClaw = C.AltRaise;
		User->AltLowerClaw = C.AltLower;
		ASSERT_TRUE(Desk->Tick(C.DeltaSeconds, 0));
		EXPECT_NEAR((Rail->Location - C.RailAt).Size(), 0.f, 1e-3f);
		EXPECT_FLOAT_EQ(LilRail->RelativeLocation.Y, C.TrolleyY);
		EXPECT_FLOAT_EQ(Claw->RelativeLocation.Z, C.ClawZ);
		EXPECT_FLOAT_EQ(Desk->Cable->DrawScale3D.Z, C.ClawZ + 40.f);
		EXPECT_EQ(Desk->Events, C.Events);
	}

	// Whatever the trolley's place was, a move puts it back on its track.
	User->aBaseY = 0.f;
	User->aStrafe = 0.25f;
	// The last case left the alternate claw flag set, so the alternate distances have to be zeroed
	// along with the button to keep the claw still.
	User->bRaiseClaw = User->AltRaiseClaw = User->AltLowerClaw = 0;
	LilRail->SetRelativeLocation(FVector(5, 30, 7));
	LilRail->SetRelativeRotation(FRotator(100, 200, 300));
	Desk->Tick(1.f, 0);
	// The axis of 0.25 for one second is 20 against its sign, so Y goes from 30 to 10. The stray
	// X, Z and rotation are dropped by the same move.
	EXPECT_EQ(LilRail->RelativeLocation, FVector(0, 10, 0));
	EXPECT_EQ(LilRail->RelativeRotation, FRotator(0, 0, 0));
}

TEST_F(CraneTest, AnIdleDeskDoesNothing)
{
	Begin(0);
	User->aBaseY = 1.f;
	User->bLowerClaw = 1;
	const FVector RailAt = Rail->Location;
	// The held inputs would move the rail by 50 and the claw by 30 if the desk were in use. Tick
	// still returns true when it does nothing.
	EXPECT_TRUE(Desk->Tick(0.5f, 0));
	EXPECT_EQ(Rail->Location, RailAt);
	EXPECT_TRUE(Desk->Events.empty());
}

TEST_F(CraneTest, TheAutomaticModeDrivesRailThenTrolleyThenClawWithoutOvershooting)
{
	Begin();
	ACraneTestUse* Use = static_cast<ACraneTestUse*>(Place(ACraneTestUse::StaticClass(), FVector(0, 0, 0)));
	Desk->InteractionZone = Use;
	Desk->CraneTarget = Place(AActor::StaticClass(), FVector(120, -30, 0));
	Desk->CraneFlags = CRANEF_Automatic;

	// The rail covers 100 a second: 50, then 50, then the 20 that remain exactly.
	Desk->Tick(0.5f, 0);
	EXPECT_EQ(Use->Stopped, (std::vector<AController*>{User})) << "the use in progress ends";
	EXPECT_EQ(Desk->InteractionZone, nullptr) << "the desk is nobody's any more";
	EXPECT_TRUE(Use->IsPendingDelete());
	EXPECT_FLOAT_EQ(Rail->Location.X, 50.f);
	// While the rail is on its way the tick ends with its event, and the trolley and claw send
	// none, not even a 0. Each later axis adds its own event once those before it have arrived.
	EXPECT_EQ(Desk->Events, (std::vector<std::string>{"PlayRail:1"}));
	Desk->Tick(0.5f, 0);
	Desk->Tick(0.5f, 0);
	EXPECT_FLOAT_EQ(Rail->Location.X, 120.f) << "a remaining distance smaller than the step is covered exactly";

	// Then the trolley, 80 a second toward −30.
	Desk->Events.clear();
	Desk->Tick(0.25f, 0);
	// A quarter second at 80 is 20, from 0 to -20. The next tick has 10 left, less than its step,
	// and lands on -30 exactly.
	EXPECT_FLOAT_EQ(LilRail->Location.Y, -20.f);
	EXPECT_EQ(Desk->Events, (std::vector<std::string>{"PlayRail:0", "PlayLilRail:1"}));
	Desk->Tick(0.25f, 0);
	EXPECT_FLOAT_EQ(LilRail->Location.Y, -30.f);

	// Then the claw comes down, 60 a second, until the target is within 125 below it.
	const FLOAT ClawStart = Claw->Location.Z;
	Desk->Events.clear();
	Desk->Tick(1.f, 0);
	EXPECT_FLOAT_EQ(Claw->Location.Z, ClawStart - 60.f);
	EXPECT_EQ(Desk->Events, (std::vector<std::string>{"PlayRail:0", "PlayLilRail:0", "PlayClaw:1"}));
	// The claw has gone from 300 to 240, which is -260 from the trolley, so the cable's scale is
	// -220.
	EXPECT_FLOAT_EQ(Desk->Cable->DrawScale3D.Z, Claw->Location.Z - LilRail->Location.Z + 40.f);
	// Twenty more ticks allow for 1200 of travel, far more than the claw has, so it must come to
	// rest by itself. The target at Z 0 is within 125 once the claw is at Z 125 or lower, and its
	// own bottom limit lies at Z 100.
	for (INT i = 0; i < 20; ++i) Desk->Tick(1.f, 0);
	EXPECT_GE(Claw->WorldToLocal(Desk->CraneTarget->Location).Z, -125.f);
	Desk->Events.clear();
	const FVector Rest = Claw->Location;
	Desk->Tick(1.f, 0);
	EXPECT_EQ(Claw->Location, Rest);
	// At rest all three axes count as arrived, so the tick runs through to the claw and each event
	// says 0.
	EXPECT_EQ(Desk->Events, (std::vector<std::string>{"PlayRail:0", "PlayLilRail:0", "PlayClaw:0"}));
}

TEST_F(CraneTest, TheAutomaticModeTakesARailWithinAHundredthAsArrived)
{
	// Float error must not keep the crane edging toward an exact zero for ever.
	Begin();
	// 0.005 is inside the hundredth that counts as arrived, so the rail stays at exactly 0 and the
	// trolley starts in the same tick. Its target of 40 gives it something to move toward.
	Desk->CraneTarget = Place(AActor::StaticClass(), FVector(0.005f, 40, 0));
	Desk->CraneFlags = CRANEF_Automatic;
	Desk->Tick(0.1f, 0);
	EXPECT_EQ(Rail->Location.X, 0.f);
	EXPECT_EQ(Desk->Events, (std::vector<std::string>{"PlayRail:0", "PlayLilRail:1"}));
}

TEST_F(CraneTest, TheLeaveButtonEndsTheUseOnce)
{
	Begin();
	ACraneTestUse* Use = static_cast<ACraneTestUse*>(Place(ACraneTestUse::StaticClass(), FVector(0, 0, 0)));
	User->bLeaveInteraction = 1;
	Desk->Tick(0.1f, 0);
	EXPECT_EQ(User->bLeaveInteraction, 1) << "without an interaction the button is left for someone else";
	Desk->InteractionZone = Use;
	Desk->Tick(0.1f, 0);
	// The first of these two ticks clears the button, so the second finds it released and the use
	// is ended once.
	Desk->Tick(0.1f, 0);
	EXPECT_EQ(User->bLeaveInteraction, 0);
	EXPECT_EQ(Use->Stopped, (std::vector<AController*>{User}));
}

TEST_F(CraneTest, TheGamesPlayerHoldsTheClawInputsTheDeskReads)
{
	AController* Player = Cast<AController>(Place(gametest::ScriptClass(TEXT("GHPlayerController")), FVector(0, 0, 0)));
	ASSERT_NE(Player, nullptr);
	// Each row pairs a member's name with the FCraneInputs field it must arrive in. The four claw
	// values all differ, so two claw inputs read into each other's fields would fail, and 30 and
	// 40 show that the alternates arrive as amounts.
	const struct { const TCHAR* Name; BYTE Value; BYTE FCraneInputs::*Read; } Inputs[] = {
		{TEXT("bRaiseClaw"), 1, &FCraneInputs::Raise},
		{TEXT("bLowerClaw"), 2, &FCraneInputs::Lower},
		{TEXT("AltRaiseClaw"), 30, &FCraneInputs::AltRaise},
		{TEXT("AltLowerClaw"), 40, &FCraneInputs::AltLower},
		{TEXT("bLeaveInteraction"), 1, &FCraneInputs::Leave},
	};
	for (const auto& I : Inputs)
	{
		// The slot is looked up by name and by kind, so a member of that name declared as
		// something other than a byte would not do.
		BYTE* Slot = appScriptMemberSlot<BYTE>(Player, I.Name, UByteProperty::StaticClass());
		ASSERT_NE(Slot, nullptr) << coretest::Narrow(I.Name);
		*Slot = I.Value;
	}
	const FCraneInputs In = AECraneController::ReadInputs(Player);
	for (const auto& I : Inputs) EXPECT_EQ(In.*I.Read, I.Value) << coretest::Narrow(I.Name);
	AECraneController::ClearLeave(Player);
	EXPECT_EQ(AECraneController::ReadInputs(Player).Leave, 0);
}

TEST_F(CraneTest, DestroyingTheDeskTakesTheCraneWithItButNotTheCable)
{
	Begin();
	// The cable belongs to the trolley as its owner and base, yet it is not marked for deletion
	// when the desk takes the trolley away.
	AEGameplayObject* Cable = Desk->Cable;
	Desk->OnDestroyActor();
	for (AEGameplayObject* Gone : {Rail, LilRail, Claw}) EXPECT_TRUE(Gone->IsPendingDelete());
	EXPECT_FALSE(Cable->IsPendingDelete());
}

class CraneStickTest : public CraneTest
{
protected:
	void SetUp() override
	{
		CraneTest::SetUp();
		Stick = static_cast<AECraneControllerStick*>(Place(AECraneControllerStick::StaticClass(), FVector(10, 20, 30)));
		for (FDevicePart* Desc : {&Stick->StickPartDesc, &Stick->ButtonPartDesc})
			Desc->Mesh = static_cast<UStaticMesh*>(UObject::ConstructObject(UStaticMesh::StaticClass(), GTransientPackage));
		// The offsets are not zero, so that a part built without them would be noticed. The
		// button's yaw of 100 also has to survive the pitch changes made when it leans.
		Stick->StickPartDesc.RelativeLocation = FVector(1, 2, 3);
		Stick->ButtonPartDesc.RelativeRotation = FRotator(0, 100, 0);
	}
	AECraneControllerStick* Stick = nullptr;
};

TEST_F(CraneStickTest, StepDeflectionLeansTowardTheInputAndComesBackToRest)
{
	struct FCase
	{
		const char* What;
		// The lean changes by 4000 units a second and stays within 5000 either way: a quarter
		// second gives 1000, and 4990 held for a tenth stops at 5000. Without input it returns at
		// the same rate and stops at 0, so 300 does not become -100.
		INT Angle;
		// The input has to be beyond 0.2 in either direction. At exactly 0.2 the stick counts as
		// let go, and 600 falls by 400 to 200.
		FLOAT Input, DeltaSeconds;
		// The step is cut to a whole number: 4000 x 0.00099 = 3.96 gives 3. For the year-long
		// frame it would be about 1.28e11, too large for an INT, so it has to be limited before it
		// is converted.
		INT Expected;
	};
	const FCase Cases[] = {
		{"pushed forward", 0, 1.f, 0.25f, 1000},
		{"pulled back", 0, -1.f, 0.25f, -1000},
		{"exactly 0.2 is no input", 600, 0.2f, 0.1f, 200},
		{"exactly -0.2 is no input", -600, -0.2f, 0.1f, -200},
		{"let go, back toward rest without passing it", 300, 0.f, 0.1f, 0},
		{"let go from below", -300, 0.f, 0.1f, 0},
		{"held at the end stays there", 4990, 1.f, 0.1f, 5000},
		{"held at the other end", -4990, -1.f, 0.1f, -5000},
		{"the step is made whole toward zero", 0, 1.f, 0.00099f, 3},
		{"a frame of a year does not overflow", 0, 1.f, 3.2e7f, 5000},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		EXPECT_EQ(AECraneControllerStick::StepDeflection(C.Angle, C.Input, C.DeltaSeconds), C.Expected);
	}
}

TEST_F(CraneStickTest, AttachBuildsThePartsForItsUserAndTheyLeanWithTheInput)
{
	// The parts take this bit from the stick and the one set below from the user, so both are set
	// before Attach reads them.
	Stick->ActorFlags3 |= 0x1;
	User->ActorFlags1 |= 0x20000;
	Stick->Attach(Desk, User);
	EXPECT_EQ(Stick->StickUser, User);
	ASSERT_NE(Stick->StickPart, nullptr);
	ASSERT_NE(Stick->ButtonPart, nullptr);
	for (AEGameplayObject* P : {Stick->StickPart, Stick->ButtonPart})
	{
		EXPECT_EQ(P->Base, Stick);
		EXPECT_EQ(P->Owner, Stick);
		EXPECT_EQ(P->ActorFlags3 & 0x1, 0x1u) << "a part of the device";
		EXPECT_EQ(P->ActorFlags1 & 0x20000, 0x20000u) << "shown to its user";
		EXPECT_FALSE(P->HasFlag3(AF3_CollideActors));
	}
	EXPECT_EQ(Stick->StickPart->StaticMesh, Stick->StickPartDesc.Mesh);
	EXPECT_EQ(Stick->StickPart->RelativeLocation, FVector(1, 2, 3));
	EXPECT_EQ(Stick->ButtonPart->RelativeRotation, FRotator(0, 100, 0));

	// A second use reuses the parts, for a user who is not shown them.
	AEGameplayObject* First = Stick->StickPart;
	User->ActorFlags1 &= ~0x20000u;
	Stick->Attach(Desk, User);
	EXPECT_EQ(Stick->StickPart, First);
	// The user's bit is copied on each Attach in both directions: a reused part loses it when the
	// new user does not have it.
	EXPECT_EQ(Stick->StickPart->ActorFlags1 & 0x20000, 0u);

	// The desk leans the stick with the axes and the button with the claw buttons.
	Desk->Stick = Stick;
	Begin();
	User->aBaseY = 1.f;
	User->aStrafe = 1.f;
	User->bRaiseClaw = 1;
	Desk->Tick(0.25f, 0);
	// Forward tilts the pitch by +1000, while strafe turns the yaw by -1000, against its sign.
	// Both are a quarter second at 4000 a second.
	EXPECT_EQ(Stick->StickPart->RelativeRotation, FRotator(1000, -1000, 0));
	// The button leans at 2500 a second, so a quarter second gives 625, and its own yaw of 100 is
	// kept.
	EXPECT_EQ(Stick->ButtonPart->RelativeRotation, FRotator(625, 100, 0));
	User->bLowerClaw = 1;
	Desk->Tick(0.1f, 0);
	EXPECT_EQ(Stick->ButtonPart->RelativeRotation.Pitch, 375) << "both buttons held let the button come back";
	User->bRaiseClaw = 0;
	Desk->Tick(1.f, 0);
	// One second of lowering takes 2500 off the 375 left over, which gives -2125.
	EXPECT_EQ(Stick->ButtonPart->RelativeRotation.Pitch, -2125);
}

TEST_F(CraneStickTest, OnlyASplitScreenGameMovesTheStick)
{
	struct FCase
	{
		const char* What;
		UBOOL bCoop, bNetworked, bMoved;
	};
	const FCase Cases[] = {
		{"a single-player game", 0, 0, 0},
		{"a split-screen game", 1, 0, 1},
		{"a networked co-operative game", 1, 1, 0},
	};
	ListenIn();
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		GTheEngine->CoopSession = C.bCoop;
		GTheEngine->NetworkSession = C.bNetworked;
		// The sevens show whether the call wrote to its arguments: in the two games that do not
		// move the stick they must come back unchanged.
		FVector L(7, 7, 7);
		FRotator R(7, 7, 7);
		Stick->GetCoopViewPlacement(L, R);
		EXPECT_EQ(L, C.bMoved ? FVector(900, -102, 50) : FVector(7, 7, 7));
		EXPECT_EQ(R, C.bMoved ? FRotator(-5000, 30500, 0) : FRotator(7, 7, 7));
	}
	// The engine object is global, so the session values are put back to 0 to keep later tests
	// from running as a co-operative game.
	GTheEngine->CoopSession = GTheEngine->NetworkSession = 0;
}
