// The streamer holder: idle time and the stuck answer, zone reports reaching
// the next tick, the zone-streaming switch, and disabled streamers.
#include "engine/Render/Streamer.h"
#include "engine/Render/TextureStreamer.h"
#include "engine/Render/Texture.h"
#include "engine/Render/TextureStreamIndex.h"
#include "engine/Client/RecordingRenderInterface.h"
#include "engine/Audio/NullAudioSubsystem.h"
#include "engine/Level/Actor.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelServices.h"
#include "core/Base/CoreGlobals.h"
#include "RenderTestSupport.h"
#include "ReferenceArchives.h"

#include <gtest/gtest.h>

using rendertest::Make;

// An actor in one zone whose textures are its own list.
class AStreamTestActor : public AActor
{
	DECLARE_CLASS(AStreamTestActor, AActor, 0, EngineTest)
public:
	INT Zone = 0;
	TArray<UTexture*> Own;
	UBOOL IsInVisibleZones(UObject* Frame, const FZoneMask* Mask) override { (void)Frame; return !Mask || Mask->Contains(Zone); }
	void GatherZoneTextures(TArray<UTexture*>& List, const FZoneMask& Mask) override
	{
		if (Mask.Contains(Zone))
			for (INT i = 0; i < Own.Num(); ++i) List.AddUniqueItem(Own(i));
	}
};
IMPLEMENT_CLASS(AStreamTestActor)

// Counts the sound thread's starts and stops, and whether it ran while a streamer updated.
class UStreamTestAudio : public UNullAudioSubsystem
{
	DECLARE_CLASS(UStreamTestAudio, UNullAudioSubsystem, CLASS_Transient, EngineTest)
public:
	INT Starts = 0;
	INT Stops = 0;
	void StartSoundThread() override { ++Starts; }
	void StopSoundThread() override { ++Stops; }
};
IMPLEMENT_CLASS(UStreamTestAudio)

namespace
{
	struct FAudioServices : FLevelServices
	{
		UAudioSubsystem* Audio = nullptr;
		UAudioSubsystem* GetAudio() override { return Audio; }
	};

	struct FHolder
	{
		UStreamer* S;
		UTextureStreamer* T;
		USMStreamer* M;
		FRecordingRenderInterface RI;
		FHolder()
		{
			enginetest::StartObjectSystem();
			S = Make<UStreamer>();
			T = Make<UTextureStreamer>();
			M = Make<USMStreamer>();
			S->TextureStreamer = T;
			S->SMStreamer = M;
			// No files behind the index: the opening step is passed over.
			T->Core.bNeedsOpen = M->Core.bNeedsOpen = 0;
			T->Core.bFirstFill = M->Core.bFirstFill = 0;
		}
	};
}

TEST(Streamer, DisabledStreamersAreIdle)
{
	FHolder H;
	H.S->Update(&H.RI, 0, 2.0);
	EXPECT_FLOAT_EQ(H.S->IdleSince, 2.f);
	H.S->Update(&H.RI, 0, 5.0);
	EXPECT_FLOAT_EQ(H.S->IdleSince, 5.f);
	EXPECT_EQ(H.S->IsStreaming(0, 30.0), 0);
}

TEST(Streamer, BusyForFifteenSecondsIsStuck)
{
	FHolder H;
	H.S->bTextureStreaming = 1;
	// A texture whose block never finds room (the streamer has no pack) stays queued.
	UTexture* Tex = Make<UTexture>(TEXT("HolderWaits"));
	FTextureStreamIndex& Index = GetTextureStreamIndex();
	FStreamEntry& E = Index.Entries(Index.Entries.Add());
	E.Name = TEXT("HolderWaits");
	E.Size = 512;
	Index.RebuildEntryMap();
	TArray<UTexture*> One;
	One.AddItem(Tex);
	H.T->Core.Request(One);

	// The first update starts the clock even though it is busy.
	H.S->Update(&H.RI, 0, 10.0);
	EXPECT_FLOAT_EQ(H.S->IdleSince, 10.f);
	struct FCase { DOUBLE Now; INT Streaming; } const Cases[] = {{12.0, 1}, {25.0, 1}, {25.5, 3}, {40.0, 3}};
	for (const FCase& C : Cases)
	{
		H.S->Update(&H.RI, 0, C.Now);
		EXPECT_EQ(H.S->IsStreaming(0, C.Now), C.Streaming) << C.Now;
	}
	EXPECT_FLOAT_EQ(H.S->IdleSince, 10.f);
	// An idle update moves the clock; work pending again is plain busy.
	H.T->Core.RequestQueue.Empty();
	H.S->Update(&H.RI, 0, 41.0);
	EXPECT_FLOAT_EQ(H.S->IdleSince, 41.f);
	H.T->Core.Request(One);
	EXPECT_EQ(H.S->IsStreaming(0, 42.0), 1);
	Index.Empty();
	Index.RebuildEntryMap();
}

