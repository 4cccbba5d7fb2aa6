// The shutter switch's interaction: one line per shutter, each toggling its
// own, and a kind naming no shutter toggling nothing.
#include "GameplayTestSupport.h"

#include "gameplay/Interactions/ShutterInteraction.h"
#include "gameplay/Objects/Switches.h"

// Checks that the switch's interaction lists one line per shutter and that choosing a line
// triggers only the shutter at that index. The test shutter logs the kind of each Trigger it gets,
// so the size of its log is its number of toggles.
class AShutterTestShutter : public AActor
{
	DECLARE_CLASS(AShutterTestShutter, AActor, 0, GameplayTest)
	std::vector<std::string> Kinds;
	void DeliverEvent(FName Event, void* Parms) override
	{
		struct FTrigger { AActor* Other; APawn* Instigator; FName Kind; };
		if (Event == FName(NAME_Trigger) && Parms) Kinds.push_back(coretest::Narrow(*static_cast<FTrigger*>(Parms)->Kind));
	}
};
IMPLEMENT_CLASS(AShutterTestShutter)

using gameplaytest::GameplayRoomTest;

TEST_F(GameplayRoomTest, EachShutterLineTogglesItsOwnShutter)
{
	AESwitchObject* Switch = static_cast<AESwitchObject*>(Place(AESwitchObject::StaticClass(), FVector(0, 0, 0)));
	AShutterTestShutter* Shutters[3] = {};
	for (INT i = 0; i < 3; ++i)
	{
		Shutters[i] = static_cast<AShutterTestShutter*>(Place(AShutterTestShutter::StaticClass(), FVector(20.f * i, 40, 0)));
		Switch->TriggeredObjects.AddItem(Shutters[i]);
	}
	AEShutterInteraction* U = static_cast<AEShutterInteraction*>(Place(AEShutterInteraction::StaticClass(), FVector(0, 0, 0)));
	U->SetOwner(Switch);
	U->PostBeginPlay();
	TArray<FInteractionText> Lines;
	U->AddInteractItems(Lines, nullptr);
	ASSERT_EQ(Lines.Num(), 3);
	for (INT i = 0; i < 3; ++i)
	{
		EXPECT_EQ(Lines(i).Kind, i);
		EXPECT_EQ(coretest::Narrow(*Lines(i).Text), "Toggle shutter " + std::to_string(i));
	}
	// Toggles holds running totals, so the order of the rows matters: kind 1 gives 0, 1, 0, then
	// kind 0 gives 1, 1, 0, then kind 2 gives 1, 1, 1. Kinds 3 and 255 lie past the last index and
	// leave the totals as they are.
	const struct { BYTE Kind; std::vector<size_t> Toggles; } Cases[] = {
		{1, {0, 1, 0}},
		{0, {1, 1, 0}},
		{2, {1, 1, 1}},
		{3, {1, 1, 1}},
		{255, {1, 1, 1}},
	};
	for (const auto& C : Cases)
	{
		U->InitInteract(nullptr, C.Kind);
		for (INT i = 0; i < 3; ++i) EXPECT_EQ(Shutters[i]->Kinds.size(), C.Toggles[static_cast<size_t>(i)]) << static_cast<INT>(C.Kind) << " " << i;
	}
	EXPECT_EQ(Shutters[1]->Kinds, std::vector<std::string>{"Toggle"});

	Switch->TriggeredObjects.Empty();
	// Emptied as well, so that the three lines from before cannot be counted again.
	Lines.Empty();
	U->AddInteractItems(Lines, nullptr);
	EXPECT_EQ(Lines.Num(), 0);
}
