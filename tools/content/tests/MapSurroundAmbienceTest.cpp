// The first map's zone ambience: each room's zone holds four ambient sounds of
// the level's sound map, a splitter at the ledge joins the two rooms, and the
// surround rig placed in the map takes the player's pawn and plays the sounds
// of the room he stands in, crossfading towards the other room's near the ledge.
#include "FirstMapPlay.h"
#include "MapLayout.h"
#include "MapOcclusion.h"
#include "SoundWriter.h"

#include "audio/SurroundAmbience.h"
#include "engine/Audio/Sound.h"
#include "engine/Session/GameEngine.h"
#include "game/Zones/EZoneInfo.h"

#include <set>

using namespace firstmapplay;

namespace
{
	AEZoneInfo* RoomZone(ULevel* Level, INT Zone) { return Cast<AEZoneInfo>(Level->Model->Zones(Zone).ZoneActor); }

	// The editor ids of the level sound map's events.
	std::set<uint32_t> LevelEvents()
	{
		std::set<uint32_t> Ids;
		for (const SndWriterMap& Map : appBuildFirstSoundMaps())
			if (Map.Name == FirstSounds::LevelMap)
				for (size_t i = 0; i < Map.Events.size(); ++i)
				{
					// Every zone sound loops, so the speakers never fall silent.
					const int32_t R = Map.Events[i].Resource < 0 ? static_cast<int32_t>(i) : Map.Events[i].Resource;
					if (R < static_cast<int32_t>(Map.Samples.size()) && Map.Samples[R].Looping)
						Ids.insert(SND_fn_ulWriterEditorId(false, static_cast<uint32_t>(i)));
				}
		return Ids;
	}

	class FirstMapSurroundTest : public FirstMapPlayerTest
	{
	protected:
		void SetUp() override
		{
			SavedFrame = GFrameCounter;
			FirstMapPlayerTest::SetUp();
			if (HasFatalFailure()) return;
			Rig = FindActor<AESurroundAmbience>(Level);
			Splitter = FindActor<AEAmbianceSplitter>(Level);
			ASSERT_NE(nullptr, Rig);
			ASSERT_NE(nullptr, Splitter);
			Yard = RoomZone(Level, FirstMap::RoomAZone);
			Hall = RoomZone(Level, FirstMap::RoomBZone);
			ASSERT_NE(nullptr, Yard);
			ASSERT_NE(nullptr, Hall);
		}
		void TearDown() override
		{
			GFrameCounter = SavedFrame;
			FirstMapPlayerTest::TearDown();
		}
		// The player and the rig he carries stand at At.
		void Walk(const FVector& At)
		{
			ASSERT_TRUE(Level->FarMoveActor(P, At, 0, 1));
			ASSERT_TRUE(Level->FarMoveActor(Rig, At, 0, 1));
			Rig->Tick(Dt, 0);
		}

		QWORD SavedFrame = 0;
		AESurroundAmbience* Rig = nullptr;
		AEAmbianceSplitter* Splitter = nullptr;
		AEZoneInfo* Yard = nullptr;
		AEZoneInfo* Hall = nullptr;
	};
}

TEST_F(FirstMapSurroundTest, EachRoomsZoneHoldsLoopingSoundsOfTheLevelsSoundMapAndTheLedgeSplitsThem)
{
	const std::set<uint32_t> Events = LevelEvents();
	std::set<USound*> YardSounds, HallSounds;
	for (INT i = 0; i < AESurroundAmbience::BANK_SPEAKERS; ++i)
	{
		for (AEZoneInfo* Z : {Yard, Hall})
		{
			ASSERT_NE(nullptr, Z->AmbientSounds[i]) << i;
			EXPECT_TRUE(Events.count(static_cast<uint32_t>(Z->AmbientSounds[i]->EditorId))) << i;
		}
		YardSounds.insert(Yard->AmbientSounds[i]);
		HallSounds.insert(Hall->AmbientSounds[i]);
	}
	// Two sounds a room, none shared: crossing the ledge swaps the rig's banks.
	EXPECT_EQ(2u, YardSounds.size());
	EXPECT_EQ(2u, HallSounds.size());
	for (USound* S : YardSounds) EXPECT_FALSE(HallSounds.count(S));
	// Split screen plays the first two slots: one of each sound.
	EXPECT_NE(Yard->AmbientSounds[0], Yard->AmbientSounds[1]);
	EXPECT_NE(Hall->AmbientSounds[0], Hall->AmbientSounds[1]);

	const FAmbiencePortal& Portal = Splitter->Portal;
	ASSERT_EQ(1, Portal.Sides[0].Zones.Num());
	ASSERT_EQ(1, Portal.Sides[1].Zones.Num());
	EXPECT_EQ(Yard, Portal.Sides[0].Zones(0));
	EXPECT_EQ(Hall, Portal.Sides[1].Zones(0));
	EXPECT_EQ(APA_X, Portal.Axis);
	EXPECT_FLOAT_EQ(FirstMap::LedgeX, Splitter->Location.X);
	for (const FAmbiencePortalSide& Side : Portal.Sides) EXPECT_GT(Side.FadeDistance, 0.f);
	EXPECT_EQ(Level->GetLevelInfo(), Rig->Owner) << "the rig takes the first player's pawn";
	// Nothing of the rig is drawn: the splitter is hidden, the rig hides itself.
	EXPECT_TRUE(Splitter->ActorFlags3 & AF3_Hidden);
}

