// The small gameplay classes: script gives them their roles; natively the
// power box powers its objects, the listener releases what it holds, a pool
// of puddles carries electric damage, an NPC's hat can be knocked off, a
// scaling actor grows and shrinks, and the furniture sends its pattern event.
#pragma once

#include "core/Base/Strings.h"
#include "engine/Level/SmallActors.h"
#include "gameplay/Objects/EGameplayObject.h"

class AEAlarmPanelObject : public AEGameplayObject
{
	DECLARE_CLASS(AEAlarmPanelObject, AEGameplayObject, 0, Tessera)
	INT ScriptWord = 0;
};

class AEAccessory : public AEGameplayObject
{
	DECLARE_CLASS(AEAccessory, AEGameplayObject, 0, Tessera)
	BYTE AccessoryAttachKind = 0;

	// The accessory remembers how it was last carried.
	void AttachToPawn(APawn* Pawn, const FPawnAttachment& Info) override;
};

// The hat an NPC wears on a bone until a hit knocks it off. The NPC sets
// the three values when it puts the hat on; script reads them once the hat
// falls.
class AEHat : public AEAccessory
{
	DECLARE_CLASS(AEHat, AEAccessory, 0, TesseraGameplay)
	void StaticConstructor();

	BYTE HatState = 0;
	FLOAT HatBounce = 0.f;
	FLOAT HatSpin = 0.f;
};

enum EPowerBoxFlags : DWORD
{
	PBF_PowerOn = 0x1,
};

class AEPowerBox : public AEGameplayObject
{
	DECLARE_CLASS(AEPowerBox, AEGameplayObject, 0, Tessera)
	void StaticConstructor();

	TArray<AEGameplayObject*> PoweredObjects;
	DWORD PowerBoxFlags = 0;

	// Every powered object follows the box from here on, whatever source it had.
	void PostBeginPlay() override;
	UBOOL IsPowered() override { return (PowerBoxFlags & PBF_PowerOn) != 0; }
	void SetPower(UBOOL bOn, INT Param);
};

enum EGOListenerReleaseMode : BYTE
{
	GLR_AsGiven = 0,
	GLR_Facing = 1,
};

class AEGOListener : public AActor
{
	DECLARE_CLASS(AEGOListener, AActor, 0, Tessera)
	void StaticConstructor();

	INT ScriptWord = 0;
	TArray<AActor*> ListenedObjects;
	BYTE ReleaseMode = GLR_AsGiven;
	FLOAT ReleaseThreshold = 0.f;

	// A strong enough impulse frees every listened object and empties the list.
	void ReleaseObjects(const FVector& Position, const FVector& Ignored, const FVector& Impulse);
};

class AEVolumeTrigger : public ATrigger
{
	DECLARE_CLASS(AEVolumeTrigger, ATrigger, 0, Tessera)
};

class AEHelpNote : public AActor
{
	DECLARE_CLASS(AEHelpNote, AActor, 0, Tessera)
	FString NoteText;
};

class AEFurniture : public AActor
{
	DECLARE_CLASS(AEFurniture, AActor, 0, Tessera)
	void StaticConstructor();

	FName PatternName;
	FName PatternLabel;

	// Only with both names set.
	void SendPatternEvent();
};

enum { PUDDLE_DAMAGE_KIND = 4 };

class AEPuddle : public AActor
{
	DECLARE_CLASS(AEPuddle, AActor, 0, TesseraGameplay)
	void StaticConstructor();

	TArray<AActor*> PuddleActors;
	AEPuddle* NextPuddle = nullptr;
	UObject* RenderObject = nullptr;
	BYTE RenderScale255 = 0;
	BYTE RenderScale64 = 0;

	// Electric damage through the pool: every puddle of the chain or ring once,
	// even when a link loops back into the middle of it.
	void DamagePool(INT Damage, APawn* DamageInstigator, const FVector& HitLocation, const FVector& HitNormal,
		const FVector& Momentum, BYTE DamageKind, INT Extra);
};

enum EScaleMode : BYTE
{
	SM_Idle = 0,
	SM_Growing = 1,
	SM_Shrinking = 2,
};

enum EScaleOptions : DWORD
{
	SO_DestroyWhenShrunk = 0x1,
};

class AEScalingActor : public AActor
{
	DECLARE_CLASS(AEScalingActor, AActor, 0, TesseraGameplay)
	void StaticConstructor();

	BYTE ScaleMode = SM_Idle;
	FLOAT GrowTime = 0.f;
	FLOAT ShrinkTime = 0.f;
	DWORD ScaleOptions = 0;

	void PostBeginPlay() override;
	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	void SetScaleMode(BYTE Mode);

private:
	void Vanish();
};
