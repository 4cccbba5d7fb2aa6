// What a player comes in with: the camera (its modes read, walking, owned by
// the controller), the pawn as the game's pawn and the player information;
// and the crouch button handing the pawn its wish to crouch.
#include "GameLoginFixture.h"

#include "core/Object/UnPropertyKinds.h"
#include "engine/Level/NavigationPoint.h"
#include "game/Camera/EPlayerCam.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"
#include "game/Pawns/EPlayerInfo.h"

class PlayerSetupTest : public gametest::LoginRoomTest
{
};

TEST_F(PlayerSetupTest, ALoggedInPlayerHasItsCameraPawnAndInformation)
{
	// This test goes through the whole login, so what it checks is what the login itself
	// assembled; the two tests below build the controller and pawn by hand instead.
	Place(APlayerStart::StaticClass(), FVector(0, 0, 0));
	FString Error;
	AEPlayerController* C = Cast<AEPlayerController>(RaiseLogin(Error));
	// Stops the test here on a failed login, with the login's own error text, because the lines
	// below go through C.
	ASSERT_NE(C, nullptr) << coretest::Narrow(*Error);
	EXPECT_EQ(C->PlayerPawn, C->Pawn);
	ASSERT_NE(C->PlayerCam, nullptr);
	EXPECT_EQ(C->PlayerCam->OwnerController, C);
	EXPECT_EQ(C->PlayerCam->CameraMode, CAM_Walking);
	EXPECT_EQ(C->PlayerCam->CurrentDistance, C->PlayerCam->Params().Distance[0]);
	EXPECT_TRUE(C->PlayerCam->CameraFlags & CAMF_Snap);
	ASSERT_NE(C->PlayerInfo, nullptr);
	EXPECT_FALSE(C->IsFirstPersonView());
	// Only the camera's mode changes between the two checks, so the controller's first-person
	// answer has to follow from that mode.
	C->PlayerCam->SetCameraMode(CAM_HOHFP);
	EXPECT_TRUE(C->IsFirstPersonView());
}

TEST_F(PlayerSetupTest, TheCrouchButtonIsThePawnsWishToCrouch)
{
	AEPlayerController* C = ::ConstructObject<AEPlayerController>(gametest::ScriptClass(TEXT("GHPlayerController")), GTransientPackage);
	AEPawn* P = ::ConstructObject<AEPawn>(gametest::ScriptClass(TEXT("GHPawn")), GTransientPackage);
	C->Pawn = P;
	UByteProperty* Duck = Cast<UByteProperty>(C->GetClass()->FindProperty(TEXT("bDuck")));
	ASSERT_NE(Duck, nullptr);
	// The button is reached by its name and the property's offset inside the object, so writing
	// through this reference changes the controller's own byte. The offset is valid only for C's
	// class.
	BYTE& Button = reinterpret_cast<BYTE*>(C)[Duck->Offset];
	// Press, keep holding, release, press again. The second 1 shows that a held button does not
	// toggle the wish: the flag must read 1, 1, 0, 1.
	const struct { BYTE Button; UBOOL bWants; } Steps[] = {{1, 1}, {1, 1}, {0, 0}, {1, 1}};
	for (const auto& S : Steps)
	{
		Button = S.Button;
		C->PlayerTick(0.1f);
		EXPECT_EQ((P->PawnFlags & PF_WantsToCrouch) != 0, S.bWants != 0);
	}
}

TEST_F(PlayerSetupTest, WhileTheMenusHoldThePlayerHisInputWaits)
{
	AEPlayerController* C = ::ConstructObject<AEPlayerController>(gametest::ScriptClass(TEXT("GHPlayerController")), GTransientPackage);
	AEPawn* P = ::ConstructObject<AEPawn>(gametest::ScriptClass(TEXT("GHPawn")), GTransientPackage);
	C->Pawn = P;
	UByteProperty* Duck = Cast<UByteProperty>(C->GetClass()->FindProperty(TEXT("bDuck")));
	ASSERT_NE(Duck, nullptr);
	// Written once and left at 1, so the same held button is ignored under the first menu flag and
	// obeyed under the second.
	reinterpret_cast<BYTE*>(C)[Duck->Offset] = 1;
	C->MenuFlags = PMENU_MenuHold;
	C->PlayerTick(0.1f);
	EXPECT_FALSE(P->PawnFlags & PF_WantsToCrouch) << "the held crouch button waits for the menus";
	// A plain assignment, so the menu hold is lifted in the same step that locks the input.
	C->MenuFlags = PMENU_InputLocked;
	C->PlayerTick(0.1f);
	EXPECT_TRUE(P->PawnFlags & PF_WantsToCrouch) << "a locked input keeps only key presses from the bindings";
}