TEST_F(FirstMapSurroundTest, TheRigPlaysTheRoomThePlayerStandsInAndCrossfadesAtTheLedge)
{
	using namespace FirstMap;
	Rig->PostBeginPlay();
	ASSERT_EQ(1, Rig->Splitters.Num());
	GFrameCounter = 5;
	Rig->Tick(Dt, 0);
	ASSERT_TRUE(Rig->AmbienceFlags & SAF_Started);
	EXPECT_EQ(P, Rig->Owner);
	EXPECT_EQ(P, Rig->Base);

	// At the player start in room A: bank A plays room A's four sounds at its level.
	Walk(PlayerStart);
	ASSERT_EQ(Yard, Rig->Region.Zone);
	for (INT i = 0; i < 4; ++i)
	{
		SCOPED_TRACE(i);
		EXPECT_EQ(Yard->AmbientSounds[i], Rig->BankA[i]->CurrentSound);
		EXPECT_FLOAT_EQ(FirstSounds::YardAmbienceVolume, Rig->BankA[i]->CurrentVolume);
		EXPECT_TRUE(Rig->BankA[i]->SpeakerFlags & SPF_Playing);
		EXPECT_EQ(nullptr, Rig->BankB[i]->CurrentSound);
	}

	// Half the fade distance before the ledge, in the corridor: the two pairs
	// facing room B (the speakers on the +X corners) bring in room B's sounds on
	// bank B; the pairs behind keep room A's alone.
	const FVector NearLedge(LedgeX - FirstSounds::SplitterFadeDistance * 0.5f, 0.f, P->Location.Z);
	Walk(NearLedge);
	ASSERT_EQ(Yard, Rig->Region.Zone) << "the corridor is room A's zone";
	const FAmbiencePortalSide& Side = Splitter->Portal.Sides[0];
	const FLOAT T = (Splitter->Location - Rig->Location).Size() / Side.FadeDistance;
	const FLOAT ThisSide = FirstSounds::YardAmbienceVolume + (1.f - T) * Side.VolumeOffsets[1];
	const FLOAT OtherSide = T * Side.VolumeOffsets[0] + FirstSounds::RoomBAmbienceVolume;
	const UBOOL Facing[] = {1, 1, 0, 0};
	for (INT i = 0; i < 4; ++i)
	{
		SCOPED_TRACE(i);
		EXPECT_EQ(Yard->AmbientSounds[i], Rig->BankA[i]->CurrentSound);
		EXPECT_NEAR(Facing[i] ? ThisSide : FirstSounds::YardAmbienceVolume, Rig->BankA[i]->CurrentVolume, 1e-4f);
		EXPECT_EQ(Facing[i] ? Hall->AmbientSounds[i] : nullptr, Rig->BankB[i]->CurrentSound);
		if (Facing[i]) EXPECT_NEAR(OtherSide, Rig->BankB[i]->CurrentVolume, 1e-4f);
	}

	// Deep in room B, past the fade distance: room B's sounds alone at its level.
	Walk(FVector(RoomBEndX - 256.f, 0.f, RoomBFloor + 100.f));
	ASSERT_EQ(Hall, Rig->Region.Zone);
	AESpeaker* const* Active = (Rig->AmbienceFlags & SAF_BankAActive) ? Rig->BankA : Rig->BankB;
	AESpeaker* const* Other = (Rig->AmbienceFlags & SAF_BankAActive) ? Rig->BankB : Rig->BankA;
	for (INT i = 0; i < 4; ++i)
	{
		SCOPED_TRACE(i);
		EXPECT_EQ(Hall->AmbientSounds[i], Active[i]->CurrentSound);
		EXPECT_FLOAT_EQ(FirstSounds::RoomBAmbienceVolume, Active[i]->CurrentVolume);
		EXPECT_EQ(nullptr, Other[i]->CurrentSound);
	}
}

