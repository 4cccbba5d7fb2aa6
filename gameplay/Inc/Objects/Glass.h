// Panes of glass: a pane breaks when something runs or is thrown into it fast
// enough (the break is damage to the pane, so the damage rules and script
// decide how it looks), and tells the sound how open it is. An
// electro-chromatic pane switches between clear and opaque over a transition,
// driven in groups by a trigger that stays unusable until every pane of a
// switch has finished.
#pragma once

#include "gameplay/Objects/EGameplayObject.h"
#include "gameplay/Objects/Switches.h"

class AEElectroChromaticTrigger;

// The damage kind a pane's break carries.
inline constexpr BYTE GLASS_BreakDamageKind = 69;
// A pawn breaks a pane only coming at it this obliquely, and this much faster than a thrown thing.
inline constexpr FLOAT GLASS_PawnMaxFacing = 0.5f;
inline constexpr FLOAT GLASS_PawnSpeedFactor = 1.5f;
// The latent poll that counts a pane's transition down.
inline constexpr INT GLASS_TransitionPoll = 1044;

class AEGlass : public AEGameplayObject
{
	DECLARE_CLASS(AEGlass, AEGameplayObject, 0, TesseraGameplay)
	void StaticConstructor();

	INT BreakSpeed = 0;
	// Set from script while the pane is shut behind something; a closed pane lets no sound through.
	FLOAT ClosureValue = 0.f;

	// A broken pane (no hit points left) breaks no more: what comes after passes through.
	void ProcessBump(AActor* Other) override;
	// Shut to a player looking at it through a remote-view device, and to all
	// while script holds it closed.
	FLOAT GetOpenness() override;
	// The speed the pane reads from a bumping actor: a gameplay object weighs by its mass against its class's.
	static FLOAT EffectiveSpeed(AActor* Other);
};

enum EChromaFlags : DWORD
{
	CHF_EnteringTranslucent = 0x1,
};

class AEElectroChromaticGlass : public AEGlass
{
	DECLARE_CLASS(AEElectroChromaticGlass, AEGlass, 0, TesseraGameplay)
	void StaticConstructor();

	FLOAT TransitionTime = 0.f;
	DWORD ChromaFlags = 0;
	AEElectroChromaticTrigger* ChromaTrigger = nullptr;

	// The latent wait of a switch: the state code holds until PollTransition ends it.
	void BeginTransition();
	void PollTransition(FLOAT DeltaSeconds);
	// How far the running transition has still to go, 0..1 (0 for a switch without time).
	FLOAT BlendValue() const;
	// The first viewport's renderer draws the pane's mesh with its blend, and gets its own back after.
	void PreRender() override;
	void PostRender() override;
};

class AEElectroChromaticTrigger : public AESwitchObject
{
	DECLARE_CLASS(AEElectroChromaticTrigger, AESwitchObject, 0, TesseraGameplay)
	void StaticConstructor();

	TArray<TArray<AEElectroChromaticGlass*>> GlassGroups;
	INT CurrentGroup = 0;
	INT GlassCount = 0;
	INT PendingGlasses = 0;

	void PostBeginPlay() override;
	// Switches the panes of CurrentGroup; a group index that names no group switches nothing.
	void SwitchGroup(UBOOL bTranslucent);
	// One pane of the running switch is done; the last one makes the trigger usable again.
	void GlassFinished();
};
