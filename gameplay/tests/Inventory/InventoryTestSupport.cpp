#include "InventoryTestSupport.h"

IMPLEMENT_CLASS(AInventoryTestItem)
IMPLEMENT_CLASS(AInventoryTestRifle)
IMPLEMENT_CLASS(AInventoryTestGrenade)
IMPLEMENT_CLASS(AInventoryTestPlayer)
IMPLEMENT_CLASS(AWeaponTestPlayer)

FInventoryLog& InventoryLog()
{
	static FInventoryLog Log;
	return Log;
}

void RecordInventoryEvent(AActor* Receiver, FName Event, void* Parms, INT& Accepts)
{
	const std::string Name = coretest::Narrow(*Event);
	FInventoryEvent E{Name, Receiver, nullptr, 0};
	if (Name == "CanAddThisItem" && Parms)
	{
		struct FP { AActor* Item; UBOOL ReturnValue; };
		FP* P = static_cast<FP*>(Parms);
		E.Item = P->Item;
		P->ReturnValue = Accepts != 0;
		if (Accepts > 0) --Accepts;
	}
	else if (Name == "UnSelect" && Parms)
	{
		struct FP { UObject* Inventory; UBOOL bSame; };
		E.bFlag = static_cast<FP*>(Parms)->bSame;
	}
	else if ((Name == "NotifySwitchItem" || Name == "ChangeHandObject") && Parms)
		E.Item = *static_cast<AActor**>(Parms);
	InventoryLog().push_back(E);
}
