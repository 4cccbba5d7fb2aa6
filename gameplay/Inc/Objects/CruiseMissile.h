// AECruiseMissile: a two-player device. Its hatch slides open, two players at
// its two sides each pick the right one of four choices on a head panel and
// confirm, the second within a countdown from the first, and its payload
// rises; a wrong confirmation or a countdown run out ends the missile.
#pragma once

#include "gameplay/Objects/DevicePart.h"
#include "gameplay/Objects/EGameplayObject.h"

class AECruiseMissileHead;
class AEKeyPad;
class AEMissileInteraction;
class USound;

enum EMissileState : BYTE
{
	MISSILE_Closed = 0,
	MISSILE_Opening = 1,
	MISSILE_Open = 2,
	MISSILE_Closing = 3,
	MISSILE_Destroyed = 4,
	MISSILE_PayloadRising = 5,
};

enum EMissileConfirmFlags : DWORD
{
	// One head is confirmed; the countdown for the other runs.
	MISSILECF_OneConfirmed = 0x1,
};

enum EMissileDoneFlags : DWORD
{
	MISSILEDF_BothConfirmed = 0x1,
};

inline constexpr INT MISSILE_ChoiceCount = 4;

class AECruiseMissile : public AEGameplayObject
{
	DECLARE_CLASS(AECruiseMissile, AEGameplayObject, 0x100000, TesseraGameplay)
	void StaticConstructor();

	FDevicePart HatchDesc;
	FDevicePart PayloadDesc;
	AEGameplayObject* Hatch = nullptr;
	AEGameplayObject* Payload = nullptr;
	AEKeyPad* Keypad = nullptr;
	AECruiseMissileHead* Head1 = nullptr;
	AECruiseMissileHead* Head2 = nullptr;
	AEMissileInteraction* Interaction1 = nullptr;
	AEMissileInteraction* Interaction2 = nullptr;
	INT RequiredChoice1 = 0;
	INT RequiredChoice2 = 0;
	DWORD ConfirmFlags = 0;
	FLOAT Countdown = 0.f;
	DWORD DoneFlags = 0;
	BYTE MissileState = MISSILE_Closed;
	FLOAT HatchTravel = 0.f;
	FLOAT PayloadTravel = 0.f;
	FLOAT Progress = 0.f;
	USound* StartSound = nullptr;
	USound* ConfirmSound = nullptr;
	USound* BumpSound = nullptr;

	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	void OnDestroyActor() override;
	void ProcessBump(AActor* Other) override;
	void PostBeginPlay() override;
	UBOOL CollectVisibleMeshes(TArray<UStaticMesh*>& List, const FZoneMask& Mask) override;
	void SetupObject() override;

	void SetMissileState(BYTE State);
	// The choice Head must confirm: the first required choice for Head1, else the second.
	INT GetHeadChoice(const AECruiseMissileHead* Head) const;
	// Head's choice confirmed: wrong, it ends the missile; the first right one
	// starts the countdown, the second raises the payload.
	void ConfirmHead(AECruiseMissileHead* Head);
	// Ends the missile: its interactions go and script's "DestroyObject" follows.
	void DestroyMissile();
	UBOOL IsDone() const { return (DoneFlags & MISSILEDF_BothConfirmed) != 0; }

private:
	void PlacePart(AEGameplayObject*& Slot, UClass* Class, const FDevicePart& Desc, AActor* Base);
	void SpawnInteraction(AEMissileInteraction*& Slot, INT Side, UClass* Class);
	void RemoveInteractions();
};
