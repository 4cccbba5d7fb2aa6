// The vision goggles: modes added and removed, the toggle and the cycling
// between modes with the events each mode hears and the zones kept awake, and
// the goggles riding on their player's pawn.
#include "GameplayTestSupport.h"

#include "core/Object/NativeRegistry.h"
#include "core/Object/NativeTables.h"
#include "engine/Level/ActiveZones.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EPlayerController.h"
#include "gameplay/Inventory/EGoggle.h"

#include <string>
#include <vector>

using gameplaytest::GameplayRoomTest;

namespace
{
	// What every vision mode heard, in order, as "<mode>:<event>".
	std::vector<std::string> GVisionEvents;
}

// Records events instead of acting on them. The modes write to one shared list, so the order
// between two modes can be checked as well as what each one heard.
class AGoggleTestVision : public AActor
{
	DECLARE_CLASS(AGoggleTestVision, AActor, 0, GameplayTest)
	char Mark = '?';
	void DeliverEvent(FName Event, void* Parms) override
	{
		std::string E = std::string(1, Mark) + ":" + coretest::Narrow(*Event);
		// HudView's parameter is read as a UBOOL and becomes part of the entry, so mode A told to
		// hide its view is logged as "A:HudView(0)".
		if (Event == FName(TEXT("HudView")) && Parms) E += *static_cast<UBOOL*>(Parms) ? "(1)" : "(0)";
		GVisionEvents.push_back(E);
	}
};
IMPLEMENT_CLASS(AGoggleTestVision)

class GoggleTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		// The forced zones are global and outlive a test, so they are cleared here and again in
		// TearDown.
		appResetForcedActiveZones();
		GVisionEvents.clear();
		Goggle = static_cast<AEGoggle*>(Place(AEGoggle::StaticClass(), FVector(0, 0, 0)));
		Goggle->PostBeginPlay();
		for (INT i = 0; i < 3; ++i)
		{
			Zones[i] = Place(AActor::StaticClass(), FVector(0, 0, 0));
			// The modes get zones 3, 4 and 5, one each, so that AwakeZones can tell from a zone
			// number which mode keeps it awake.
			Zones[i]->Region.ZoneNumber = static_cast<BYTE>(3 + i);
			Modes[i] = static_cast<AGoggleTestVision*>(Place(AGoggleTestVision::StaticClass(), FVector(0, 0, 0)));
			Modes[i]->Mark = static_cast<char>('A' + i);
			Modes[i]->Region.Zone = Zones[i];
		}
	}
	void TearDown() override
	{
		appResetForcedActiveZones();
		GameplayRoomTest::TearDown();
	}
	// Adds the modes in order, so on an empty list the index in Visions matches the letter: 0 is
	// A, 1 is B, 2 is C.
	void Add(INT Count)
	{
		for (INT i = 0; i < Count; ++i) Goggle->AddVision(Modes[i]);
	}
	// Which of the three modes' zones are kept awake, as "A", "B", "C".
	static std::string AwakeZones()
	{
		std::string S;
		for (INT i = 0; i < 3; ++i)
			if (GForcedActiveZones.Contains(3 + i)) S += static_cast<char>('A' + i);
		return S;
	}
	AEGoggle* Goggle = nullptr;
	AActor* Zones[3] = {};
	AGoggleTestVision* Modes[3] = {};
};

