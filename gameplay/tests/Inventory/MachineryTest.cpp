// The mounted weapon's aim: the sideways and upward parts of the direction
// to the target in the pawn's own frame pick the aim animations, and the
// alternate set serves while the controller asks for it.
#include "InventoryTestSupport.h"

#include "gameplay/Inventory/EMachinery.h"

using Machinery = gameplaytest::InventoryRoomTest;

TEST_F(Machinery, TheAimPartsAreTakenInThePawnsOwnFrameAndPickTheAnimations)
{
	AEMachinery* Gun = static_cast<AEMachinery*>(Place(AEMachinery::StaticClass(), FVector(0, 0, 0)));
	Gun->AimSet = {FName(TEXT("Idle")), FName(TEXT("AimL")), FName(TEXT("AimR")), FName(TEXT("AimU")), FName(TEXT("AimD"))};
	struct FCase { const char* What; INT Yaw; FVector Target; FLOAT H, V; const TCHAR* Side; const TCHAR* Up; };
	const FCase Cases[] = {
		{"to the right and above", 0, FVector(0, 100, 100), 1.41421356f, 0.70710678f, TEXT("AimR"), TEXT("AimU")},
		{"to the left of a pawn turned right", 16384, FVector(100, 0, 0), -2.f, 0.f, TEXT("AimL"), TEXT("AimD")},
		{"ahead, a little left and below", 0, FVector(100, -10, -100), -0.14107f, -0.70535f, TEXT("AimL"), TEXT("AimD")},
	};
	AActor* Target = AddActor(FVector(0, 0, 0), 5, 5, 0);
	for (const FCase& C : Cases)
	{
		Holder->Rotation = FRotator(0, C.Yaw, 0);
		FLOAT H = 9.f, V = 9.f;
		AEMachinery::AimParts(Holder, C.Target, H, V);
		EXPECT_NEAR(H, C.H, 1e-3f) << C.What;
		EXPECT_NEAR(V, C.V, 1e-3f) << C.What;
		Target->Location = C.Target;
		Gun->AimAt(Holder, Target);
		EXPECT_EQ(Gun->AimSequence[0], FName(C.Side)) << C.What;
		EXPECT_EQ(Gun->AimSequence[1], FName(C.Up)) << C.What;
	}
}
