// The inventory through the engine's own map and save files: a holder's
// stacks, selections and the item selected before come back from a saved game
// as they were saved, so do a carried main gun's rounds, its mounted
// attachments and their cartridges, and a save whose slots were damaged comes
// back with only what keeps the slots' rules.
#include "InventoryTestSupport.h"
#include "Session/TestMapFixture.h"

#include "game/Pawns/EPawn.h"
#include "gameplay/Inventory/ELauncherAttach.h"
#include "gameplay/Inventory/EMainGun.h"
#include "gameplay/Inventory/EScopeAttachment.h"
#include "gameplay/Inventory/EShotgunAttach.h"
#include "game/Pawns/EPlayerController.h"
#include "gameplay/Rules/TravelRecords.h"

#include <map>

namespace
{
	AEPawn* HolderOf(ULevel* Level)
	{
		for (INT i = 0; Level && i < Level->Actors.Num(); ++i)
			if (AEPawn* P = Cast<AEPawn>(Level->Actors(i))) return P;
		return nullptr;
	}

	// Each slot as its class name and its items' Quantity values.
	std::map<std::string, std::vector<INT>> Layout(UEInventory* Inventory)
	{
		std::map<std::string, std::vector<INT>> Out;
		for (const FInventorySlot& S : Inventory->Slots)
		{
			std::vector<INT>& Q = Out[S.Items.Num() && S.Items(0) ? coretest::Narrow(*S.Items(0)->GetClass()->GetFName()) : "?"];
			for (AEInventoryItem* I : S.Items) Q.push_back(I ? I->Quantity : -1);
		}
		return Out;
	}

	std::string ClassOf(UObject* O) { return O ? coretest::Narrow(*O->GetClass()->GetFName()) : "none"; }
}

class InventorySaveGame : public maptest::LoadMapRoundTrip
{
protected:
	void SetUp() override
	{
		maptest::LoadMapRoundTrip::SetUp();
		SaveFile = maptest::Wide(Env.Dir / "Inventory.sav");
	}

	// The map: a holder pawn whose (empty) inventory the map stores with it.
	ULevel* LoadHolderMap(const TCHAR* Name)
	{
		FURL URL;
		URL.Map = maptest::Wide(WriteMap(Name, 0, [](maptest::FTestMap& Map) {
			AEPawn* P = Map.Add<AEPawn>();
			UEInventory* I = static_cast<UEInventory*>(UObject::ConstructObject(UEInventory::StaticClass(), Map.Package));
			P->Inventory = I;
			I->Holder = P;
		})).c_str();
		FString Error;
		FLoadedLevel* Loaded = static_cast<FLoadedLevel*>(Engine->LoadMap(URL, Error));
		return Loaded ? Loaded->GetLevel() : nullptr;
	}

	static AEInventoryItem* Spawn(ULevel* Level, UClass* Class, INT Quantity, UBOOL bHand)
	{
		AEInventoryItem* I = Cast<AEInventoryItem>(Level->SpawnActor(Class, NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0), nullptr, 1));
		EXPECT_NE(nullptr, I);
		if (I)
		{
			I->Quantity = Quantity;
			I->ItemFlags = bHand ? static_cast<DWORD>(IIF_HandItem) : 0u;
		}
		return I;
	}

	UEInventory* Reload()
	{
		EXPECT_TRUE(Engine->LoadGame(reinterpret_cast<const TCHAR*>(SaveFile.c_str())));
		AEPawn* P = HolderOf(static_cast<FLoadedLevel*>(Engine->GLevel)->GetLevel());
		EXPECT_NE(nullptr, P);
		return P ? Cast<UEInventory>(P->Inventory) : nullptr;
	}

	std::u16string SaveFile;
};

