// The game's rules raising AI zones' alarms: which zones answer.
#include "GameplayTestSupport.h"

#include "engine/Level/AIZone.h"
#include "engine/Level/LevelInfo.h"
#include "gameplay/Rules/AIZoneActivation.h"

using gameplaytest::GameplayRoomTest;

// Each row registers one zone with the level information, puts a pawn inside it and calls
// appActivateAIZones with key 7. In row three the zone holds keys 3 and 8 on a co-operative map,
// so nothing matches and the alarm level stays 0; row four has 7 in place of 8 and the level rises
// to 1.
TEST_F(GameplayRoomTest, TheGameActivatesOnlyItsOwnZonesAndOnACoopMapOnlyThoseWithTheKey)
{
	const struct
	{
		const char* What;
		UBOOL bCoopMap, bGameActivated;
		std::vector<INT> Keys;
		UBOOL bActivated;
	} Cases[] = {
		{"a zone the game may activate", 0, 1, {}, 1},
		{"a zone the game may not activate", 0, 0, {7}, 0},
		{"on a co-operative map a zone without the key stays calm", 1, 1, {3, 8}, 0},
		{"on a co-operative map a zone with the key", 1, 1, {3, 7}, 1},
		{"a key never opens a zone the game may not activate", 1, 0, {7}, 0},
	};
	for (const auto& C : Cases)
	{
		AEAIZone* Zone = static_cast<AEAIZone*>(Place(AEAIZone::StaticClass(), FVector(0, 0, 0)));
		Zone->LevelInfo = Patterns;
		Zone->BeginPlayHook();
		Zone->Tick(0.f, 0);
		if (C.bGameActivated) Zone->ZoneFlags |= AIZF_GameActivated;
		for (INT Key : C.Keys) Zone->ActivationKeys.AddItem(Key);
		Patterns->MapFlags = C.bCoopMap ? static_cast<DWORD>(LIMAP_CoopMap) : 0;
		Patterns->AIZones.Empty();
		// A null entry ahead of the zone: the call has to step over it and still reach the zone
		// behind.
		Patterns->AIZones.AddItem(nullptr);
		Patterns->AIZones.AddItem(Zone);
		// Set back for each row, because a zone that answered leaves the level at 1.
		Patterns->AlarmLevel = 0;
		APawn* Intruder = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(10, 20, 0)));
		// The zone's own rule: below the top alarm level only a zone with a player inside alarms.
		Zone->SetPlayerInside(1, Intruder);
		appActivateAIZones(Patterns, Intruder, 7);
		EXPECT_EQ(Zone->IsActive(), C.bActivated) << C.What;
		EXPECT_EQ(Patterns->AlarmLevel, C.bActivated ? 1 : 0) << C.What;
	}
	Patterns->AIZones.Empty();
	Patterns->MapFlags = 0;
	// Passes by returning: there is no level information to read zones from.
	appActivateAIZones(nullptr, nullptr, 0);
}
