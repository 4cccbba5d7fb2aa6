// The fire door's uses: the swinging door's, less stealth, and none of
// opening, bashing or breaking from its blocked side.
#include "gameplay/Objects/EFireDoor.h"

#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Pawn.h"

IMPLEMENT_CLASS(AEFireDoor)

namespace
{
	const UBOOL GFireDoorInstalled = appInstallStaticClassAccessor(TEXT("AEFireDoor"), &AEFireDoor::StaticClass);
	// BlockedSide: both sides.
	constexpr BYTE BOTH_SIDES = 3;
}

void AEFireDoor::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("BlockedSide"), CPP_PROPERTY_OFFSET(BlockedSide), NMK_Byte},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEFireDoor::GetAvailableInteractions(APawn* Pawn, FDoorUseEntry (&Entries)[DU_Count])
{
	AESwingingDoor::GetAvailableInteractions(Pawn, Entries);
	Entries[DU_Stealth].bEnabled = 0;
	if (BlockedSide == BOTH_SIDES || (Pawn && BlockedSide == GetSide(Pawn->Location, 0)))
		Entries[DU_Break].bEnabled = Entries[DU_Bash].bEnabled = Entries[DU_Open].bEnabled = 0;
}
