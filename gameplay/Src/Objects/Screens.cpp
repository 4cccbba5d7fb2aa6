/*
 * Passes word of visibility from a rendered frame to the objects a screen or display refers to.
 * When the base class finds the actor in the frame's visible zones, the override walks its own
 * object list and notifies the entries that listen for visibility. The display also picks one
 * projector at begin play and keeps it in that same list, so the projector is notified along with
 * the rest.
 */
#include "gameplay/Objects/Screens.h"

#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Render/FrameVisibilityListener.h"
#include "engine/Render/ProjectorRenderInfo.h"

IMPLEMENT_CLASS(AEProjectorScreen)
IMPLEMENT_CLASS(AEGameplayObjectDisplay)

namespace
{
	const UBOOL GProjectorScreenInstalled = appInstallStaticClassAccessor(TEXT("AEProjectorScreen"), &AEProjectorScreen::StaticClass);
	const UBOOL GDisplayInstalled = appInstallStaticClassAccessor(TEXT("AEGameplayObjectDisplay"), &AEGameplayObjectDisplay::StaticClass);

	void TellScreen(UObject* Screen, UObject* Frame)
	{
		// The cast is the filter: null entries and objects that are not listeners give null and
		// are passed over.
		if (FFrameVisibilityListener* Listener = dynamic_cast<FFrameVisibilityListener*>(Screen)) Listener->NotifyVisibleIn(Frame);
	}
}

void AEProjectorScreen::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("ScreenObjects"), CPP_PROPERTY_OFFSET(ScreenObjects), NMK_ObjectArray, 1, UObject::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

// The answer is the base class's own; the notices are a side effect, sent only when that answer is
// yes.
UBOOL AEProjectorScreen::IsInVisibleZones(UObject* Frame, const FZoneMask* ZoneMask)
{
	if (!AEGameplayObject::IsInVisibleZones(Frame, ZoneMask)) return 0;
	for (INT i = 0; i < ScreenObjects.Num(); ++i) TellScreen(ScreenObjects(i), Frame);
	return 1;
}

void AEGameplayObjectDisplay::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("ScreenProjectorIndex"), CPP_PROPERTY_OFFSET(ScreenProjectorIndex), NMK_Int},
		{TEXT("DisplayObjects"), CPP_PROPERTY_OFFSET(DisplayObjects), NMK_Object, DISPLAY_ObjectCount, UObject::StaticClass()},
		{TEXT("DisplayFlags"), CPP_PROPERTY_OFFSET(DisplayFlags), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEGameplayObjectDisplay::PostBeginPlay()
{
	AEGameplayObjectLight::PostBeginPlay();
	// An index the projector list does not reach, negative ones included, names no screen.
	const UBOOL bListed = ScreenProjectorIndex >= 0 && ScreenProjectorIndex < Projectors.Num();
	// The last slot belongs to the projector and is overwritten here, with null if need be. With
	// two projectors, index 1 picks the second and index 2 gives null.
	DisplayObjects[DISPLAY_ObjectCount - 1] = bListed ? Projectors(ScreenProjectorIndex) : nullptr;
}

UBOOL AEGameplayObjectDisplay::IsInVisibleZones(UObject* Frame, const FZoneMask* ZoneMask)
{
	if (!AEGameplayObjectLight::IsInVisibleZones(Frame, ZoneMask)) return 0;
	for (UObject* Screen : DisplayObjects) TellScreen(Screen, Frame);
	return 1;
}
