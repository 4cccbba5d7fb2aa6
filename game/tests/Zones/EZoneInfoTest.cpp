// The game's zone information: states chosen by key, their values switched in
// after the delay on the frame clock (0 keeping the zone's value), the pattern
// event sent at the request, the editor's icons and the zone number an
// acoustic grouping gives its zones.
#include "game/Zones/EZoneInfo.h"

#include "Level/ActorTestFixtures.h"

#include "core/Base/UnNames.h"
#include "core/Object/UnObjectTable.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Render/Texture.h"
#include "engine/Session/UnEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
	// Narrows by casting each character, which is right for the plain ASCII names used here. Null
	// gives an empty string.
	std::string ZoneText(const TCHAR* Text)
	{
		std::string Out;
		for (; Text && *Text; ++Text) Out += static_cast<char>(*Text);
		return Out;
	}
}

// Keeps the pattern events it is sent.
class AZoneTestLevelInfo : public ALevelInfo
{
	DECLARE_CLASS(AZoneTestLevelInfo, ALevelInfo, 0, GameTest)
	std::vector<std::string> Sent;
	void SendPatternLabel(FName Pattern, FName Label, APawn* Instigator) override
	{
		// A trailing "+" marks an instigator, so a bare "Storm:Begin" also proves that none was
		// passed.
		Sent.push_back(ZoneText(*Pattern) + ":" + ZoneText(*Label) + (Instigator ? "+" : ""));
	}
};
IMPLEMENT_CLASS(AZoneTestLevelInfo)

// Groups zones for their sound, as the game's acoustic zones do.
class AZoneTestGrouping : public AActor
{
	DECLARE_CLASS(AZoneTestGrouping, AActor, 0, GameTest)
	TArray<AActor*> Zones;
	// Hands out the live list, so a change a test makes to Zones shows at the next lookup.
	const TArray<AActor*>* GetGroupedZones() const override { return &Zones; }
};
IMPLEMENT_CLASS(AZoneTestGrouping)

class EZoneInfoTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Events = World.Spawn<AZoneTestLevelInfo>();
		Zone = World.Spawn<AEZoneInfo>();
		Zone->LevelInfo = Events;
		Zone->SwitchValues[0] = 10;
		Zone->SwitchValues[1] = 20;
		Zone->SwitchValues[2] = 30;
		Zone->SwitchValues[3] = 40;
		// Key 7 sits at index 0 and key 9 at index 1. CurrentState holds the index, not the key.
		AddState(7, {1, 0, 3, 0}, 2.0f, TEXT("Storm"), TEXT("Begin"));
		AddState(9, {0, 0, 0, 0}, 0.0f, TEXT("Calm"), nullptr);
		// The clock sits half way into a second, so that whole seconds show.
		appAdvanceFrameSeconds(100.5 - appFrameSeconds());
	}
	// Values must fit the state's array. A null event or label becomes NAME_None.
	void AddState(INT Key, std::initializer_list<INT> Values, FLOAT Delay, const TCHAR* Event, const TCHAR* Label)
	{
		FZoneState S;
		S.Key = Key;
		INT i = 0;
		for (INT V : Values) S.Values[i++] = V;
		S.Delay = Delay;
		S.EventName = Event ? FName(Event) : FName(NAME_None);
		S.EventLabel = Label ? FName(Label) : FName(NAME_None);
		Zone->ZoneStates.AddItem(S);
	}
	// The request lives only for this call, so the zone has to keep its own copy of the values for
	// the later switch.
	void Request(INT Key, std::initializer_list<INT> Values)
	{
		FStateRequest R;
		R.Key = Key;
		INT i = 0;
		for (INT V : Values) R.Values[i++] = V;
		Zone->RequestState(&R);
	}
	std::vector<INT> Values() const { return {Zone->SwitchValues[0], Zone->SwitchValues[1], Zone->SwitchValues[2], Zone->SwitchValues[3]}; }
	FActorWorld World;
	AZoneTestLevelInfo* Events = nullptr;
	AEZoneInfo* Zone = nullptr;
};

TEST_F(EZoneInfoTest, ARequestSwitchesTheStatesValuesInOnceTheFrameClockPassesItsDelay)
{
	// Starts away from index 0, so that choosing the first state is a visible change.
	Zone->CurrentState = 1;
	Request(7, {5, 0, 0, 8});
	EXPECT_EQ(Zone->CurrentState, 0);
	// 100.5 + 2.0 = 102.5, cut down to 102.
	EXPECT_EQ(Zone->SwitchTime, 102) << "frame time plus delay, in whole seconds";
	EXPECT_EQ(Events->Sent, (std::vector<std::string>{"Storm:Begin"})) << "sent at the request, with no instigator";
	// The clock must be strictly past the switch time: at exactly 102.0 nothing changes yet. At
	// 102.1 just the two slots with a nonzero request change.
	const struct { DOUBLE Clock; std::vector<INT> Expected; } Steps[] = {
		{101.9, {10, 20, 30, 40}},
		{102.0, {10, 20, 30, 40}},
		// Request values 5 and 8, the zone's own 20 for a request 0, and the state's 3 over the request's 0.
		{102.1, {5, 20, 30, 8}},
	};
	for (const auto& S : Steps)
	{
		appAdvanceFrameSeconds(S.Clock - appFrameSeconds());
		Zone->UpdateWetness(0.1f);
		EXPECT_EQ(Values(), S.Expected) << S.Clock;
	}
	EXPECT_EQ(Zone->SwitchTime, MAXINT) << "nothing is pending once it applied";
	// A switch still pending would put the requested 5 back over this value.
	Zone->SwitchValues[0] = 77;
	Zone->UpdateWetness(0.1f);
	EXPECT_EQ(Zone->SwitchValues[0], 77) << "the switch applies once";
}

