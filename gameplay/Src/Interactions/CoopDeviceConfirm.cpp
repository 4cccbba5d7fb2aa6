#include "gameplay/Interactions/CoopDeviceConfirm.h"

#include "core/Base/Names.h"
#include "engine/Level/Controller.h"
#include "engine/Level/LevelInfo.h"
#include "gameplay/Interactions/InteractionUsers.h"

namespace
{
	UBOOL CoopDeviceSideReady(AController* C) { return (appControllerFlags3Of(C) & CF3_AltComReady) != 0; }
}

void appConfirmCoopDevice(AController* User, UBOOL bValid, UBOOL bPartnerValid, const std::function<void()>& ConfirmOwnSide,
	const std::function<void()>& ConfirmBothSides)
{
	if (!User) return;
	// A level without its information plays outside a networked game: the headsets are there.
	if (!User->LevelInfo || User->LevelInfo->IsHeadSetPresent())
	{
		ConfirmOwnSide();
		return;
	}
	const UBOOL bPartnerWaiting = !CoopDeviceSideReady(appOtherPlayer(User));
	if (!CoopDeviceSideReady(User) && bValid)
	{
		INT Parm = bPartnerWaiting;
		User->RaiseEvent(FName(TEXT("AltComReady")), &Parm);
	}
	// The answer to "AltComReady" may have made the player ready at once.
	if (CoopDeviceSideReady(User) && !bPartnerWaiting && bValid && bPartnerValid)
	{
		User->RaiseEvent(FName(TEXT("PlayAltComGo")));
		ConfirmBothSides();
	}
}
