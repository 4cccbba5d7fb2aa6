// The ladder native as script reaches it: by index, on the controller of a
// pawn holding a ladder.
#include "ObjectSystemFixture.h"

#include "ai/Controller/EAIController.h"
#include "core/Object/NativeTables.h"
#include "core/Object/UnClass.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"
#include "game/Pawns/EAIPawn.h"
#include "game/Pawns/EGameSettings.h"

#include <gtest/gtest.h>

namespace
{
	class LadderNativesTest : public coretest::ObjectSystemTest
	{
	protected:
		void SetUp() override
		{
			coretest::ObjectSystemTest::SetUp();
			appRegisterNativePlaceholders();
			Body = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
			Mind = ::ConstructObject<AEAIController>(AEAIController::StaticClass(), GTransientPackage);
			// A ladder from 100 up to 400, rungs every 10, hands 30 above the pawn's middle.
			Body->GEPointA = FVector(0.f, 0.f, 100.f);
			Body->GEPointB = FVector(0.f, 0.f, 400.f);
			Body->GEDirection = FVector(0.f, 0.f, 1.f);
			Body->LadderHandHeight = 30.f;
			Settings = Cast<UEGameSettings>(UEGameSettings::StaticClass()->GetDefaultObject());
			ASSERT_NE(Settings, nullptr);
			SavedSpacing = Settings->RungSpacing;
			Settings->RungSpacing = 10.f;
		}
		void TearDown() override
		{
			if (Settings)
				Settings->RungSpacing = SavedSpacing;
			coretest::ObjectSystemTest::TearDown();
		}
		UBOOL Run(AEAIController* On)
		{
			FScriptAssembler Code;
			Code.Native(1805).EndParms();
			UBOOL Out = 7;
			FScriptFrame Frame(nullptr, On, Code.Data(), Code.Size(), 0, nullptr);
			Frame.Step(On, &Out);
			EXPECT_FALSE(Frame.Halted);
			return Out;
		}
		AEAIPawn* Body = nullptr;
		AEAIController* Mind = nullptr;
		UEGameSettings* Settings = nullptr;
		FLOAT SavedSpacing = 0.f;
	};

	TEST_F(LadderNativesTest, TheClimbingPawnsHandsTakeTheNextRungAndTheTopEndsTheClimb)
	{
		Mind->Pawn = Body;
		const struct { FLOAT Z; FLOAT TargetZ; UBOOL bTop; } Cases[] = {
			{170.f, 170.f, 0},
			{180.f, 170.f, 0},
			{181.f, 190.f, 0},
			{371.f, 370.f, 1},
		};
		for (const auto& C : Cases)
		{
			Body->Location = FVector(20.f, 5.f, C.Z);
			EXPECT_EQ(Run(Mind), C.bTop) << C.Z;
			// On the ladder's line, at the rung's height.
			EXPECT_EQ(Mind->Destination, FVector(0.f, 0.f, C.TargetZ)) << C.Z;
		}
	}

	// The pawn holds the ladder as a climbing player does: its element direction
	// is the way it faces the rungs, not the way up; the climb still runs up.
	TEST_F(LadderNativesTest, TheRungFollowsTheLadderWhicheverWayThePawnFacesIt)
	{
		Mind->Pawn = Body;
		for (const FVector& Facing : {FVector(0.f, 0.f, 1.f), FVector(-1.f, 0.f, 0.f), FVector(0.f, 1.f, 0.f)})
		{
			Body->GEDirection = Facing;
			Body->Location = FVector(20.f, 5.f, 181.f);
			EXPECT_EQ(Run(Mind), 0);
			EXPECT_EQ(Mind->Destination, FVector(0.f, 0.f, 190.f)) << Facing.X << " " << Facing.Y;
		}
	}

	TEST_F(LadderNativesTest, AControllerWithoutAPawnAnswersFalse)
	{
		Mind->Destination = FVector(1.f, 2.f, 3.f);
		EXPECT_EQ(Run(Mind), 0);
		EXPECT_EQ(Mind->Destination, FVector(1.f, 2.f, 3.f));
	}
}
