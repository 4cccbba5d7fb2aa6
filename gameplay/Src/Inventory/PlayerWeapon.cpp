#include "gameplay/Inventory/PlayerWeapon.h"
#include "../ScriptMembers.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/NativeRegistry.h"
#include "core/Object/UnFunction.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "game/Rules/ScriptClassBuilder.h"
#include "gameplay/Inventory/EHandGun.h"
#include "gameplay/Inventory/EInventory.h"
#include "gameplay/Rules/EMissionManager.h"

namespace
{
	DOUBLE LevelTime(AActor* A) { return A->Level ? A->Level->TimeSeconds : 0.0; }

	APlayerController* FirstPlayer(ULevel* Level)
	{
		for (INT i = 0; i < Level->Actors.Num(); ++i)
		{
			APlayerController* C = Cast<APlayerController>(Level->Actors(i));
			if (C && !C->IsPendingDelete() && C->Pawn) return C;
		}
		return nullptr;
	}

	// The weapon joins the player's inventory and, being a hand item, his hand.
	UBOOL GiveTo(AEWeapon* W, APlayerController* C)
	{
		UEInventory* Inventory = appInventoryOf(C->Pawn, 1);
		if (!Inventory) return 0;
		W->HolderController = C;
		W->SetOwner(C->Pawn);
		Inventory->AddItem(W);
		Inventory->SelectItem(W);
		// A hand gun found on the map is loaded as the player's loadout says: the mission gave him his loadout before he held it.
		if (UEMissionManager* Mission = Cast<AEHandGun>(W) ? appMissionManagerOf(C) : nullptr) Mission->ApplyLoadoutToHandGun(W);
		// In the hand, the player's movement and shots widen its spread.
		W->WeaponFlags |= WF_UpdateAccuracy;
		W->AccuracyFlags |= WF_AccuracyActive;
		GLog->Logf(TEXT("The weapon: %s takes %s at %.2f s, %i of %i rounds loaded"), C->GetName(), W->GetName(), LevelTime(W),
			W->ClipAmmo, W->Ammo);
		return 1;
	}

	void LogShot(AEWeapon* W, AController* C)
	{
		const FVector& At = W->LastHitLocation;
		GLog->Logf(TEXT("The weapon: %s fires %s at %.2f s and hits %s at (%.0f, %.0f, %.0f), %i of %i rounds left"), C->GetName(),
			W->GetName(), LevelTime(W), W->LastHitActor ? W->LastHitActor->GetName() : TEXT("nothing"), At.X, At.Y, At.Z, W->ClipAmmo,
			W->Ammo);
	}

	void intAGHHandGunexecTick(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Stack;
		(void)Result;
		if (AEWeapon* W = Cast<AEWeapon>(Self)) appPlayerWeaponFrame(W);
	}

	FNativeSymbol GPlayerWeaponSymbols[] = {
		{TEXT("intAGHHandGunexecTick"), &intAGHHandGunexecTick},
		{nullptr, nullptr},
	};

	void* FindPlayerWeaponSymbol(const TCHAR* Symbol) { return appFindNativeSymbolIn(GPlayerWeaponSymbols, Symbol); }

	const UBOOL GPlayerWeaponSymbolsInstalled = appInstallNativeSymbolLookup(&FindPlayerWeaponSymbol);
}

UBOOL appBuildPlayerWeaponClass(UObject* Package, FString& Error)
{
	UClass* Class = appNewGameScriptClass(Package, {PLAYER_HANDGUN_CLASS, TEXT("AEHandGun")}, Error);
	if (!Class) return 0;
	FScriptClassBuilder B(Package, Class);
	// The fire button's state when the weapon last looked: it fires on a press, not while held.
	B.Property<UByteProperty>(Class, TEXT("bFireHeld"), 0);
	B.Property<UFloatProperty>(B.Event(TEXT("Tick")), TEXT("DeltaTime"), SCRIPTPARM_In);
	B.Finish();
	return 1;
}

UBOOL appFireButtonOf(AController* C)
{
	const BYTE* Button = appScriptMemberSlot<BYTE>(C, TEXT("bFire"), UByteProperty::StaticClass());
	return Button && *Button != 0;
}

void appPlayerWeaponFrame(AEWeapon* W)
{
	if (!W || !W->Level || W->IsPendingDestroy()) return;
	APlayerController* C = Cast<APlayerController>(W->HolderController);
	if (!C)
	{
		C = FirstPlayer(W->Level);
		if (!C || !GiveTo(W, C)) return;
	}
	APawn* Pawn = C->Pawn;
	if (!Pawn) return;
	// Not on a bone yet: the weapon rides at the holder's right hand, turned with his view.
	const FRotator Yaw(0, C->Rotation.Yaw, 0);
	const FVector Hand = Yaw.Vector() * PLAYER_HANDGUN_HandOffset.X + FRotator(0, C->Rotation.Yaw + 16384, 0).Vector() * PLAYER_HANDGUN_HandOffset.Y +
		FVector(0.f, 0.f, PLAYER_HANDGUN_HandOffset.Z);
	W->Level->FarMoveActor(W, Pawn->Location + Hand, 0, 1);
	W->SetRotation(C->Rotation);

	BYTE* Held = appScriptMemberSlot<BYTE>(W, TEXT("bFireHeld"), UByteProperty::StaticClass());
	const UBOOL bPressed = appFireButtonOf(C);
	const UBOOL bWasHeld = Held && *Held;
	if (Held) *Held = bPressed ? 1 : 0;
	if (!bPressed || bWasHeld) return;
	// Only the weapon in the hand fires.
	UEInventory* Inventory = appInventoryOf(Pawn, 0);
	if (!Inventory || Inventory->HandItem != W) return;
	if (W->ClipAmmo <= 0)
	{
		// A press on an empty clip reloads it from what is carried.
		W->FillClip();
		GLog->Logf(TEXT("The weapon: %s reloads %s at %.2f s, %i of %i rounds loaded"), C->GetName(), W->GetName(), LevelTime(W),
			W->ClipAmmo, W->Ammo);
		return;
	}
	if (W->Fire()) LogShot(W, C);
}
