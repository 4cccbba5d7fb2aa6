/*
 * Gathers the events of all recording test actors in one shared log, and answers CanAddThisItem
 * from the receiver's own Accepts counter while recording it.
 */
#include "InventoryTestSupport.h"

#include "core/Object/UnNativeRegistration.h"

IMPLEMENT_CLASS(AInventoryTestItem)
IMPLEMENT_CLASS(AInventoryTestRifle)
IMPLEMENT_CLASS(AInventoryTestGrenade)
IMPLEMENT_CLASS(AInventoryTestPlayer)
IMPLEMENT_CLASS(AWeaponTestPlayer)
IMPLEMENT_CLASS(AWeaponTestReloader)
IMPLEMENT_CLASS(AWeaponTestTarget)

void AWeaponTestReloader::StaticConstructor()
{
	appRegisterNativeProperty<UByteProperty>(GetClass(), TEXT("bReloadContinue"), CPP_PROPERTY_OFFSET(bReloadContinue), TEXT(""), 0);
}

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
		// The local structs lay out each event's parameters as its sender does; the order of
		// members must match, as the cast checks nothing.
		struct FP { AActor* Item; UBOOL ReturnValue; };
		FP* P = static_cast<FP*>(Parms);
		E.Item = P->Item;
		P->ReturnValue = Accepts != 0;
		// Zero and negative values stay as they are, so -1 keeps answering yes.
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
