// The co-operative map as it is built: its NPCs speak through one speech
// dispatcher, so that while one of them talks the others keep quiet.
#include "MapCoop.h"

#include "FirstMapPlay.h"
#include "ai/Controller/EAIController.h"
#include "ai/Manager/Speech.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"

namespace
{
	class CoopMapBuiltTest : public firstmapplay::FirstMapBuiltTest
	{
	};

	TEST_F(CoopMapBuiltTest, TheMapsNpcsSpeakThroughOneDispatcher)
	{
		FString Error;
		ASSERT_TRUE(appMakeFirstMapCoop(Level, Error)) << enginetest::Narrow(Error);
		TArray<AESpeechDispatcher*> Dispatchers;
		TArray<APawn*> Npcs;
		for (AActor* A : Level->Actors)
		{
			if (AESpeechDispatcher* D = Cast<AESpeechDispatcher>(A)) Dispatchers.AddItem(D);
			if (AEAIController* Mind = Cast<AEAIController>(A); Mind && Mind->Pawn) Npcs.AddItem(Mind->Pawn);
		}
		ASSERT_EQ(Dispatchers.Num(), 1);
		AESpeechDispatcher* Speech = Dispatchers(0);
		EXPECT_TRUE(Speech->DispatcherFlags & 1u) << "active";
		ASSERT_GE(Npcs.Num(), 2) << "the guard and the bystander";
		EXPECT_EQ(Speech->Speakers.Num(), Npcs.Num());
		for (APawn* Npc : Npcs) EXPECT_EQ(AESpeechDispatcher::FindFor(Level->Actors, Npc), Speech);
	}
}
