// AETurretInteraction: the turret console's use: switch the turret on or off,
// toggle its friend-or-foe identification, or hack the console.
#pragma once

#include "gameplay/Interactions/EInteractObject.h"

class AEBaseTurret;
class AETurretConsole;

enum ETurretUse : BYTE
{
	TUU_Toggle = 0,
	TUU_FriendOrFoe = 1,
	TUU_Hack = 99,
};

// The turret's notice categories with friend-or-foe identification on (it
// keeps to players) and off (it keeps NPC targets too).
inline constexpr BYTE TURRET_IdentifyingCategory = 2;
inline constexpr BYTE TURRET_AnyTargetCategory = 3;
// The user stands this many collision radii in front of the console.
inline constexpr FLOAT TURRET_ConsoleStandOff = 1.9f;

class AETurretInteraction : public AEInteractObject
{
	DECLARE_CLASS(AETurretInteraction, AEInteractObject, 0x100000, TesseraGameplay)
	void StaticConstructor();

	AETurretConsole* TurretConsole = nullptr;
	BYTE TurretKind = TUU_Toggle;

	void PostBeginPlay() override;
	void AddInteractItems(TArray<FInteractionText>& Out, AController* User) override;
	void InitInteract(AController* User, BYTE Kind) override;
	void Interact(AController* User) override;
	void SetPawnPosition(APawn* UserPawn) override;

	// The category a friend-or-foe toggle gives: 2 and 3 alternate, anything else becomes 2.
	static BYTE ToggledCategory(BYTE Category) { return Category == TURRET_IdentifyingCategory ? TURRET_AnyTargetCategory : TURRET_IdentifyingCategory; }
	AEBaseTurret* Turret() const;
};