TEST(Streamer, ZonesReportedInAFrameReachTheNextTick)
{
	FHolder H;
	H.S->bTextureStreaming = H.S->bSMStreaming = 1;
	H.S->AddViewZone(3);
	H.S->AddViewZone(5);
	// Before the tick the reported set differs from the last one: busy.
	EXPECT_EQ(H.S->IsStreaming(0, 0.0), 1);
	H.S->Tick(-1);
	for (const TArray<INT>* Zones : {&H.T->Core.PreviousZones, &H.M->Core.PreviousZones})
	{
		ASSERT_EQ(Zones->Num(), 2);
		EXPECT_EQ((*Zones)(0), 3);
		EXPECT_EQ((*Zones)(1), 5);
	}
	EXPECT_EQ(H.T->Core.CurrentZones.Num(), 0);
	// Asking with a tick first follows the reported zone, not the flag's value.
	H.S->AddViewZone(6);
	EXPECT_EQ(H.S->IsStreaming(1, 0.0), 0);
	ASSERT_EQ(H.T->Core.PreviousZones.Num(), 1);
	EXPECT_EQ(H.T->Core.PreviousZones(0), 6);
	// A disabled streamer hears nothing.
	H.S->bSMStreaming = 0;
	H.S->AddViewZone(7);
	EXPECT_EQ(H.T->Core.CurrentZones.Num(), 1);
	EXPECT_EQ(H.M->Core.CurrentZones.Num(), 0);
}

TEST(Streamer, ZoneStreamingSwitchAndDisable)
{
	FHolder H;
	H.S->bTextureStreaming = H.S->bSMStreaming = 1;
	struct FCase { UBOOL Off; INT Which; UBOOL Previous; UBOOL Textures; UBOOL Meshes; } const Cases[] = {
		{1, UStreamer::STREAM_Textures, 1, 0, 1},
		{1, UStreamer::STREAM_Textures, 0, 0, 1},
		{1, UStreamer::STREAM_StaticMeshes, 1, 0, 0},
		{0, UStreamer::STREAM_Textures | UStreamer::STREAM_StaticMeshes, 0, 1, 1},
	};
	for (const FCase& C : Cases)
	{
		EXPECT_EQ(H.S->SetZoneStreaming(C.Off, C.Which), C.Previous);
		EXPECT_EQ(H.T->Core.bZoneStreaming, C.Textures);
		EXPECT_EQ(H.M->Core.bZoneStreaming, C.Meshes);
	}
	H.S->Disable();
	EXPECT_EQ(H.S->bTextureStreaming | H.S->bSMStreaming, 0u);
}