namespace
{
	// The map as the tool writes it, before anything plays in it.
	class FirstMapSurroundSavedTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			static const INT Classes = appRegisterStaticClasses();
			ASSERT_GT(Classes, 0);
			Package = UObject::CreatePackage(nullptr, FirstMap::PackageName);
			FString Error;
			Level = appBuildFirstMapLevel(Package, Error);
			ASSERT_NE(nullptr, Level) << enginetest::Narrow(Error);
			Splitter = FindActor<AEAmbianceSplitter>(Level);
			Yard = RoomZone(Level, FirstMap::RoomAZone);
			Hall = RoomZone(Level, FirstMap::RoomBZone);
			ASSERT_TRUE(Splitter && Yard && Hall);
		}

		enginetest::FEngineEnvironment Env{""};
		UObject* Package = nullptr;
		ULevel* Level = nullptr;
		AEAmbianceSplitter* Splitter = nullptr;
		AEZoneInfo* Yard = nullptr;
		AEZoneInfo* Hall = nullptr;
	};
}

TEST_F(FirstMapSurroundSavedTest, TheSavedMapKeepsTheRigTheSplitterAndTheZonesAmbience)
{
	const std::string File = Env.Dir / "SurroundCheck.gh3";
	FString Error;
	ASSERT_TRUE(appSaveMapPackage(Package, Level, FString(enginetest::Wide(File).c_str()), Error)) << enginetest::Narrow(Error);
	UObject* Fresh = UObject::CreatePackage(nullptr, TEXT("SurroundCheck"));
	ULevel* Loaded = Cast<ULevel>(appLoadObjectByPath(ULevel::StaticClass(), Fresh, TEXT("MyLevel"), enginetest::Wide(File).c_str(), LOAD_None));
	ASSERT_NE(nullptr, Loaded);
	AESurroundAmbience* BackRig = FindActor<AESurroundAmbience>(Loaded);
	AEAmbianceSplitter* BackSplitter = FindActor<AEAmbianceSplitter>(Loaded);
	ASSERT_NE(nullptr, BackRig);
	ASSERT_NE(nullptr, BackSplitter);
	EXPECT_EQ(Loaded->GetLevelInfo(), BackRig->Owner);
	AEZoneInfo* BackYard = RoomZone(Loaded, FirstMap::RoomAZone);
	AEZoneInfo* BackHall = RoomZone(Loaded, FirstMap::RoomBZone);
	ASSERT_NE(nullptr, BackYard);
	ASSERT_NE(nullptr, BackHall);
	for (INT i = 0; i < 4; ++i)
	{
		ASSERT_NE(nullptr, BackYard->AmbientSounds[i]) << i;
		ASSERT_NE(nullptr, BackHall->AmbientSounds[i]) << i;
		EXPECT_EQ(Yard->AmbientSounds[i]->EditorId, BackYard->AmbientSounds[i]->EditorId) << i;
		EXPECT_EQ(Hall->AmbientSounds[i]->EditorId, BackHall->AmbientSounds[i]->EditorId) << i;
	}
	EXPECT_FLOAT_EQ(FirstSounds::YardAmbienceVolume, BackYard->AmbienceVolume);
	EXPECT_FLOAT_EQ(FirstSounds::RoomBAmbienceVolume, BackHall->AmbienceVolume);
	const FAmbiencePortal& Portal = BackSplitter->Portal;
	ASSERT_EQ(1, Portal.Sides[0].Zones.Num());
	ASSERT_EQ(1, Portal.Sides[1].Zones.Num());
	EXPECT_EQ(BackYard, Portal.Sides[0].Zones(0));
	EXPECT_EQ(BackHall, Portal.Sides[1].Zones(0));
	for (INT s = 0; s < 2; ++s)
	{
		EXPECT_FLOAT_EQ(Splitter->Portal.Sides[s].FadeDistance, Portal.Sides[s].FadeDistance) << s;
		EXPECT_FLOAT_EQ(Splitter->Portal.Sides[s].VolumeOffsets[0], Portal.Sides[s].VolumeOffsets[0]) << s;
		EXPECT_FLOAT_EQ(Splitter->Portal.Sides[s].VolumeOffsets[1], Portal.Sides[s].VolumeOffsets[1]) << s;
	}
}
