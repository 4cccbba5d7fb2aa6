// Items that record the events the inventory raises on them and answer
// CanAddThisItem as the test sets, a player controller that records what the
// inventory tells it, and a room with a holder pawn to carry them.
#pragma once

#include "../GameplayTestSupport.h"

#include "engine/Level/Controller.h"
#include "engine/Level/Pawn.h"
#include "gameplay/Inventory/EInventory.h"
#include "gameplay/Inventory/EInventoryItem.h"
#include "gameplay/Inventory/ESecondaryAmmo.h"
#include "gameplay/Inventory/EWeapon.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/CollisionHash.h"

#include <string>
#include <vector>

// What one event carried: its name and the item it named (none for others).
struct FInventoryEvent
{
	std::string Name;
	AActor* Receiver;
	AActor* Item;
	UBOOL bFlag;
};
using FInventoryLog = std::vector<FInventoryEvent>;

// The log every recorder of one test writes to, in the order things happened.
FInventoryLog& InventoryLog();

// Records one event; Accepts is how many more CanAddThisItem questions are
// answered yes (negative: all).
void RecordInventoryEvent(AActor* Receiver, FName Event, void* Parms, INT& Accepts);

#define INVENTORY_RECORDER \
	INT Accepts = -1; \
	void DeliverEvent(FName Event, void* Parms) override { RecordInventoryEvent(this, Event, Parms, Accepts); }

class AInventoryTestItem : public AEInventoryItem
{
	DECLARE_CLASS(AInventoryTestItem, AEInventoryItem, 0, GameplayTest)
	INVENTORY_RECORDER
};
class AInventoryTestRifle : public AInventoryTestItem
{
	DECLARE_CLASS(AInventoryTestRifle, AInventoryTestItem, 0, GameplayTest)
};
class AInventoryTestGrenade : public AESecondaryAmmo
{
	DECLARE_CLASS(AInventoryTestGrenade, AESecondaryAmmo, 0, GameplayTest)
	INVENTORY_RECORDER
};
class AInventoryTestPlayer : public APlayerController
{
	DECLARE_CLASS(AInventoryTestPlayer, APlayerController, 0, GameplayTest)
	INVENTORY_RECORDER
};

// A player's controller that aims from where the test says to where it says.
class AWeaponTestPlayer : public APlayerController
{
	DECLARE_CLASS(AWeaponTestPlayer, APlayerController, 0, GameplayTest)
	FVector FireStart;
	FVector Target;
	INT Fired = 0;
	void DeliverEvent(FName Event, void* Parms) override
	{
		if (Event == FName(TEXT("GetFireStart")) && Parms) *static_cast<FVector*>(Parms) = FireStart;
		else if (Event == FName(TEXT("GetTargetPosition")) && Parms) *static_cast<FVector*>(Parms) = Target;
		else if (Event == FName(TEXT("NotifyFiring"))) ++Fired;
	}
};

// A player's controller whose script-side members the weapons read: the
// reload-continue byte, and the events it was sent.
class AWeaponTestReloader : public AWeaponTestPlayer
{
	DECLARE_CLASS(AWeaponTestReloader, AWeaponTestPlayer, 0, GameplayTest)
	void StaticConstructor();
	BYTE bReloadContinue = 0;
	std::vector<std::string> Events;
	void DeliverEvent(FName Event, void* Parms) override
	{
		Events.push_back(coretest::Narrow(*Event));
		AWeaponTestPlayer::DeliverEvent(Event, Parms);
	}
};

// An actor in the shots' way that records the damage it takes.
class AWeaponTestTarget : public AActor
{
	DECLARE_CLASS(AWeaponTestTarget, AActor, 0, GameplayTest)
	std::vector<FShotDamageParms> Damage;
	void DeliverEvent(FName Event, void* Parms) override
	{
		if (Event == FName(TEXT("TakeDamage")) && Parms) Damage.push_back(*static_cast<FShotDamageParms*>(Parms));
	}
};

namespace gameplaytest
{
	class InventoryRoomTest : public GameplayRoomTest
	{
	protected:
		void SetUp() override
		{
			GameplayRoomTest::SetUp();
			InventoryLog().clear();
			Holder = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(0, 0, 0)));
			Inventory = static_cast<UEInventory*>(UObject::ConstructObject(UEInventory::StaticClass(), GTransientPackage));
			Inventory->Holder = Holder;
		}
		void TearDown() override
		{
			delete Inventory;
			GameplayRoomTest::TearDown();
		}
		// The holder in a player's hands (or an NPC's when bNpc).
		AController* ControlHolder(UBOOL bNpc)
		{
			AController* C = static_cast<AController*>(
				Place(bNpc ? AAIController::StaticClass() : AInventoryTestPlayer::StaticClass(), FVector(0, 0, 0)));
			C->Pawn = Holder;
			Holder->Controller = C;
			return C;
		}
		template <class T> T* Item(INT Quantity = 1, BYTE HandFlag = 1)
		{
			T* I = static_cast<T*>(Place(T::StaticClass(), FVector(10, 0, 0)));
			I->Quantity = Quantity;
			I->ItemFlags = HandFlag ? static_cast<DWORD>(IIF_HandItem) : 0u;
			I->Owner = Holder;
			I->HolderController = Holder->Controller;
			return I;
		}
		static INT Count(const char* Name)
		{
			INT N = 0;
			for (const FInventoryEvent& E : InventoryLog()) N += E.Name == Name;
			return N;
		}
		static std::vector<std::string> Names()
		{
			std::vector<std::string> Out;
			for (const FInventoryEvent& E : InventoryLog()) Out.push_back(E.Name);
			return Out;
		}
		std::vector<INT> Quantities(UClass* Class) const
		{
			std::vector<INT> Out;
			for (const FInventorySlot& S : Inventory->Slots)
				if (S.Items.Num() && S.Items(0)->GetClass() == Class)
					for (AEInventoryItem* I : S.Items) Out.push_back(I->Quantity);
			return Out;
		}

		// A cylinder of class T that shots meet (their channel answered with its primitive).
		template <class T> T* Collider(const FVector& At, FLOAT Radius, FLOAT Height)
		{
			T* A = static_cast<T*>(Place(T::StaticClass(), At));
			A->CollisionRadius = Radius;
			A->CollisionHeight = Height;
			A->OwnPrimitive = Cylinder;
			A->ActorFlags3 |= AF3_CollideActors;
			A->ChannelResponse[3] = 3;
			Level->CollisionHash->AddActor(A);
			return A;
		}

		APawn* Holder = nullptr;
		UEInventory* Inventory = nullptr;
	};
}
