/*
 * Brings a two-player lock-step game to where it can start: a simulation already there is taken as
 * it is, otherwise it waits for the partner's player and then sets the simulation up, telling the
 * caller which of the two failed.
 */
#include "netbridge/Bridge/LockStepGameSetup.h"

#include "BridgePump.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "netbridge/Bridge/LockStepPlay.h"

ELockStepSetup appSetUpLockStepGame(double PartnerWaitSeconds)
{
	using GameNet::UnZanthe;
	GameNet::LockStepPlay* Play = UnZanthe::GetLockStepPlay();
	if (Play && Play->GetSimulation()) return ELockStepSetup::Ready;
	// The bridge's pump publishes this station's record; the partner's
	// arrives once it is in the session too.
	if (!appPumpBridgeUntil([] { return UnZanthe::GetNumPlayers(false) >= static_cast<GameNet::int32>(LockStepGameStations); }, PartnerWaitSeconds))
		return ELockStepSetup::NoPartner;
	// Has its own time limit, apart from the partner's wait.
	if (!UnZanthe::SetupSyncSim(LockStepGameStations, UnZanthe::SessionSetupTimeoutMs)) return ELockStepSetup::NoSimulation;
	if (GLog)
		GLog->Logf(NAME_Init, TEXT("The lock-step game of two players is set up as %s"), UnZanthe::IsSessionMaster() ? TEXT("host") : TEXT("joiner"));
	return ELockStepSetup::Ready;
}
