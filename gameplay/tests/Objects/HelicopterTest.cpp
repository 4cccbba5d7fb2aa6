// The helicopter: its spinning parts and searchlight built at set-up, the
// shake of the players near it every tick, and its sway and bank while it
// hovers.
#include "GameplayTestSupport.h"

#include "engine/Level/Pawn.h"
#include "engine/Mesh/StaticMesh.h"
#include "gameplay/Objects/GameLights.h"
#include "gameplay/Objects/Helicopter.h"

#include <cmath>

using gameplaytest::GameplayRoomTest;

// A player that counts the shakes it is sent.
class AHelicopterTestPlayer : public APlayerController
{
	DECLARE_CLASS(AHelicopterTestPlayer, APlayerController, 0, GameplayTest)
	INT Shakes = 0;
	INT Vibrations = 0;
	void DeliverEvent(FName Event, void*) override
	{
		// Each comparison adds 0 or 1, so an event moves only the counter of its own name. Nothing
		// is passed on to the base class, so counting is all that an event does here.
		Shakes += Event == FName(TEXT("RumbleShake"));
		Vibrations += Event == FName(TEXT("RumbleVibrate"));
	}
};
IMPLEMENT_CLASS(AHelicopterTestPlayer)

class HelicopterTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		Heli = static_cast<AEHelicopter*>(Place(AEHelicopter::StaticClass(), FVector(0, 0, 200)));
		Heli->LevelInfo = Patterns;
		// Record 1 gets no mesh, which leaves a gap in the middle for set-up to skip. Offsets of
		// 0, 20 and 30 and yaw rates of 1000, 3000 and 4000 differ by index, so a part built from
		// the wrong record is caught.
		for (INT i : {0, 2, 3})
		{
			Heli->PartRecords[i].Mesh = static_cast<UStaticMesh*>(UObject::ConstructObject(UStaticMesh::StaticClass(), GTransientPackage));
			Heli->PartRecords[i].Offset = FVector(0, 0, 10.f * i);
			Heli->PartRecords[i].RotationRate = FRotator(0, 1000 * (i + 1), 0);
		}
		// Set-up comes last because it builds the parts from the records filled above.
		Heli->SetupObject();
	}
	AEHelicopter* Heli = nullptr;
};

TEST_F(HelicopterTest, SetUpBuildsTheSpinningPartsOfEveryMeshedRecordAndTheSearchlight)
{
	EXPECT_EQ(Heli->Parts[1], nullptr) << "a record without a mesh has no part";
	for (INT i : {0, 2, 3})
	{
		SCOPED_TRACE(i);
		AEGameplayObject* P = Heli->Parts[i];
		ASSERT_NE(P, nullptr);
		EXPECT_EQ(P->Base, Heli);
		EXPECT_EQ(P->StaticMesh, Heli->PartRecords[i].Mesh);
		EXPECT_EQ(P->RelativeLocation, FVector(0, 0, 10.f * i));
		EXPECT_FALSE(P->HasFlag3(AF3_CollideActors));
		EXPECT_EQ(P->Physics, 4);
		ASSERT_NE(P->RotationParams, nullptr);
		EXPECT_EQ(P->RotationParams->RotationRate, FRotator(0, 1000 * (i + 1), 0));
		EXPECT_TRUE(P->RotationParams->HasFlag(FRotationParams::FixedDirection));
	}
	ASSERT_NE(Heli->Searchlight, nullptr);
	EXPECT_EQ(Heli->Searchlight->Base, Heli);
	EXPECT_EQ(Heli->Searchlight->RelativeLocation, FVector(220, 0, -100));
	EXPECT_EQ(Heli->Searchlight->RelativeRotation, FRotator(-10000, 0, 0));
	EXPECT_EQ(Heli->Searchlight->LightKind, 3);
	EXPECT_EQ(Heli->Searchlight->LightRadius, 1000.f);
	EXPECT_EQ(Heli->Searchlight->SpotHeight, 10.f);

	// Set up again after an edit, it keeps what it built.
	AEGameplayObject* Rotor = Heli->Parts[0];
	// These copies serve two checks: a second set-up that built anew would give other addresses,
	// and after the destroy both objects can be examined without going through the helicopter's
	// own fields.
	AEDynamicLight* Light = Heli->Searchlight;
	Heli->SetupObject();
	EXPECT_EQ(Heli->Parts[0], Rotor);
	EXPECT_EQ(Heli->Searchlight, Light);

	Heli->OnDestroyActor();
	EXPECT_TRUE(Rotor->IsPendingDelete());
	EXPECT_EQ(Rotor->RotationParams, nullptr) << "the part does not keep pointing into the helicopter";
	EXPECT_TRUE(Light->IsPendingDelete());
}

TEST_F(HelicopterTest, ItShakesThePlayersNearItEveryTickHoveringOrNot)
{
	AHelicopterTestPlayer* Near = static_cast<AHelicopterTestPlayer*>(Place(AHelicopterTestPlayer::StaticClass(), FVector(0, 0, 0)));
	// Both controllers stand at the origin, so only the pawns' places tell the players apart: 500
	// units from the helicopter here, 1700 for the far one.
	Near->Pawn = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(500, 0, 200)));
	Near->Pawn->Health = 100;
	AHelicopterTestPlayer* Far = static_cast<AHelicopterTestPlayer*>(Place(AHelicopterTestPlayer::StaticClass(), FVector(0, 0, 0)));
	Far->Pawn = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(1700, 0, 200)));
	Far->Pawn->Health = 100;
	// One tick without the hover flag and one with it, so a count of two shows that the shake does
	// not depend on hovering.
	Heli->Tick(0.1f, 0);
	Heli->HoverFlags = HELIF_Hovering;
	Heli->Tick(0.1f, 0);
	EXPECT_EQ(Near->Shakes, 2);
	EXPECT_EQ(Near->Vibrations, 2);
	EXPECT_EQ(Far->Shakes, 0);
}

TEST_F(HelicopterTest, HoveringSwaysAndBanksAboutWhereItBeganWithYawAndPitchHeld)
{
	Heli->Rotation = FRotator(0, 0, 0);
	// This half second must not count toward the sway. T starts from zero below, so the first
	// hovering step has to match sin(0.5) and not sin(1).
	Heli->Tick(0.5f, 0);
	EXPECT_EQ(Heli->Location, FVector(0, 0, 200)) << "no hover, no sway";
	Heli->HoverFlags = HELIF_Hovering;
	// The total time runs 0.5, 1, 2 and 4 s. The sine is negative at 4 s, so both sides of the
	// sway are covered: Y is about -151 and the roll 9081.
	const FLOAT Times[] = {0.5f, 0.5f, 1.f, 2.f};
	FLOAT T = 0.f;
	for (FLOAT Step : Times)
	{
		T += Step;
		Heli->Tick(Step, 0);
		SCOPED_TRACE(T);
		EXPECT_NEAR(Heli->Location.X, 0.f, 1e-3f);
		EXPECT_NEAR(Heli->Location.Y, 200.f * std::sin(T), 0.05f);
		EXPECT_NEAR(Heli->Location.Z, 200.f, 1e-3f);
		EXPECT_EQ(Heli->Rotation.Pitch, 0);
		EXPECT_EQ(Heli->Rotation.Yaw, 0);
		// The roll is opposite in sign to the sway and is truncated toward zero: at 0.5 s, -5753.1
		// becomes -5753.
		EXPECT_EQ(Heli->Rotation.Roll, static_cast<INT>(-12000.f * std::sin(T)));
	}
}
