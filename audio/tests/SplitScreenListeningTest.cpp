// Two players on one screen: the microphone stays at the origin facing +X and
// each source is heard where it lies from the nearer player.
#include "AudioTestFixture.h"

namespace
{
class SplitScreenListeningTest : public AudioTest
{
protected:
	void SetUp() override
	{
		AudioTest::SetUp();
		Game = static_cast<UGameEngine*>(UObject::ConstructObject(UGameEngine::StaticClass(), GTransientPackage));
		SavedEngine = GTheEngine;
		GTheEngine = Game;
		Game->CoopSession = 1;
		Second = AddActor<APlayerController>(FVector(1000, 0, 0));
		SecondPawn = AddActor<APawn>(FVector(1000, 0, 0));
		SecondPawn->Health = 100;
		Second->Pawn = SecondPawn;
		// The first faces +X, the second +Y.
		Second->Rotation = FRotator(0, 16384, 0);
		Start();
	}
	void TearDown() override
	{
		Audio->StopAllSounds();
		GTheEngine = SavedEngine;
		delete Game;
		AudioTest::TearDown();
	}
	FSoundSourcePlace HeardAt(AActor* A)
	{
		FSoundSourcePlace Place;
		EXPECT_TRUE(Audio->GetSources().Get(reinterpret_cast<SndObject>(A), Place));
		return Place;
	}
	UGameEngine* Game = nullptr;
	UEngine* SavedEngine = nullptr;
	APlayerController* Second = nullptr;
	APawn* SecondPawn = nullptr;
};

TEST_F(SplitScreenListeningTest, EachSourceIsHeardAsItsNearerPlayerHearsIt)
{
	struct FCase
	{
		const char* Name;
		FVector Source;
		// Metres, from the origin facing +X.
		FVector Heard;
	};
	const FCase Cases[] = {
		{"ahead of the first", FVector(300, 0, 40), FVector(3, 0, 0.4f)},
		{"on the first's right", FVector(0, -200, 0), FVector(0, -2, 0)},
		{"behind the first", FVector(-400, 0, 0), FVector(-4, 0, 0)},
		{"ahead of the second, who faces +Y", FVector(1000, 300, 0), FVector(3, 0, 0)},
		{"on the second's left", FVector(900, 0, 0), FVector(0, 1, 0)},
		{"on a player", FVector(1000, 0, 70), FVector(0, 0, 0.7f)},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		Audio->StopAllSounds();
		AActor* Source = AddActor<AActor>(C.Source);
		ASSERT_TRUE(Audio->PlaySound(Source, Footstep, 8, 0.f, 0, 0.f, 0));
		Frame();
		const FSoundSourcePlace Place = HeardAt(Source);
		EXPECT_NEAR(Place.Position[0], C.Heard.X, 1e-3f);
		EXPECT_NEAR(Place.Position[1], C.Heard.Y, 1e-3f);
		EXPECT_NEAR(Place.Position[2], C.Heard.Z, 1e-3f);
	}
	const FSoundListenerPlace Microphone = Audio->GetSources().GetListener();
	EXPECT_EQ(Microphone.Position[0], 0.f);
	EXPECT_EQ(Microphone.Position[1], 0.f);
	EXPECT_EQ(Microphone.Front[0], 1.f);
	EXPECT_EQ(Microphone.Top[1], 1.f);
}

// Split screen gives the propagation module no listener zone: a bark heard
// round the walls has no zone either and plays straight once searched.
TEST_F(SplitScreenListeningTest, APropagatedBarkPlaysStraightWithoutZones)
{
	AActor* Guard = AddActor<AActor>(FVector(300, 0, 0));
	Guard->ActorFlags4 |= AF4_PropagatedSound;
	ASSERT_TRUE(Audio->PlaySound(Guard, Ambience, 1, 0.f, 0, 0.f, 0));
	const INT Id = Audio->GetActiveSounds()[0]->Handle;
	Frame();
	EXPECT_TRUE(HeardAt(Guard).Zone == nullptr);
	Search();
	for (int i = 0; i < 4; ++i) Frame(0.05f);
	EXPECT_GT(APSP_rGetEventPlayPosition(Id), 0.f) << "it waits for a path the zones would never give";
}

// The players move: the mapping follows them from frame to frame.
TEST_F(SplitScreenListeningTest, TheMappingFollowsThePlayers)
{
	AActor* Source = AddActor<AActor>(FVector(600, 500, 0));
	ASSERT_TRUE(Audio->PlaySound(Source, Ambience, 8, 0.f, 0, 0.f, 0));
	Frame();
	// The second is nearer: 5 m ahead of it (it faces +Y) and 4 m to its left.
	FSoundSourcePlace Place = HeardAt(Source);
	EXPECT_NEAR(Place.Position[0], 5.f, 1e-3f);
	EXPECT_NEAR(Place.Position[1], 4.f, 1e-3f);
	SecondPawn->Location = Second->Location = FVector(600, 400, 0);
	Frame();
	Place = HeardAt(Source);
	EXPECT_NEAR(Place.Position[0], 1.f, 1e-3f);
	EXPECT_NEAR(Place.Position[1], 0.f, 1e-3f);
	// Without split screen the source is heard where it is.
	Game->CoopSession = 0;
	Audio->LoadLevelSoundMap(TEXT(""));
	Frame();
	Place = HeardAt(Source);
	EXPECT_NEAR(Place.Position[0], 6.f, 1e-3f);
	EXPECT_NEAR(Place.Position[1], 5.f, 1e-3f);
}
// A distance emitter starts for whichever player comes near and stops only
// once both are beyond its reach.
TEST_F(SplitScreenListeningTest, AnEmitterPlaysWhileEitherPlayerIsNear)
{
	AActor* Fountain = AddAmbienceEmitter(FVector(1800, 0, 0), 1000.f);
	Audio->CollectSoundActors();
	Frame();
	EXPECT_TRUE(Audio->IsPlaying(Fountain, Ambience));
	Pawn->Location = Controller->Location = FVector(-3000, 0, 0);
	SecondPawn->Location = Second->Location = FVector(600, 0, 0);
	Frame();
	// The second stands between the two radii: nothing changes.
	EXPECT_TRUE(Audio->IsPlaying(Fountain, Ambience));
	SecondPawn->Location = Second->Location = FVector(-500, 0, 0);
	Frame();
	EXPECT_FALSE(Audio->IsPlaying(Fountain, Ambience));
}
} // namespace
