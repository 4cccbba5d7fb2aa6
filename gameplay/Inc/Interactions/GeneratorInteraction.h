// AEGeneratorInteraction: switches a generator, or pierces it with the
// player's tool (which breaks it and ends the interaction for good).
#pragma once

#include "gameplay/Interactions/EInteractObject.h"

class AEGenerator;

enum EGeneratorUse : BYTE
{
	GU_Switch = 0,
	GU_Pierce = 1,
};

// A player faces the generator's front within this cosine.
inline constexpr FLOAT GENERATOR_FrontCosine = 0.7f;
inline constexpr INT GENERATOR_PierceDamageType = 9;
// An NPC stands this much further off.
inline constexpr FLOAT GENERATOR_NpcStandOff = 30.f;

class AEGeneratorInteraction : public AEInteractObject
{
	DECLARE_CLASS(AEGeneratorInteraction, AEInteractObject, 0, TesseraGameplay)
	void StaticConstructor();

	AEGenerator* Generator = nullptr;
	BYTE GeneratorKind = GU_Switch;

	void PostBeginPlay() override;
	UBOOL IsReachable() override;
	void AddInteractItems(TArray<FInteractionText>& Out, AController* User) override;
	void InitInteract(AController* User, BYTE Kind) override;
	void Interact(AController* User) override;
	void StopInteract(AController* User) override;
	void SetPawnPosition(APawn* UserPawn) override;
};