TEST_F(EZoneInfoTest, RequestsThatMatchNoStateOrComeInTheEditorChangeOnlyWhatTheyMay)
{
	// Neither state has key 5.
	Request(5, {1, 1, 1, 1});
	EXPECT_EQ(Zone->CurrentState, 0);
	EXPECT_EQ(Zone->SwitchTime, MAXINT) << "an unknown key changes nothing";
	Zone->RequestState(nullptr);
	EXPECT_EQ(Zone->SwitchTime, MAXINT);
	const UBOOL WasEditor = GIsEditor;
	GIsEditor = 1;
	Request(9, {1, 1, 1, 1});
	// Restored at once, so the later request for key 9 runs as in the game.
	GIsEditor = WasEditor;
	EXPECT_EQ(Zone->CurrentState, 1) << "the editor only chooses the state";
	EXPECT_EQ(Zone->SwitchTime, MAXINT);
	EXPECT_TRUE(Events->Sent.empty());
	// A state with no label sends nothing; a delay of 0 applies on the next tick.
	Request(9, {0, 0, 0, 0});
	EXPECT_TRUE(Events->Sent.empty());
	// 100.5 + 0 is cut to 100, which the clock has already passed, so the next update applies it
	// without any advance.
	EXPECT_EQ(Zone->SwitchTime, 100);
	Zone->UpdateWetness(0.f);
	EXPECT_EQ(Values(), (std::vector<INT>{10, 20, 30, 40})) << "zeros keep the zone's values";
	// The values did not move, so only the cleared time shows that the switch was carried out.
	EXPECT_EQ(Zone->SwitchTime, MAXINT);
}

TEST_F(EZoneInfoTest, AStoredStateOutsideTheListOrADelayPastTheClockSwitchesNothing)
{
	// The list has two states, so index 5 is outside it. With a switch time of 0 the switch is
	// already due, and only the range check holds it back.
	Zone->CurrentState = 5;
	Zone->SwitchTime = 0;
	Zone->UpdateWetness(0.f);
	EXPECT_EQ(Values(), (std::vector<INT>{10, 20, 30, 40}));
	// Fits a FLOAT but is far beyond what an INT holds, so the sum is clamped to MAXINT, the same
	// value that means nothing is pending.
	Zone->ZoneStates(0).Delay = 3.0e38f;
	Request(7, {1, 1, 1, 1});
	EXPECT_EQ(Zone->SwitchTime, MAXINT) << "saturated, never a wrapped time in the past";
	Zone->UpdateWetness(0.f);
	EXPECT_EQ(Values(), (std::vector<INT>{10, 20, 30, 40}));
}

TEST_F(EZoneInfoTest, TheEditorIconTellsTheZonesRole)
{
	// With both flags set, the start icon wins.
	const struct { DWORD Flags; const char* Icon; } Cases[] = {
		{0, "Engine.S_ZoneInfo"}, {ZIF_StartZone, "Engine.S_ZoneInfoStart"},
		{ZIF_StopZone, "Engine.S_ZoneInfoStop"}, {ZIF_StartZone | ZIF_StopZone, "Engine.S_ZoneInfoStart"},
	};
	// Created before the property change, which must find this texture by its name even though it
	// lies in the transient package.
	UTexture* Stop = static_cast<UTexture*>(UObject::ConstructObject(UTexture::StaticClass(), GTransientPackage, FName(TEXT("S_ZoneInfoStop"))));
	for (const auto& C : Cases)
	{
		Zone->IconFlags = C.Flags;
		EXPECT_EQ(ZoneText(Zone->IconName()), C.Icon) << C.Flags;
	}
	Zone->IconFlags = ZIF_StopZone;
	Zone->OnPropertiesChanged();
	EXPECT_EQ(Zone->Texture, Stop);
}

TEST_F(EZoneInfoTest, ZonesAnAcousticGroupingHoldsAnswerItsFirstZonesNumber)
{
	AEZoneInfo* Other = World.Spawn<AEZoneInfo>();
	Other->Region.ZoneNumber = 4;
	Zone->Region.ZoneNumber = 6;
	EXPECT_EQ(Zone->GetOcclusionZoneNumber(), 6) << "ungrouped: its own number";
	// Comes before Group in the actor list but does not hold Zone, so the lookup for Zone has to
	// pass over it.
	AZoneTestGrouping* Elsewhere = World.Spawn<AZoneTestGrouping>();
	Elsewhere->Zones.AddItem(Other);
	AZoneTestGrouping* Group = World.Spawn<AZoneTestGrouping>();
	Group->Zones.AddItem(Other);
	Group->Zones.AddItem(Zone);
	// The lookup goes through the level's actors in this order. The casts give the list one common
	// element type.
	for (AActor* A : {static_cast<AActor*>(Zone), static_cast<AActor*>(Elsewhere), static_cast<AActor*>(Group)}) World.Level->Actors.AddItem(A);
	EXPECT_EQ(Zone->GetOcclusionZoneNumber(), 4);
	EXPECT_EQ(Other->GetOcclusionZoneNumber(), 4) << "the first grouping that lists it answers";
	// An empty first slot gives 0: the lookup neither moves on to the next entry nor falls back to
	// the zone's own 6.
	Group->Zones(0) = nullptr;
	EXPECT_EQ(Zone->GetOcclusionZoneNumber(), 0) << "a grouping led by no zone names none";
}
