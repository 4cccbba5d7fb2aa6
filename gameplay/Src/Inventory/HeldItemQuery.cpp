// The inventory answers the NPCs' question whether a pawn carries an item of
// a class, for the behaviour patterns below it that cannot see inventories.
#include "gameplay/Inventory/EInventory.h"
#include "patterns/Soldier/GrenadeCheck.h"

#include "game/Pawns/EPawn.h"

namespace
{
	UBOOL HoldsItemOfClass(APawn* Holder, FName ClassName)
	{
		AEPawn* Pawn = Cast<AEPawn>(Holder);
		UEInventory* Inventory = Pawn ? Cast<UEInventory>(Pawn->Inventory) : nullptr;
		return Inventory && Inventory->GetItemByClassName(ClassName) != nullptr;
	}

	struct FRegisterHeldItemQuery
	{
		FRegisterHeldItemQuery() { appSetHeldItemQuery(&HoldsItemOfClass); }
	} GRegisterHeldItemQuery;
}