TEST_F(InventorySaveGame, StacksAndSelectionsComeBackAsTheyWereSaved)
{
	ULevel* Level = LoadHolderMap(TEXT("InventoryMap"));
	ASSERT_NE(nullptr, Level);
	AEPawn* P = HolderOf(Level);
	ASSERT_NE(nullptr, P);
	UEInventory* Inventory = Cast<UEInventory>(P->Inventory);
	ASSERT_NE(nullptr, Inventory) << "the map stores the inventory with its holder";
	AEInventoryItem* Rifle = Spawn(Level, AInventoryTestRifle::StaticClass(), 1, 1);
	AEInventoryItem* Pistols = Spawn(Level, AInventoryTestItem::StaticClass(), 3, 1);
	AEInventoryItem* Grenades = Spawn(Level, AInventoryTestGrenade::StaticClass(), 2, 0);
	Inventory->AddItem(Rifle);
	Inventory->AddItem(Pistols);
	Inventory->AddItem(Grenades);
	Inventory->SelectItem(Rifle);
	// The pistols by their slot (the rifle derives from their class and its slot
	// comes first); a copy takes its flags from its class, which script gives.
	Inventory->Slots(1).Items.Last()->ItemFlags = IIF_HandItem;
	Inventory->SelectItem(Inventory->Slots(1).Items.Last());
	ASSERT_EQ(Rifle, Inventory->PreviousItem);
	Inventory->SelectItem(Inventory->GetItemByClassName(AInventoryTestGrenade::StaticClass()->GetFName()));
	Inventory->Slots(1).Extra = 77;
	const auto Saved = Layout(Inventory);
	ASSERT_EQ(3u, Saved.size());
	ASSERT_TRUE(Engine->SaveGame(reinterpret_cast<const TCHAR*>(SaveFile.c_str())));
	Inventory->RemoveAll();

	UEInventory* Loaded = Reload();
	ASSERT_NE(nullptr, Loaded);
	EXPECT_EQ(Saved, Layout(Loaded));
	ASSERT_EQ(3, Loaded->Slots.Num());
	EXPECT_EQ(77, Loaded->Slots(1).Extra) << "script's word travels with its slot";
	EXPECT_EQ(Loaded->Slots(1).Items.Last(), Loaded->HandItem) << "the top of the pistols";
	EXPECT_EQ(Loaded->GetItemByClassName(AInventoryTestGrenade::StaticClass()->GetFName()), Loaded->SecondaryItem);
	EXPECT_EQ(Loaded->Slots(0).Items(0), Loaded->PreviousItem);
	EXPECT_EQ("InventoryTestRifle", ClassOf(Loaded->PreviousItem));
	EXPECT_EQ(HolderOf(static_cast<FLoadedLevel*>(Engine->GLevel)->GetLevel()), Loaded->Holder);
	// The loaded inventory goes on working: its stacks still grow and shrink.
	Loaded->RemoveItem(Loaded->HandItem, 1, 0);
	EXPECT_EQ(2, Loaded->CountOf(AInventoryTestItem::StaticClass()));
}

