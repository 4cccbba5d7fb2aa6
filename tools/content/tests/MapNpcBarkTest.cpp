// The first map's soldier speaks up when it sets out to search, and the bark
// manager keeps it from saying the same again before its cool-down: the
// search is reached through the map's own event delivery, the voices are a
// recording stand-in on the level's clock, pumped in sixteenth steps.
#include "FirstMapPlay.h"
#include "SoundWriter.h"

#include "ai/Manager/AISubManagers.h"
#include "ai/Manager/Barks.h"
#include "core/Object/UnObjectTable.h"
#include "engine/Audio/Sound.h"
#include "gameplay/Rules/TesseraLevelInfo.h"
#include "patterns/Soldier/BaseSoldier.h"

#include <vector>

namespace npcbarktest
{
	using firstmapplay::FLoadedMap;
	constexpr FLOAT Step = 1.f / 16.f;
	// What the map's NPC is told: a pawn it is sure of, right where it stands.
	constexpr BYTE SureOfPawnCode = 122;

	class FRecordedVoices : public FBarkWorld
	{
	public:
		explicit FRecordedVoices(ULevel* InLevel) : Level(InLevel) {}
		UBOOL HasAudio() override { return 1; }
		FLOAT LevelTime() override { return static_cast<FLOAT>(Level->TimeSeconds); }
		UBOOL CanSpeak(APawn* Pawn) override { return Pawn && Pawn->Health > 0; }
		FLOAT Random() override { return 0.5f; }
		FLOAT PlayVoice(APawn* Pawn, USound* Line, INT, INT& Handle) override
		{
			Handle = -1;
			Heard.push_back({Pawn, Line, LevelTime()});
			return LineLength;
		}
		UBOOL IsVoicePlaying(APawn* Pawn, USound* Line) override
		{
			return !Heard.empty() && Heard.back().Pawn == Pawn && Heard.back().Line == Line && LevelTime() < Heard.back().At + LineLength;
		}
		void StopVoice(APawn*) override {}

		struct FHeard
		{
			APawn* Pawn;
			USound* Line;
			FLOAT At;
		};
		std::vector<FHeard> Heard;
		static constexpr FLOAT LineLength = 1.f;

	private:
		ULevel* Level;
	};

	class FirstMapNpcBarkTest : public firstmapplay::FirstMapPlayTest
	{
	protected:
		// Tells the NPC of the player and plays the frame that delivers it.
		static void Alert(FLoadedMap& Map, AEPawn* Player)
		{
			FAIEvent Event;
			Event.Code = SureOfPawnCode;
			Event.Subject = Player;
			Event.Location = Map.Npc->Location;
			Map.Manager->SendAIEvent(Map.Mind, Event);
			Map.Step();
		}
		// Only the bark manager's clock runs: the NPC stands where it is.
		static void RunBarks(FLoadedMap& Map, FLOAT Seconds)
		{
			for (INT i = 0; i < static_cast<INT>(Seconds / Step + 0.5f); ++i)
			{
				Map.Level->TimeSeconds += Step;
				Map.Manager->BarkManager->Update(Step);
			}
		}
	};
}

using namespace npcbarktest;

TEST_F(FirstMapNpcBarkTest, TheSoldierBarksAsItSetsOutToSearchAndNotAgainWithinTheCoolDown)
{
	// Seconds after the first bark when the soldier is alarmed again, and whether it is heard then.
	const struct { FLOAT Later; bool bHeard; } Cases[] = {{4.f, false}, {BARK_SingleCoolDown - 0.5f, false}, {BARK_SingleCoolDown + 0.5f, true}};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Later);
		FLoadedMap Map = Load();
		ASSERT_NE(nullptr, Map.Mind);
		Map.Pattern = firstmapplay::FindActor<AEPattern>(Map.Level);
		ABaseSoldier* Soldier = Cast<ABaseSoldier>(Map.Pattern);
		ASSERT_NE(nullptr, Soldier);
		AEPawn* Player = PlacePlayer(Map, Map.Npc->Location + FVector(0.f, 150.f, 0.f));
		ASSERT_NE(nullptr, Player);
		// The AI manager makes its bark manager on its first frame.
		Map.Step();
		UEBarkManager* Manager = Map.Manager->BarkManager;
		ASSERT_NE(nullptr, Manager);
		FRecordedVoices Voices(Map.Level);
		Manager->World = &Voices;
		// A line of its own for each alert type: a group bark takes the group set, whatever the alert.
		USound* Lines[BARK_AlertTypes] = {};
		for (USound*& Line : Lines) Line = static_cast<USound*>(UObject::ConstructObject(USound::StaticClass(), GTransientPackage));
		// The map's level information holds the table; its search bark speaks the map fix's alert
		// in every voice's group set. The test gives each alert type a line of its own to tell them apart.
		ATesseraLevelInfo* Info = Cast<ATesseraLevelInfo>(Map.Level->GetLevelInfo());
		ASSERT_NE(nullptr, Info);
		ASSERT_EQ(Manager->Barks.Table, &Info->BarkTable);
		FBarkEntry* Entry = Manager->Barks.FindEntry(BARK_SearchBegins);
		ASSERT_NE(nullptr, Entry);
		for (const FBarkVoiceSet& Set : Entry->Voices)
		{
			ASSERT_NE(nullptr, Set.Single[1]);
			EXPECT_EQ(static_cast<INT>(FirstSounds::Alert), Set.Single[1]->EditorId);
		}
		for (FBarkVoiceSet& Set : Entry->Voices)
			for (INT a = 0; a < BARK_AlertTypes; ++a) Set.Single[a] = Lines[a];

		// Unarmed, the alarmed soldier searches at once rather than fighting first: the bark is the search's.
		Map.Npc->ArmedItem = nullptr;
		ASSERT_FALSE(Soldier->IsSearching());
		EXPECT_FALSE(Manager->Barks.IsBarkQueued(Map.Npc, BARK_SearchBegins)) << "a patrolling soldier keeps quiet";
		Alert(Map, Player);
		ASSERT_TRUE(Soldier->IsSearching());
		EXPECT_TRUE(Manager->Barks.IsBarkQueued(Map.Npc, BARK_SearchBegins));
		RunBarks(Map, 0.5f);
		ASSERT_EQ(1u, Voices.Heard.size());
		EXPECT_EQ(Map.Npc, Voices.Heard[0].Pawn);
		
		EXPECT_EQ(Lines[1], Voices.Heard[0].Line) << "a group bark speaks in the group set";
		const FLOAT FirstAt = Voices.Heard[0].At;

		RunBarks(Map, FirstAt + Case.Later - Voices.LevelTime());
		Soldier->EndSearch();
		Alert(Map, Player);
		ASSERT_TRUE(Soldier->IsSearching()) << "alarmed again";
		EXPECT_EQ(Case.bHeard, !!Manager->Barks.IsBarkQueued(Map.Npc, BARK_SearchBegins));
		RunBarks(Map, 0.5f);
		EXPECT_EQ(Case.bHeard ? 2u : 1u, Voices.Heard.size());
		Manager->World = nullptr;
	}
}
