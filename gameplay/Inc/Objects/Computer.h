// AEComputerSystem: a computer of the level, whose screen lists the entries
// the player can open: the public ones always, the secured ones once its
// security has been hacked open; AEComputerKbrd: the keyboard beside it.
#pragma once

#include "gameplay/Objects/EGameplayObject.h"

class UComputerAccessComponent;

// Bits of AEComputerSystem::ComputerFlags.
enum EComputerFlags : DWORD
{
	CF_CannotShutDown = 0x1,
	CF_NoScreenView = 0x2,
	CF_Portable = 0x4,
	CF_NoMonitorNeeded = 0x8,
};

enum EComputerSecurityFlags : DWORD
{
	CSF_Hacked = 0x1,
};

// What the computer tells its user's HUD: its screen opens or closes.
enum { HUD_EVENT_COMPUTER_VIEW = 8, HUD_EVENT_HACKING_VIEW = 37 };

class AEComputerSystem : public AEGameplayObject
{
	DECLARE_CLASS(AEComputerSystem, AEGameplayObject, 0x100000, TesseraGameplay)
	void StaticConstructor();

	AActor* OwnedPart1 = nullptr;
	AActor* OwnedPart2 = nullptr;
	AActor* Monitor = nullptr;
	UObject* ScreenObject1 = nullptr;
	DWORD ComputerFlags = 0;
	UObject* ScreenObject2 = nullptr;
	UObject* ScreenObject3 = nullptr;
	TArray<UComputerAccessComponent*> PublicComponents;
	TArray<UComputerAccessComponent*> SecuredComponents;
	// The per-instance mesh data its mesh-instance queries answer from.
	UStaticMeshInstance* ComputerMeshInstance = nullptr;
	DWORD SecurityFlags = 0;

	// Takes its parts and monitor, binds, localises and lists its entries.
	void BeginPlayHook() override;
	void OnDestroyActor() override;
	void NotifyInteraction(INT Code, AController* User) override;
	void NotifyInteractionStop(AController* User) override;
	void OnHackResult(INT Code, AController* User) override;
	// A user still at the computer is let go before it is gone.
	void eventDestructed() override;
	void eventSetPower(UBOOL bOn, INT Param) override;

	// Sets the computer's mesh, and makes or resets its instance data for it.
	UBOOL SetStaticMesh(UObject* NewMesh);
	INT GetMeshInstanceFlags() override;
	void SetMeshInstanceFlags(INT Flags) override;
	// Only a computer usable without a monitor shows its mesh data.
	UBOOL HasMeshInstance() override { return ComputerMeshInstance && (ComputerFlags & CF_NoMonitorNeeded); }
	UBOOL HasMeshInstanceAlt() override { return HasMeshInstance(); }
	void GetMeshInstanceListA(const TArray<FColor>*& Out) override;
	void GetMeshInstanceListB(const TArray<TArray<FStaticMeshLightEntry>>*& Out) override;
	void ReleaseMeshInstance() override;

	// The monitor it had; Old is replaced by New when it is the monitor.
	AActor* ReplaceActorReference(AActor* Old, AActor* New);
	UBOOL IsHacked() const { return (SecurityFlags & CSF_Hacked) != 0; }
	// The entries the screen shows now.
	void GetShownComponents(TArray<UComputerAccessComponent*>& Out) const;
	// The screen offers the security access while it is closed and guards something.
	UBOOL OffersSecurityAccess() const { return !IsHacked() && SecuredComponents.Num() > 0; }
};

class AEComputerKbrd : public AEGameplayObject
{
	DECLARE_CLASS(AEComputerKbrd, AEGameplayObject, 0x100000, TesseraGameplay)
};