TEST_F(InventorySaveGame, AMainGunComesBackWithItsRoundsAndItsAttachments)
{
	ULevel* Level = LoadHolderMap(TEXT("GunMap"));
	ASSERT_NE(nullptr, Level);
	UEInventory* Inventory = Cast<UEInventory>(HolderOf(Level)->Inventory);
	ASSERT_NE(nullptr, Inventory);
	AEMainGun* Gun = Cast<AEMainGun>(Spawn(Level, AEMainGun::StaticClass(), 1, 1));
	ASSERT_NE(nullptr, Gun);
	Gun->ClipCapacity = 30;
	Gun->ClipAmmo = 17;
	Gun->Ammo = 77;
	Gun->FireModeIndex = 1;
	Gun->AttachLoadout(0, 0, 1, 1);
	ASSERT_NE(nullptr, Gun->SniperAttachment);
	ASSERT_NE(nullptr, Gun->ShotgunAttachment);
	Gun->SwapAttachments();
	ASSERT_EQ(Gun->ShotgunAttachment, Gun->ActiveAttachment) << "the swap made the second one active";
	Gun->SniperAttachment->Magazine = {3, 5, 11, 2};
	Gun->ShotgunAttachment->Magazine = {4, 6, 9, 0};
	Inventory->AddItem(Gun);
	Inventory->SelectItem(Gun);
	ASSERT_EQ(Gun, Inventory->HandItem);
	ASSERT_TRUE(Engine->SaveGame(reinterpret_cast<const TCHAR*>(SaveFile.c_str())));
	// What the save must bring back, not what is still here.
	Gun->Ammo = 0;
	Gun->SniperAttachment->Magazine.TotalAmmo = 0;

	UEInventory* Loaded = Reload();
	ASSERT_NE(nullptr, Loaded);
	AEMainGun* Back = Cast<AEMainGun>(Loaded->HandItem);
	ASSERT_NE(nullptr, Back) << "the gun is held again";
	EXPECT_EQ(1, Loaded->Slots.Num());
	INT Clip = 0, Total = 0;
	ASSERT_TRUE(Back->GetAmmo(Clip, Total));
	EXPECT_EQ(17, Clip);
	EXPECT_EQ(77, Total);
	EXPECT_EQ(30, Back->ClipCapacity);
	EXPECT_EQ(1, Back->FireModeIndex);
	EXPECT_EQ(nullptr, Back->Foregrip);
	EXPECT_EQ(nullptr, Back->Launcher);
	ASSERT_NE(nullptr, Back->SniperAttachment);
	ASSERT_NE(nullptr, Back->ShotgunAttachment);
	EXPECT_EQ(Back->ShotgunAttachment, Back->ActiveAttachment);
	EXPECT_EQ(Back->SniperAttachment, Back->OtherAttachment);
	EXPECT_NE(nullptr, Back->ReflexSight);
	EXPECT_EQ(Back, Back->SniperAttachment->Owner) << "the attachments still ride on the gun";
	const FCartridgeMagazine& S = Back->SniperAttachment->Magazine;
	EXPECT_EQ((std::vector<INT>{3, 5, 11, 2}), (std::vector<INT>{S.ClipAmmo, S.ClipCapacity, S.TotalAmmo, S.Extra}));
	const FCartridgeMagazine& G = Back->ShotgunAttachment->Magazine;
	EXPECT_EQ((std::vector<INT>{4, 6, 9, 0}), (std::vector<INT>{G.ClipAmmo, G.ClipCapacity, G.TotalAmmo, G.Extra}));
	// The active attachment's counters are what the gun reports for it.
	ASSERT_TRUE(Back->GetAttachmentAmmo(Clip, Total));
	EXPECT_EQ(4, Clip);
	EXPECT_EQ(5, Total) << "what is carried beside the loaded cartridges";
}

