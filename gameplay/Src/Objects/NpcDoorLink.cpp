// The NPCs' controllers open and close the doors on their way through this
// link: the AI sits below the doors and cannot see them itself.
#include "gameplay/Objects/EBaseDoor.h"

#include "ai/Skills/NpcDoorLink.h"
#include "engine/Level/Pawn.h"

namespace
{
	class FGameplayNpcDoorLink : public FNpcDoorLink
	{
	public:
		UBOOL IsUsable(AActor* Door) override
		{
			const AEBaseDoor* D = Cast<AEBaseDoor>(Door);
			return D && (D->DoorOptions & DO_CanOpen) != 0;
		}
		UBOOL IsOpen(AActor* Door) override
		{
			const AEBaseDoor* D = Cast<AEBaseDoor>(Door);
			return D && D->DoorState == DS_Open;
		}
		UBOOL Open(AActor* Door, APawn* Pawn) override
		{
			AEBaseDoor* D = Cast<AEBaseDoor>(Door);
			if (!D || !D->CanBeOpenedBy(Pawn, nullptr) || D->IsLockedFor(Pawn)) return 0;
			D->Instigator = Pawn;
			if (D->DoorState == DS_Closed || D->DoorState == DS_Closing) D->StartOpening();
			return 1;
		}
		void Close(AActor* Door, APawn* Pawn) override
		{
			AEBaseDoor* D = Cast<AEBaseDoor>(Door);
			if (!D) return;
			// The request tells the door's script who closed it; the door swings shut itself.
			D->CloseDoor(Pawn);
			D->StartClosing();
		}
	};

	FGameplayNpcDoorLink GNpcDoorLink;
	const UBOOL GNpcDoorLinkInstalled = (appSetNpcDoorLink(&GNpcDoorLink), 1);
}
