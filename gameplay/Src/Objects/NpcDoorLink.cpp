// The NPCs' controllers ask the doors they meet whether they may open them
// through this link: the AI sits below the doors and cannot see them itself.
#include "gameplay/Objects/EBaseDoor.h"

#include "ai/Skills/NpcDoorLink.h"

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
	};

	FGameplayNpcDoorLink GNpcDoorLink;
	const UBOOL GNpcDoorLinkInstalled = (appSetNpcDoorLink(&GNpcDoorLink), 1);
}