TEST_F(InventorySaveGame, ADamagedSaveComesBackWithOnlyWhatKeepsTheRules)
{
	ULevel* Level = LoadHolderMap(TEXT("DamagedMap"));
	ASSERT_NE(nullptr, Level);
	UEInventory* Inventory = Cast<UEInventory>(HolderOf(Level)->Inventory);
	ASSERT_NE(nullptr, Inventory);
	AEInventoryItem* A = Spawn(Level, AInventoryTestItem::StaticClass(), 1, 1);
	AEInventoryItem* B = Spawn(Level, AInventoryTestItem::StaticClass(), 1, 1);
	AEInventoryItem* Rifle = Spawn(Level, AInventoryTestRifle::StaticClass(), 1, 1);
	AEInventoryItem* Stray = Spawn(Level, AInventoryTestRifle::StaticClass(), 1, 1);
	// What no operation makes: a hole, a foreign class in a stack, one actor
	// in two slots, an empty slot, wrong positions and selections of items not held.
	Inventory->Slots.AddZeroed(3);
	Inventory->Slots(0).Items.AddItem(A);
	Inventory->Slots(0).Items.AddItem(nullptr);
	Inventory->Slots(0).Items.AddItem(Rifle);
	Inventory->Slots(0).Items.AddItem(B);
	Inventory->Slots(2).Items.AddItem(A);
	Inventory->Slots(2).Items.AddItem(Rifle);
	A->Quantity = 40;
	B->Quantity = -3;
	Inventory->HandItem = Stray;
	Inventory->SecondaryItem = B;
	Inventory->PreviousItem = Rifle;
	ASSERT_TRUE(Engine->SaveGame(reinterpret_cast<const TCHAR*>(SaveFile.c_str())));

	UEInventory* Loaded = Reload();
	ASSERT_NE(nullptr, Loaded);
	const std::map<std::string, std::vector<INT>> Expected = {{"InventoryTestItem", {1, 2}}, {"InventoryTestRifle", {1}}};
	EXPECT_EQ(Expected, Layout(Loaded));
	EXPECT_EQ(nullptr, Loaded->HandItem) << "the stray rifle is not held";
	EXPECT_EQ(nullptr, Loaded->SecondaryItem) << "a plain item is no secondary ammunition";
	EXPECT_EQ("InventoryTestRifle", ClassOf(Loaded->PreviousItem));
}

// The travel records through a saved game: what the next map read from them is
// kept by a save of that map, and a player of the reloaded map writes them alike.
TEST_F(InventorySaveGame, WhatTheTravelRecordsGaveThePawnComesBackFromASaveAndIsWrittenAlike)
{
	ULevel* Level = LoadHolderMap(TEXT("TravelSaveMap"));
	ASSERT_NE(nullptr, Level);
	// The classes the records name are loaded, as the game's packages load them.
	(void)AInventoryTestItem::StaticClass();
	(void)AEMainGun::StaticClass();
	auto PlayerOf = [](ULevel* L) {
		AEPlayerController* C = Cast<AEPlayerController>(
			L->SpawnActor(AEPlayerController::StaticClass(), NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0), nullptr, 1));
		EXPECT_NE(nullptr, C);
		if (C) C->Pawn = C->PlayerPawn = HolderOf(L);
		return C;
	};
	AEPlayerController* C = PlayerOf(Level);
	ASSERT_NE(nullptr, C);
	appReadTravelRecords(C, TEXT("HEALTH HEALTH=58\n")
		TEXT("ITEM NAME=InventoryTestItem NUM=3\n")
		TEXT("WEAPON NAME=EMainGun AMMO=44 CLIPAMMO=9 ATTACH1=false ATTACH2=false ATTACH3=true ATTACH4=true ACTIVEATTACH=EShotgunAttach\n")
		TEXT("SHOTGUNAMMO CLIPAMMO=2 CLIPCAPACITY=6 TOTALAMMO=8\n")
		TEXT("SNIPPERAMMO CLIPAMMO=1 CLIPCAPACITY=5 TOTALAMMO=7\n"));
	const std::string Before = coretest::Narrow(*appTravelRecordsText(C));
	ASSERT_NE(Before.find("ITEM NAME=InventoryTestItem NUM=3"), std::string::npos) << Before;
	ASSERT_NE(Before.find("ACTIVEATTACH=EShotgunAttach"), std::string::npos) << Before;
	ASSERT_NE(Before.find("SHOTGUNAMMO CLIPAMMO=2 CLIPCAPACITY=6 TOTALAMMO=8"), std::string::npos) << Before;
	ASSERT_TRUE(Engine->SaveGame(reinterpret_cast<const TCHAR*>(SaveFile.c_str())));
	ASSERT_TRUE(Engine->LoadGame(reinterpret_cast<const TCHAR*>(SaveFile.c_str())));
	AEPlayerController* Again = PlayerOf(static_cast<FLoadedLevel*>(Engine->GLevel)->GetLevel());
	ASSERT_NE(nullptr, Again);
	EXPECT_EQ(coretest::Narrow(*appTravelRecordsText(Again)), Before);
}