TEST(Streamer, AResetActorAsksForWhatTheViewSees)
{
	FHolder H;
	H.S->bTextureStreaming = 1;
	AStreamTestActor* A = Make<AStreamTestActor>();
	UTexture* Streamed = Make<UTexture>(TEXT("ResetStreamed"));
	Streamed->TextureFlags |= TF_Streamable;
	UTexture* Loaded = Make<UTexture>(TEXT("ResetLoaded"));
	A->Own.AddItem(Streamed);
	A->Own.AddItem(Loaded);
	H.T->Core.PreviousZones.AddItem(2);
	struct FCase { INT Zone; UBOOL Queued; } const Cases[] = {
		// Seen from the last tick's zone: its streamed texture is asked for.
		{2, 1},
		// Moved out of sight: what it asked for and nothing needs is dropped.
		{5, 0},
	};
	for (const FCase& C : Cases)
	{
		A->Zone = C.Zone;
		H.S->ResetActor(A);
		EXPECT_EQ(H.T->Core.RequestQueue.ContainsItem(Streamed), C.Queued) << C.Zone;
		// A texture that does not stream is never asked for.
		EXPECT_FALSE(H.T->Core.RequestQueue.ContainsItem(Loaded));
	}
	// The editor leaves the streamers alone.
	A->Zone = 2;
	GIsEditor = 1;
	H.S->ResetActor(A);
	GIsEditor = 0;
	EXPECT_FALSE(H.T->Core.RequestQueue.ContainsItem(Streamed));
}

TEST(Streamer, TheFirstUpdateRunsTheSoundThread)
{
	FHolder H;
	ULevel* Level = Make<ULevel>();
	FAudioServices Services;
	UStreamTestAudio* Audio = Make<UStreamTestAudio>();
	Services.Audio = Audio;
	Level->Services = &Services;
	H.S->AttachLevel(Level);
	EXPECT_EQ(H.T->Core.Level, Level);
	EXPECT_EQ(H.M->Core.Level, Level);
	for (INT Frame = 0; Frame < 3; ++Frame) H.S->Update(&H.RI, 0, Frame);
	// Only the first update, which blocks for the first fill, runs it.
	EXPECT_EQ(Audio->Starts, 1);
	EXPECT_EQ(Audio->Stops, 1);
	Level->Services = nullptr;
	H.S->AttachLevel(nullptr);
}

// The map keeps the holder's streamers, switches, budgets and shared files;
// a record cut short switches streaming off and keeps no half-read list.
TEST(Streamer, TheStoredHolderReadsBackAndADamagedOneStreamsNothing)
{
	FHolder H;
	H.S->bTextureStreaming = 1;
	H.S->TextureBudget = 256;
	H.S->SharedTextureFiles.AddItem(FString(TEXT("Common_tex.bin")));
	H.S->bSMStreaming = 1;
	H.S->SMBudget = 64;
	H.S->SharedSMFiles.AddItem(FString(TEXT("Common_sm.bin")));
	coretest::FRefStored Stored;
	{
		coretest::FRefWriter W(Stored.Bytes, Stored.Table);
		H.S->Serialize(W);
	}
	UStreamer* Back = Make<UStreamer>();
	{
		coretest::FRefReader R(Stored.Bytes, Stored.Table);
		Back->Serialize(R);
		ASSERT_FALSE(R.IsError());
	}
	EXPECT_EQ(Back->TextureStreamer, H.T);
	EXPECT_EQ(Back->SMStreamer, H.M);
	EXPECT_EQ(Back->bTextureStreaming, 1u);
	EXPECT_EQ(Back->bSMStreaming, 1u);
	EXPECT_EQ(Back->TextureBudget, 256);
	EXPECT_EQ(Back->SMBudget, 64);
	ASSERT_EQ(Back->SharedTextureFiles.Num(), 1);
	EXPECT_EQ(Back->SharedTextureFiles(0), FString(TEXT("Common_tex.bin")));
	ASSERT_EQ(Back->SharedSMFiles.Num(), 1);
	EXPECT_EQ(Back->SharedSMFiles(0), FString(TEXT("Common_sm.bin")));

	coretest::FRefStored Cut = Stored;
	Cut.Bytes.Remove(Cut.Bytes.Num() - 6, 6);
	UStreamer* Damaged = Make<UStreamer>();
	coretest::FRefReader R(Cut.Bytes, Cut.Table);
	Damaged->Serialize(R);
	EXPECT_TRUE(R.IsError());
	EXPECT_EQ(Damaged->bTextureStreaming | Damaged->bSMStreaming, 0u);
	EXPECT_EQ(Damaged->SharedTextureFiles.Num() + Damaged->SharedSMFiles.Num(), 0);
}
