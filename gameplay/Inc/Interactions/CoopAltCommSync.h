// AECoopAltCommSync: the readiness handshake before a co-operative move the
// dispatch prepared: the first player asks and waits (offered a way out), the
// second answers and both prepared moves start at the same moment.
#pragma once

#include "gameplay/Interactions/EInteractObject.h"

class AECoopExitInteraction;

// Bit of a co-operative interaction's flag word: its start is the synchronised one.
constexpr DWORD CIF_SyncStart = 0x4;

class AECoopAltCommSync : public AEInteractObject
{
	DECLARE_CLASS(AECoopAltCommSync, AEInteractObject, 0, Tessera)

	AECoopExitInteraction* ExitInteraction = nullptr;
	INT ScriptWord = 0;

	void AddInteractItems(TArray<FInteractionText>& Out, AController* User) override;
	void InitInteract(AController* User, BYTE Kind) override;
	void StopInteract(AController* User) override;
};
