/*
 * Registers three text members for AEvent and, once an object has loaded, gives its uncoded events
 * the default code.
 */
#include "gameplay/Objects/EventObject.h"

#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(AEvent)

namespace
{
	const UBOOL GEventInstalled = appInstallStaticClassAccessor(TEXT("AEvent"), &AEvent::StaticClass);
}

void AEvent::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("EventText1"), CPP_PROPERTY_OFFSET(EventText1), NMK_Str},
		{TEXT("EventText2"), CPP_PROPERTY_OFFSET(EventText2), NMK_Str},
		{TEXT("EventText3"), CPP_PROPERTY_OFFSET(EventText3), NMK_Str},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEvent::PostLoad()
{
	AEGameplayObject::PostLoad();
	CodeUncodedEvents();
}

// Zero means an event has no code yet. Other codes are left alone, so a repeated call changes
// nothing.
void AEvent::CodeUncodedEvents()
{
	for (INT i = 0; i < ObjectEvents.Num(); ++i)
		if (ObjectEvents(i).EventCode == 0) ObjectEvents(i).EventCode = EVENT_DefaultCode;
}
