// The thin co-operative interactions: the two halves of the rappel at the
// bottom of a rope, the hacking rope and the teammate-shoulders boost (script
// drives them), and the exit lines (the co-operative one cancels the
// readiness handshake).
#pragma once

#include "gameplay/Interactions/EInteractObject.h"

enum ECoopRappelFlags : DWORD
{
	CRF_HeightsClose = 0x1, // the two players' heights differ by at most 400 units
};

// Both rappel halves end with this cylinder, whatever the designer gave them.
#define COOP_RAPPEL_RADIUS 50.f
#define COOP_RAPPEL_HEIGHT 10.f

class AECoopRplBtmInit : public AECoopInteractObject
{
	DECLARE_CLASS(AECoopRplBtmInit, AECoopInteractObject, 0, Tessera)

	INT ScriptWord = 0;
	AEInteractObject* ReleasedInteraction = nullptr;
	FLOAT RoomRight = 0.f;
	FLOAT RoomLeft = 0.f;
	DWORD RappelFlags = 0;
	INT VolumeValue = 0;

	void PostBeginPlay() override;
	UBOOL IsReachable() override { return 0; }
	void AddInteractItems(TArray<FInteractionText>& Out, AController* User) override { (void)Out; (void)User; }
	void Interact(AController* User) override;
	void StopInteract(AController* User) override;
	UBOOL CanCoopInteract() override { return 1; }
};

class AECoopRplBtmFinish : public AECoopInteractObject
{
	DECLARE_CLASS(AECoopRplBtmFinish, AECoopInteractObject, 0, Tessera)

	void PostBeginPlay() override;
	UBOOL IsReachable() override { return 0; }
	// Only while the partner waits in the rappel's start state.
	void InitInteract(AController* User, BYTE Kind) override;
	UBOOL CanCoopInteract() override { return 1; }
};

class AECoopHackRope : public AECoopInteractObject
{
	DECLARE_CLASS(AECoopHackRope, AECoopInteractObject, 0, Tessera)
	INT ScriptWord = 0;
	INT VolumeValue = 0;
	TArray<INT> ScriptEntries;
	UBOOL IsReachable() override { return 0; }
	void AddInteractItems(TArray<FInteractionText>& Out, AController* User) override { (void)Out; (void)User; }
};

class AECoopTeammateShoulders : public AECoopInteractObject
{
	DECLARE_CLASS(AECoopTeammateShoulders, AECoopInteractObject, 0, Tessera)
	TArray<INT> ScriptEntries;
	UBOOL IsReachable() override { return 0; }
	void AddInteractItems(TArray<FInteractionText>& Out, AController* User) override { (void)Out; (void)User; }
};

class AEExitInteraction : public AEInteractObject
{
	DECLARE_CLASS(AEExitInteraction, AEInteractObject, 0, Tessera)
};

class AECoopExitInteraction : public AEExitInteraction
{
	DECLARE_CLASS(AECoopExitInteraction, AEExitInteraction, 0, Tessera)
	INT ScriptWord = 0;
};
