#include "gameplay/Interactions/InteractionUsers.h"

#include "core/Object/UnPropertyKinds.h"
#include "engine/Level/Controller.h"
#include "gameplay/Interactions/EInteractObject.h"
#include "gameplay/Interactions/EInteractionManager.h"

namespace
{
	// The slot of a reference member of the controller's class, when it has one of that name.
	UObject** ReferenceSlot(AController* C, const TCHAR* Name)
	{
		if (!C) return nullptr;
		UObjectProperty* P = Cast<UObjectProperty>(C->GetClass()->FindProperty(Name));
		if (!P || static_cast<INT>(P->Offset) + static_cast<INT>(sizeof(UObject*)) > C->GetClass()->GetInstanceSize()) return nullptr;
		return reinterpret_cast<UObject**>(reinterpret_cast<BYTE*>(C) + P->Offset);
	}
}

UEInteractionManager* appInteractionManagerOf(AController* C)
{
	UObject** Slot = ReferenceSlot(C, TEXT("InteractionManager"));
	return Slot ? Cast<UEInteractionManager>(*Slot) : nullptr;
}

AEInteractObject* appCurrentInteractionOf(AController* C)
{
	UObject** Slot = ReferenceSlot(C, TEXT("CurrentInteraction"));
	return Slot ? Cast<AEInteractObject>(*Slot) : nullptr;
}

void appSetCurrentInteraction(AController* C, AEInteractObject* I)
{
	if (UObject** Slot = ReferenceSlot(C, TEXT("CurrentInteraction"))) *Slot = I;
}
