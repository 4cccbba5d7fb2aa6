// The NPCs' controllers open and close the doors on their way through this
// link: the AI sits below the doors and cannot see them itself.
#include "gameplay/Objects/EBaseDoor.h"
#include "gameplay/Interactions/DoorInteractions.h"
#include "gameplay/Interactions/EInteractObject.h"

#include "ai/Skills/NpcDoorLink.h"
#include "engine/Level/Controller.h"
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
		INT Kind(AActor* Door) override
		{
			const AEBaseDoor* D = Cast<AEBaseDoor>(Door);
			return D ? D->DoorKind : -1;
		}
		UBOOL Refuses(AActor* Door, APawn* Pawn) override
		{
			AEBaseDoor* D = Cast<AEBaseDoor>(Door);
			return !D || !D->CanBeOpenedBy(Pawn, nullptr) || D->IsLockedFor(Pawn);
		}
		void StartInteraction(AActor* Door, AController* Controller) override
		{
			AEBaseDoor* D = Cast<AEBaseDoor>(Door);
			AEInteractObject* Use = D && Controller ? D->GetInteractionFor(Controller->Pawn) : nullptr;
			if (!Use) return;
			// The kind of door says how it opens and closes (a sliding door slides).
			FDoorUseEntry Entries[DU_Count];
			Entries[DU_Open].Kind = DIK_Open;
			Entries[DU_Close].Kind = DIK_Close;
			D->GetAvailableInteractions(Controller->Pawn, Entries);
			Use->InitInteract(Controller, Entries[D->DoorState != DS_Open ? DU_Open : DU_Close].Kind);
		}
	};

	FGameplayNpcDoorLink GNpcDoorLink;
	const UBOOL GNpcDoorLinkInstalled = (appSetNpcDoorLink(&GNpcDoorLink), 1);
}