TEST_F(GoggleTest, TheToggleTurnsTheLastModeOnAndOffAndKeepsItsZoneAwake)
{
	EXPECT_EQ(Goggle->GoggleState, 5);
	EXPECT_EQ(Goggle->CurrentVision, -1);
	Goggle->SwitchVision(GOGGLE_Toggle);
	EXPECT_FALSE(Goggle->IsVisionOn()) << "no mode, nothing to turn on";
	EXPECT_FALSE(Goggle->HasVisions());

	Add(2);
	EXPECT_TRUE(Goggle->HasVisions());
	EXPECT_EQ(Goggle->LastVision, 1) << "the mode added last is the next toggle's";
	Goggle->SwitchVision(GOGGLE_Toggle);
	EXPECT_EQ(Goggle->CurrentVision, 1);
	EXPECT_EQ(AwakeZones(), "B");
	Goggle->SwitchVision(GOGGLE_Toggle);
	EXPECT_FALSE(Goggle->IsVisionOn());
	EXPECT_EQ(AwakeZones(), "");
	Goggle->SwitchVision(GOGGLE_Toggle);
	EXPECT_EQ(Goggle->CurrentVision, 1) << "the toggle comes back to the mode last used";
	// Three toggles give begin, end, begin, all for B; A was added too but is never turned on and
	// hears nothing.
	EXPECT_EQ(GVisionEvents, (std::vector<std::string>{"B:BeginEvent", "B:EndEvent", "B:BeginEvent"}));
	Goggle->SwitchVision(7);
	EXPECT_EQ(Goggle->CurrentVision, 1) << "an unknown command does nothing";
}

TEST_F(GoggleTest, NextAndPreviousCycleOnlyWhileAModeIsOnAndThereAreTwo)
{
	struct FCase
	{
		const char* What;
		INT Modes;
		INT On; // -1: none
		BYTE Command;
		INT Current;
		const char* Events;
	};
	// The index wraps at both ends: with three modes, next from 2 gives 0 and previous from 0
	// gives 2. The mode being left hears HudView with 0, not EndEvent, before the new one begins.
	const FCase Cases[] = {
		{"next", 3, 0, GOGGLE_Next, 1, "A:HudView(0) B:BeginEvent"},
		{"next on the last goes to the first", 3, 2, GOGGLE_Next, 0, "C:HudView(0) A:BeginEvent"},
		{"previous", 3, 2, GOGGLE_Previous, 1, "C:HudView(0) B:BeginEvent"},
		{"previous on the first goes to the last", 3, 0, GOGGLE_Previous, 2, "A:HudView(0) C:BeginEvent"},
		{"next with one mode", 1, 0, GOGGLE_Next, 0, ""},
		{"next with none on", 3, -1, GOGGLE_Next, -1, ""},
		{"previous with none on", 2, -1, GOGGLE_Previous, -1, ""},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		// The list is emptied directly, not through RemoveVision, so the current index and the
		// forced zones left by the row before have to be reset by hand.
		Goggle->Visions.Empty();
		Goggle->CurrentVision = -1;
		appResetForcedActiveZones();
		Add(C.Modes);
		if (C.On >= 0)
		{
			// The toggle turns on the mode at LastVision, so setting it first chooses which mode
			// the row starts with.
			Goggle->LastVision = C.On;
			Goggle->SwitchVision(GOGGLE_Toggle);
		}
		// Drops the BeginEvent of the toggle above, leaving only what the command itself causes.
		GVisionEvents.clear();
		Goggle->SwitchVision(C.Command);
		EXPECT_EQ(Goggle->CurrentVision, C.Current);
		std::string Events;
		for (const std::string& E : GVisionEvents) Events += (Events.empty() ? "" : " ") + E;
		EXPECT_EQ(Events, C.Events);
		// Rows in which the command changes nothing are left out, since LastVision and the zones
		// have no new mode to follow.
		if (C.Current >= 0 && C.Current != C.On)
		{
			EXPECT_EQ(Goggle->LastVision, C.Current);
			EXPECT_EQ(AwakeZones(), std::string(1, static_cast<char>('A' + C.Current))) << "only the new mode's zone stays awake";
		}
	}
}

