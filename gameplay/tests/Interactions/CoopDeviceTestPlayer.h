// A player of a two-player device whose script keeps the readiness flag as the
// handshake's events say, recording them in order ("AltComReady:1"), and the
// network's answer of which players wear a headset.
#pragma once

#include "GameplayTestSupport.h"

#include "engine/Level/Pawn.h"
#include "engine/Session/EngineServices.h"
#include "engine/Session/UnEngine.h"
#include "game/Pawns/EPlayerController.h"

#include <string>
#include <vector>

class ACoopDeviceTestPlayer : public AEPlayerController
{
	DECLARE_CLASS(ACoopDeviceTestPlayer, AEPlayerController, 0, GameplayTest)
	void StaticConstructor();

	AActor* CurrentInteraction = nullptr;
	DWORD ControllerFlags3 = 0;
	std::vector<std::string> Handshake;
	void DeliverEvent(FName Event, void* Parms) override;
};

struct FCoopDeviceTestVoices : FEngineNetworkBridge
{
	std::vector<UBOOL> Voices;
	UBOOL GetPlayerVoiceFlags(TArray<UBOOL>& Out) override
	{
		Out.Empty();
		for (UBOOL V : Voices) Out.AddItem(V);
		return 1;
	}
	// A networked co-operative game, with a headset on each player or not.
	void Networked(UBOOL bEveryHeadset)
	{
		GTheEngine->CoopSession = 1;
		GTheEngine->NetworkSession = 1;
		Voices = {1, bEveryHeadset};
	}
};
