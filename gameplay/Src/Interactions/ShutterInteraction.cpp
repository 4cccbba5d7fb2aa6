/*
 * Lists a toggle for each object that the owning switch triggers, and passes the chosen one a
 * Toggle trigger. The row's position doubles as the kind, so AddInteractItems and InitInteract
 * must see TriggeredObjects in the same order.
 */
#include "gameplay/Interactions/ShutterInteraction.h"

#include "core/Base/Strings.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Controller.h"
#include "gameplay/Objects/Switches.h"

IMPLEMENT_CLASS(AEShutterInteraction)

namespace
{
	const UBOOL GShutterInstalled = appInstallStaticClassAccessor(TEXT("AEShutterInteraction"), &AEShutterInteraction::StaticClass);
}

void AEShutterInteraction::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("ShutterSwitch"), CPP_PROPERTY_OFFSET(ShutterSwitch), NMK_Object, 1, AESwitchObject::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEShutterInteraction::PostBeginPlay()
{
	AEInteractObject::PostBeginPlay();
	ShutterSwitch = Cast<AESwitchObject>(Owner);
}

void AEShutterInteraction::AddInteractItems(TArray<FInteractionText>& Out, AController* User)
{
	(void)User;
	if (!ShutterSwitch) return;
	// Null entries get a row too. Skipping one would shift the later rows, and their kinds would
	// then point at the wrong shutter.
	for (INT i = 0; i < ShutterSwitch->TriggeredObjects.Num(); ++i)
		AddInteractText(Out, FString::Printf(TEXT("Toggle shutter %i"), i), INTERACT_KIND_OWN_POSITION);
}

void AEShutterInteraction::InitInteract(AController* User, BYTE Kind)
{
	AEInteractObject::InitInteract(User, Kind);
	// With three objects, kinds 0 to 2 pass and 3 is ignored.
	if (!ShutterSwitch || !ShutterSwitch->TriggeredObjects.IsValidIndex(Kind)) return;
	if (AActor* Shutter = ShutterSwitch->TriggeredObjects(Kind))
		Shutter->eventTrigger(this, User ? User->Pawn : nullptr, FName(TEXT("Toggle")));
}
