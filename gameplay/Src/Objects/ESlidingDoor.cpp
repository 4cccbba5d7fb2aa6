// The sliding door: its openness from how far along its slide it is, the
// uses it offers, and the flags its opening switches.
#include "gameplay/Objects/ESlidingDoor.h"

#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/Localization.h"
#include "engine/Level/Pawn.h"
#include "gameplay/Interactions/DoorInteractions.h"
#include "gameplay/Interactions/EInteractObject.h"
#include "gameplay/Objects/EElevatorPanel.h"
#include "gameplay/Objects/Switches.h"

#include <cmath>

IMPLEMENT_CLASS(AESlidingDoor)

namespace
{
	const UBOOL GSlidingDoorInstalled = appInstallStaticClassAccessor(TEXT("AESlidingDoor"), &AESlidingDoor::StaticClass);

	// The flags the door switches while it is open: of the first actor word, and of the third.
	constexpr DWORD SLIDE_OPEN_FLAG1 = 0x200;
	constexpr DWORD SLIDE_OPEN_FLAG3 = 0x200;
	// Closer than this on an axis, the door counts as at its closed location there.
	constexpr FLOAT SLIDE_AXIS_TOLERANCE = 0.1f;
}

void AESlidingDoor::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("SlideOffset"), CPP_PROPERTY_OFFSET(SlideOffset), NMK_Vector},
		{TEXT("SlideOptions"), CPP_PROPERTY_OFFSET(SlideOptions), NMK_Int},
		{TEXT("DoorZone"), CPP_PROPERTY_OFFSET(DoorZone), NMK_Object, 1, AActor::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AESlidingDoor::PostBeginPlay()
{
	OpenOffset = SlideOffset;
	AEBaseDoor::PostBeginPlay();
}

FLOAT AESlidingDoor::GetPoseOpenness()
{
	if (DoorState == DS_Closed) return 1.f;
	if (DoorState == DS_Open) return 0.f;
	const FLOAT Closed[3] = {ClosedLocation.X, ClosedLocation.Y, ClosedLocation.Z};
	const FLOAT Now[3] = {Location.X, Location.Y, Location.Z};
	const FLOAT Offset[3] = {OpenOffset.X, OpenOffset.Y, OpenOffset.Z};
	for (INT Axis = 0; Axis < 3; ++Axis)
	{
		const FLOAT Moved = Closed[Axis] - Now[Axis];
		if (std::fabs(Moved) < SLIDE_AXIS_TOLERANCE) continue;
		// A door moved off its slide axis has no measure there: it counts as open.
		if (Offset[Axis] == 0.f) return 0.f;
		return 1.f - std::fabs(Moved / Offset[Axis]);
	}
	return 1.f;
}

void AESlidingDoor::StartOpening()
{
	AEBaseDoor::StartOpening();
	ActorFlags1 &= ~SLIDE_OPEN_FLAG1;
	ActorFlags3 |= SLIDE_OPEN_FLAG3;
}

void AESlidingDoor::NotifyClosed()
{
	AEBaseDoor::NotifyClosed();
	ActorFlags3 &= ~SLIDE_OPEN_FLAG3;
}

AEInteractObject* AESlidingDoor::GetInteractionFor(AActor* Actor)
{
	if (AEInteractObject* Own = Cast<AEInteractObject>(InteractionZone)) return Own;
	return AEBaseDoor::GetInteractionFor(Actor);
}

void AESlidingDoor::GetAvailableInteractions(APawn* Pawn, FDoorUseEntry (&Entries)[DU_Count])
{
	(void)Pawn;
	if (DoorState == DS_Closed || DoorState == DS_Closing)
	{
		Entries[DU_Open].bEnabled = 1;
		Entries[DU_Open].Kind = DIK_SlideOpen;
		Entries[DU_Open].Text = Localize(TEXT("Interaction"), TEXT("DoorSlideOpen"), TEXT("HUD"));
	}
	else
	{
		Entries[DU_Close].bEnabled = 1;
		Entries[DU_Close].Kind = DIK_SlideClose;
		Entries[DU_Close].Text = Localize(TEXT("Interaction"), TEXT("DoorSlideClose"), TEXT("HUD"));
	}
}

void AESlidingDoor::TriggerDoor(AActor* Other, APawn* EventInstigator)
{
	AEBaseDoor::TriggerDoor(Other, EventInstigator);
	eventTrigger(Other, EventInstigator);
}

UBOOL AESlidingDoor::CanBeOpenedBy(AActor* Actor, AActor* Flag)
{
	if (Actor)
	{
		// A switch or an elevator does not open a door already on its way open.
		if ((Cast<AESwitchObject>(Actor) || Cast<AEElevatorPanel>(Actor)) && DoorState == DS_Opening) return 0;
		ActorFlags1 &= ~SLIDE_OPEN_FLAG1;
		ActorFlags3 |= SLIDE_OPEN_FLAG3;
	}
	return AEBaseDoor::CanBeOpenedBy(Actor, Flag);
}
