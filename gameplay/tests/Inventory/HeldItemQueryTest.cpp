// The inventory answers the NPCs' question whether a pawn carries an item of
// a class: by the class's name or a super class's, and only for a pawn with
// an inventory.
#include "InventoryTestSupport.h"

#include "game/Pawns/EPawn.h"
#include "gameplay/Inventory/EThrownAmmo.h"
#include "patterns/Soldier/GrenadeCheck.h"

using gameplaytest::InventoryRoomTest;

using HeldItemQuery = InventoryRoomTest;

TEST_F(HeldItemQuery, APawnCarriesWhatItsInventoryHoldsByClassOrSuperClassName)
{
	AEPawn* Body = static_cast<AEPawn*>(Place(AEPawn::StaticClass(), FVector(0, 0, 0)));
	const FName Frag(TEXT("EFragGrenade"));
	EXPECT_FALSE(appHoldsItemOfClass(Body, Frag)) << "no inventory";
	Body->Inventory = Inventory;
	EXPECT_FALSE(appHoldsItemOfClass(Body, Frag)) << "an empty inventory";
	Inventory->AddItem(Item<AEFragGrenade>(1, 0));
	struct FCase
	{
		const TCHAR* Class;
		UBOOL bHeld;
	} const Cases[] = {
		{TEXT("EFragGrenade"), 1},
		{TEXT("EInventoryItem"), 1},
		{TEXT("EFlashGrenade"), 0},
		{TEXT("NoSuchClass"), 0},
	};
	for (const FCase& Case : Cases) EXPECT_EQ(Case.bHeld, appHoldsItemOfClass(Body, FName(Case.Class))) << FName(Case.Class).GetAnsiText();
	EXPECT_FALSE(appHoldsItemOfClass(Holder, Frag)) << "a pawn that is no game pawn has no inventory to ask";
	EXPECT_FALSE(appHoldsItemOfClass(nullptr, Frag));
	Body->Inventory = nullptr;
}
