// The co-operative map as it is built: its NPCs speak through one speech
// dispatcher, so that while one of them talks the others keep quiet.
#include "MapCoop.h"
#include "MapProjector.h"

#include "FirstMapPlay.h"
#include "ai/Controller/EAIController.h"
#include "ai/Manager/Speech.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "core/Package/UnLinker.h"
#include "engine/Render/CastingProjector.h"
#include "engine/Render/Material.h"
#include "engine/Render/ProjectorRenderInfo.h"

namespace
{
	class CoopMapBuiltTest : public firstmapplay::FirstMapBuiltTest
	{
	};

	// Two checks together prove there is one shared voice: the dispatcher holds as many speakers
	// as there are pawns with a mind, and a lookup from each pawn leads back to it.
	TEST_F(CoopMapBuiltTest, TheMapsNpcsSpeakThroughOneDispatcher)
	{
		FString Error;
		// The level is changed in place, so the search for dispatchers and pawns has to come after
		// this call.
		ASSERT_TRUE(appMakeFirstMapCoop(Level, Error)) << enginetest::Narrow(Error);
		TArray<AESpeechDispatcher*> Dispatchers;
		TArray<APawn*> Npcs;
		for (AActor* A : Level->Actors)
		{
			if (AESpeechDispatcher* D = Cast<AESpeechDispatcher>(A)) Dispatchers.AddItem(D);
			// A controller without a pawn is left out, since the list is compared with the
			// dispatcher's speakers and looked up by pawn.
			if (AEAIController* Mind = Cast<AEAIController>(A); Mind && Mind->Pawn) Npcs.AddItem(Mind->Pawn);
		}
		ASSERT_EQ(Dispatchers.Num(), 1);
		AESpeechDispatcher* Speech = Dispatchers(0);
		EXPECT_TRUE(Speech->DispatcherFlags & 1u) << "active";
		ASSERT_GE(Npcs.Num(), 2) << "the guard and the bystander";
		// The lookup below would miss a surplus speaker on the dispatcher; comparing the counts
		// catches it.
		EXPECT_EQ(Speech->Speakers.Num(), Npcs.Num());
		for (APawn* Npc : Npcs) EXPECT_EQ(AESpeechDispatcher::FindFor(Level->Actors, Npc), Speech);
	}

	// Receivers are found from their own side: an actor takes the mark when its Projectors list
	// holds this projector's RenderInfo.
	TEST_F(CoopMapBuiltTest, ItsProjectorThrowsThePartnersMarkOntoTheCornerCrateAlone)
	{
		FString Error;
		ASSERT_TRUE(appPlaceCoopMapProjector(Level->GetOuter(), Level, Error)) << enginetest::Narrow(Error);
		ACastingProjector* Projector = nullptr;
		for (AActor* A : Level->Actors)
			if (ACastingProjector* P = Cast<ACastingProjector>(A)) Projector = P;
		ASSERT_NE(Projector, nullptr);
		EXPECT_TRUE(Projector->HasFlag3(AF3_Hidden)) << "only its projection is seen";
		// As the map's play begins.
		Projector->PostBeginPlay();
		ASSERT_NE(Projector->RenderInfo, nullptr);
		TArray<AActor*> Receivers;
		for (AActor* A : Level->Actors)
			if (A && A->Projectors.ContainsItem(Projector->RenderInfo)) Receivers.AddItem(A);
		ASSERT_EQ(Receivers.Num(), 1) << "the crate, and nothing else it reaches";
		// The crate's own Z stands in the expected point, so the height cancels out and the
		// distance measures X and Y alone, within one unit of (256, 320).
		EXPECT_LT((Receivers(0)->Location - FVector(256.f, 320.f, Receivers(0)->Location.Z)).Size(), 1.f);
		EXPECT_EQ(Projector->RenderInfo->FrameBlendMode, PFB_Add);
		// The middle of the crate's near face takes the middle of the mark.
		const FVector Face(256.f - 48.f, 320.f, FirstMap::MarkProjectorAt.Z);
		// With W set to 1 the plane carries a point, here at X = 256 - 48 = 208. Dividing the
		// result by its W gives the texture coordinates, where 0.5 and 0.5 are the middle of the
		// picture.
		const FPlane T = Projector->ProjectionMatrix.TransformPlane(FPlane(Face.X, Face.Y, Face.Z, 1.f));
		EXPECT_NEAR(T.X / T.W, 0.5f, 1e-4f);
		EXPECT_NEAR(T.Y / T.W, 0.5f, 1e-4f);
		Projector->Detach(1);
		for (AActor* A : Receivers) appReleaseProjectorList(A->Projectors);
	}

	TEST_F(CoopMapBuiltTest, ItsProjectorKeepsItsSettingsInTheMapsFileAndCastsOnceLoaded)
	{
		FString Error;
		ASSERT_TRUE(appPlaceCoopMapProjector(Level->GetOuter(), Level, Error)) << enginetest::Narrow(Error);
		const std::string File = Env.Dir / "CoopProjectorCheck.gh3";
		ASSERT_TRUE(appSaveMapPackage(Level->GetOuter(), Level, FString(enginetest::Wide(File).c_str()), Error)) << enginetest::Narrow(Error);
		// The load goes into a package made for this check, so what is examined is the level read
		// from the file and not the one still held in Level.
		UObject* Loaded = UObject::CreatePackage(nullptr, TEXT("CoopProjectorCheck"));
		ULevel* Back = Cast<ULevel>(appLoadObjectByPath(ULevel::StaticClass(), Loaded, TEXT("MyLevel"), enginetest::Wide(File).c_str(), LOAD_None));
		ASSERT_NE(Back, nullptr);
		ACastingProjector* Projector = nullptr;
		for (AActor* A : Back->Actors)
			if (ACastingProjector* P = Cast<ACastingProjector>(A)) Projector = P;
		ASSERT_NE(Projector, nullptr);
		ASSERT_NE(Projector->ProjectedMaterial, nullptr);
		EXPECT_EQ(Projector->ProjectedMaterial->MaterialUSize(), FirstMap::MarkPictureSize);
		EXPECT_EQ(Projector->TraceDistance, FirstMap::MarkReach);
		EXPECT_EQ(Projector->FrameBlendMode, PFB_Add);
		EXPECT_EQ(Projector->DrawScale, FirstMap::MarkScale);
		// This must be asked before PostBeginPlay, after which the projector is expected to have a
		// RenderInfo.
		EXPECT_EQ(Projector->RenderInfo, nullptr) << "no projection is stored with the map";
		Projector->PostBeginPlay();
		ASSERT_NE(Projector->RenderInfo, nullptr);
		INT Receivers = 0;
		// The condition adds 1 for an actor that holds the projection and 0 for any other, empty
		// slots in the actor list included.
		for (AActor* A : Back->Actors) Receivers += A && A->Projectors.ContainsItem(Projector->RenderInfo);
		EXPECT_EQ(Receivers, 1) << "the loaded crate takes the mark";
		// Just a number of receivers was kept here, so the lists of all the loaded actors are
		// released.
		for (AActor* A : Back->Actors)
			if (A) appReleaseProjectorList(A->Projectors);
		Projector->Detach(1);
	}
}