TEST_F(GoggleTest, RemovingAModeKeepsTheOneThatIsOnOrPointsAtTheNext)
{
	struct FCase
	{
		const char* What;
		INT On;
		INT Removed;
		INT Current;
		INT Last;
	};
	// Indices shift as the list closes up. With C on at 2, removing A leaves B and C, and 1 is
	// still C. Removing B while it is on leaves 1 pointing at C, the next mode. Removing C while
	// it is on leaves 2 past the end, so both indices go to 0. With none on, CurrentVision stays
	// -1 and LastVision goes from 2 to 0.
	const FCase Cases[] = {
		{"another mode while one is on", 2, 0, 1, 1},
		{"the mode that is on, in the middle", 1, 1, 1, 1},
		{"the mode that is on, the last", 2, 2, 0, 0},
		{"a mode while none is on", -1, 1, -1, 0},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		Goggle->Visions.Empty();
		Goggle->CurrentVision = -1;
		Add(3);
		if (C.On >= 0)
		{
			Goggle->LastVision = C.On;
			Goggle->SwitchVision(GOGGLE_Toggle);
		}
		GVisionEvents.clear();
		Goggle->RemoveVision(Modes[C.Removed]);
		EXPECT_EQ(Goggle->Visions.Num(), 2);
		EXPECT_EQ(Goggle->Visions.FindItemIndex(Modes[C.Removed]), INDEX_NONE);
		EXPECT_EQ(Goggle->CurrentVision, C.Current);
		EXPECT_EQ(Goggle->LastVision, C.Last);
		EXPECT_TRUE(GVisionEvents.empty()) << "a removed mode is not ended";
	}
	// A mode not held, or none, changes nothing; the last mode removed leaves none on.
	Goggle->RemoveVision(Modes[0]);
	// The loop's last row left A and C, so the call above takes out A; null then takes out
	// nothing, and C alone remains.
	Goggle->RemoveVision(nullptr);
	EXPECT_EQ(Goggle->Visions.Num(), 1);
	Goggle->RemoveVision(Goggle->Visions(0));
	EXPECT_EQ(Goggle->CurrentVision, -1);
	EXPECT_FALSE(Goggle->HasVisions());
	Goggle->SwitchVision(GOGGLE_Toggle);
	EXPECT_FALSE(Goggle->IsVisionOn());
}

TEST_F(GoggleTest, TheGogglesRideOnTheirPlayersPawn)
{
	APlayerController* C = LogInPlayerAt(FVector(-30, -60, 0));
	ASSERT_NE(C, nullptr);
	ASSERT_NE(Cast<AEPlayerController>(C), nullptr);
	AEGoggle* Worn = static_cast<AEGoggle*>(Place(AEGoggle::StaticClass(), C->Pawn->Location));
	// The owner is set before PostBeginPlay, so that it is known when the controller and the pawn
	// to ride on are worked out from it.
	Worn->SetOwner(C);
	Worn->PostBeginPlay();
	EXPECT_EQ(Worn->OwnerController, C);
	EXPECT_EQ(Worn->Base, C->Pawn);
	// Owned by anything else, the goggles have no controller and ride on nothing.
	AEGoggle* Loose = static_cast<AEGoggle*>(Place(AEGoggle::StaticClass(), FVector(0, 0, 0)));
	// A zone here is a plain actor, so it is an owner that is no player controller.
	Loose->SetOwner(Zones[0]);
	Loose->PostBeginPlay();
	EXPECT_EQ(Loose->OwnerController, nullptr);
	EXPECT_EQ(Loose->Base, nullptr);
}

TEST(GoggleNatives, EveryIndexHasItsOwnHandler)
{
	// With the placeholders bound, an index nobody serves could hold a placeholder and still
	// differ from execBadToken. That is why the loop also asks for the placeholder row, where -1
	// means the handler is none of them.
	appRegisterNativePlaceholders();
	for (INT Index = 1030; Index <= 1034; ++Index)
	{
		EXPECT_NE(GNativeFunctions[Index], &execBadToken) << Index;
		EXPECT_EQ(appNativePlaceholderRow(GNativeFunctions[Index]), -1) << Index;
		EXPECT_NE(appFindNativeRegistration(Index), nullptr) << Index;
	}
}
