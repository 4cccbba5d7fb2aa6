// The travel records: what one map's player writes comes back into the next
// map's fresh pawn through the travel buffer and the login options; the
// records read from that buffer are outside data, so bad values are refused.
#include "../Inventory/InventoryTestSupport.h"

#include "core/Object/UnPropertyKinds.h"
#include "core/Package/UnExporter.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"
#include "gameplay/Inventory/ELauncherAttach.h"
#include "gameplay/Inventory/EMainGun.h"
#include "gameplay/Inventory/EScopeAttachment.h"
#include "gameplay/Inventory/EShotgunAttach.h"
#include "gameplay/Rules/EMissionManager.h"
#include "gameplay/Rules/TravelRecords.h"

#include <string>
#include <vector>

namespace
{
	// The level information of a Tessera map, which keeps the alarm stage.
	class ATravelTestLevelInfo : public ATesseraLevelInfo
	{
		DECLARE_CLASS(ATravelTestLevelInfo, ATesseraLevelInfo, 0, GameplayTest)
	};

	std::string Narrow(const FString& S) { return coretest::Narrow(*S); }
}
IMPLEMENT_CLASS(ATravelTestLevelInfo)

class TravelRecords : public gameplaytest::GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		InventoryLog().clear();
		// The map's own level information heads the actor list, as in a loaded map.
		Tessera = static_cast<ATesseraLevelInfo*>(UObject::ConstructObject(ATravelTestLevelInfo::StaticClass(), GTransientPackage));
		Tessera->Level = Level;
		AActor* Plain = Level->Actors(0);
		Level->Actors(0) = Tessera;
		Level->Actors.AddItem(Plain);
		Engine = static_cast<UGameplayCommandEngine*>(UObject::ConstructObject(UGameplayCommandEngine::StaticClass(), GTransientPackage));
		SavedEngine = GTheEngine;
		GTheEngine = Engine;
		GTravelData.Empty();
		// The game's item classes are hand items by their defaults; these stand in for them.
		for (INT i = 0; i < 3; ++i)
		{
			HandDefaults[i] = static_cast<AEInventoryItem*>(const_cast<UObject*>(HandClasses()[i]->GetDefaultObject()));
			SavedFlags[i] = HandDefaults[i]->ItemFlags;
			HandDefaults[i]->ItemFlags |= IIF_HandItem;
		}
	}
	void TearDown() override
	{
		for (INT i = 0; i < 3; ++i) HandDefaults[i]->ItemFlags = SavedFlags[i];
		GTravelData.Empty();
		GTheEngine = SavedEngine;
		delete Engine;
		GameplayRoomTest::TearDown();
	}

	// A player of the script-side class with a pawn of the game, as a login leaves him.
	AEPlayerController* NewPlayer(UBOOL bMission)
	{
		AEPlayerController* C = Cast<AEPlayerController>(Place(gametest::ScriptClass(TEXT("GHPlayerController")), FVector(0, 0, 0)));
		AEPawn* P = static_cast<AEPawn*>(Place(AEPawn::StaticClass(), FVector(50, 60, 70)));
		EXPECT_NE(C, nullptr);
		C->Pawn = P;
		C->PlayerPawn = P;
		P->Controller = C;
		P->Health = 100;
		if (bMission)
		{
			UEMissionManager* M = static_cast<UEMissionManager*>(UObject::ConstructObject(UEMissionManager::StaticClass(), C));
			appSetMissionManager(C, M);
			EXPECT_EQ(appMissionManagerOf(C), M) << "the controller's class keeps no mission manager";
		}
		return C;
	}
	UEInventory* InventoryOf(AEPlayerController* C) { return appInventoryOf(C->PlayerPawn, 1); }

	template <class T> T* Give(AEPlayerController* C, INT Quantity)
	{
		T* I = static_cast<T*>(Place(T::StaticClass(), FVector(0, 0, 0)));
		I->Quantity = Quantity;
		I->ItemFlags |= IIF_HandItem;
		I->HolderController = C;
		I->Owner = C->PlayerPawn;
		InventoryOf(C)->AddItem(I);
		return I;
	}

	// What the next map's player has after the login options of a travel with records.
	AEPlayerController* Arrive(UBOOL bMission)
	{
		AEPlayerController* C = NewPlayer(bMission);
		EXPECT_EQ(appHandleTravelOptions(C, TEXT("TRAVELDATA=TRUE")), TOR_ReadRecords);
		return C;
	}

	// The text of the travel buffer, as the next map reads it.
	std::string Buffer()
	{
		FString Text, Error;
		EXPECT_TRUE(appDecodeTravelData(GTravelData, Text, Error)) << Narrow(Error);
		return Narrow(Text);
	}

	std::vector<std::pair<std::string, INT>> Slots(AEPlayerController* C)
	{
		std::vector<std::pair<std::string, INT>> Out;
		for (const FInventorySlot& S : InventoryOf(C)->Slots)
			if (S.Items.Num() && S.Items(0)) Out.push_back({coretest::Narrow(S.Items(0)->GetClass()->GetName()), S.Items.Num()});
		return Out;
	}

	static const std::vector<UClass*>& HandClasses()
	{
		static const std::vector<UClass*> Classes{AInventoryTestItem::StaticClass(), AEWeapon::StaticClass(), AEMainGun::StaticClass()};
		return Classes;
	}
	AEInventoryItem* HandDefaults[3] = {};
	DWORD SavedFlags[3] = {};
	ATesseraLevelInfo* Tessera = nullptr;
	UGameplayCommandEngine* Engine = nullptr;
	UEngine* SavedEngine = nullptr;
};

TEST_F(TravelRecords, TheWriterKeepsItsFormatsAndOrderAndNeverSendsAPawnBelowOneHealth)
{
	AEPlayerController* C = NewPlayer(1);
	C->PlayerPawn->Health = -5;
	Tessera->AlarmStage = 2;
	Give<AInventoryTestItem>(C, 3);
	AEWeapon* Pistol = Give<AEWeapon>(C, 1);
	Pistol->Ammo = 40;
	Pistol->ClipAmmo = 7;
	AEMainGun* Gun = Give<AEMainGun>(C, 1);
	Gun->Ammo = 90;
	Gun->ClipAmmo = 30;
	InventoryOf(C)->SelectItem(Gun);
	appMissionManagerOf(C)->AddStat(2, nullptr);
	Level->TimeSeconds = 12.5;
	FStringOutputDevice Out;
	appWriteTravelRecords(C, Out);
	EXPECT_EQ(Narrow(Out.Text),
		"HEALTH HEALTH=1\n"
		"ALARM STAGE=2\n"
		"ITEM NAME=InventoryTestItem NUM=3\n"
		"WEAPON NAME=EWeapon AMMO=40 CLIPAMMO=7\n"
		"WEAPON NAME=EMainGun AMMO=90 CLIPAMMO=30 ATTACH1=false ATTACH2=false ATTACH3=false ATTACH4=false\n"
		"SHOTGUNAMMO CLIPAMMO=0 CLIPCAPACITY=0 TOTALAMMO=0\n"
		"SNIPPERAMMO CLIPAMMO=0 CLIPCAPACITY=0 TOTALAMMO=0\n"
		"SELECTEDITEM PRIMNAME=EMainGun SECNAME=NULL PREVNAME=NULL\n"
		"STAT TYPE=0 NUM=0\nSTAT TYPE=1 NUM=0\nSTAT TYPE=2 NUM=1\nSTAT TYPE=3 NUM=0\nSTAT TYPE=4 NUM=0\n"
		"STAT TYPE=5 NUM=0\nSTAT TYPE=6 NUM=0\nSTAT TYPE=7 NUM=0\nSTAT TYPE=8 NUM=0\n"
		"PREVMAPTIME TIME=12.500000\n");
}

TEST_F(TravelRecords, WithoutAMissionManagerNoStatisticOrMapTimeIsWrittenOrRead)
{
	AEPlayerController* C = NewPlayer(0);
	const std::string Text = Narrow(appTravelRecordsText(C));
	EXPECT_EQ(Text.find("STAT"), std::string::npos) << Text;
	EXPECT_EQ(Text.find("PREVMAPTIME"), std::string::npos) << Text;
	// Read without one, such lines change nothing and stop nothing.
	appReadTravelRecords(C, TEXT("STAT TYPE=1 NUM=4\nPREVMAPTIME TIME=3.0\nHEALTH HEALTH=42\n"));
	EXPECT_EQ(C->PlayerPawn->Health, 42);
}

TEST_F(TravelRecords, ThePlayersStateComesBackIntoTheNextMapsPawnThroughATravel)
{
	AEPlayerController* From = NewPlayer(1);
	From->PlayerPawn->Health = 63;
	Tessera->AlarmStage = 3;
	AInventoryTestItem* Keys = Give<AInventoryTestItem>(From, 4);
	AEWeapon* Pistol = Give<AEWeapon>(From, 1);
	Pistol->Ammo = 25;
	Pistol->ClipAmmo = 5;
	AEMainGun* Gun = Give<AEMainGun>(From, 1);
	Gun->Ammo = 60;
	Gun->ClipAmmo = 12;
	Gun->AttachLoadout(0, 0, 1, 1);
	ASSERT_NE(Gun->SniperAttachment, nullptr);
	ASSERT_NE(Gun->ShotgunAttachment, nullptr);
	Gun->SwapAttachments();
	ASSERT_EQ(Gun->ActiveAttachment, Gun->ShotgunAttachment);
	Gun->ShotgunAttachment->Magazine = FCartridgeMagazine{3, 6, 15};
	Gun->SniperAttachment->Magazine = FCartridgeMagazine{1, 5, 9};
	InventoryOf(From)->SelectItem(Pistol);
	InventoryOf(From)->SelectItem(Keys);
	InventoryOf(From)->PreviousItem = Gun;
	for (INT i = 0; i < 3; ++i) appMissionManagerOf(From)->AddStat(MISSION_STAT_ALARM, nullptr);
	Level->TimeSeconds = 80.25;

	// The engine's travel step asks the controller for its options.
	FString Url;
	From->WriteTravelData(Url, 1);
	EXPECT_EQ(Narrow(Url).find("HEALTH"), std::string::npos) << "the records travel in the buffer, not in the URL";
	EXPECT_NE(Narrow(Url).find("TRAVELDATA=TRUE "), std::string::npos) << Narrow(Url);
	ASSERT_NE(Buffer().find("HEALTH HEALTH=63"), std::string::npos) << Buffer();

	Tessera->AlarmStage = 0;
	Level->TimeSeconds = 0.0;
	AEPlayerController* To = Arrive(1);
	EXPECT_EQ(To->PlayerPawn->Health, 63);
	EXPECT_EQ(Tessera->AlarmStage, 3);
	using FSlot = std::pair<std::string, INT>;
	EXPECT_EQ(Slots(To), (std::vector<FSlot>{{"InventoryTestItem", 4}, {"EWeapon", 1}, {"EMainGun", 1}}));
	AEMainGun* NewGun = Cast<AEMainGun>(To->MainGun);
	AEWeapon* NewPistol = Cast<AEWeapon>(To->SecondaryWeapon);
	ASSERT_NE(NewGun, nullptr);
	ASSERT_NE(NewPistol, nullptr);
	EXPECT_NE(NewGun, Gun) << "the next map's gun is its own";
	EXPECT_EQ(To->CurrentWeapon, NewPistol) << "the first weapon read is in hand";
	EXPECT_EQ(NewPistol->Ammo, 25);
	EXPECT_EQ(NewPistol->ClipAmmo, 5);
	EXPECT_EQ(NewGun->Ammo, 60);
	EXPECT_EQ(NewGun->ClipAmmo, 12);
	EXPECT_EQ(NewGun->HolderController, To);
	EXPECT_EQ(NewGun->Owner, To);
	EXPECT_EQ(NewGun->Instigator, To->PlayerPawn);
	ASSERT_NE(NewGun->ShotgunAttachment, nullptr);
	ASSERT_NE(NewGun->SniperAttachment, nullptr);
	EXPECT_EQ(NewGun->Foregrip, nullptr);
	EXPECT_EQ(NewGun->ActiveAttachment, NewGun->ShotgunAttachment) << "the active attachment comes back";
	EXPECT_EQ(NewGun->ShotgunAttachment->Magazine.ClipAmmo, 3);
	EXPECT_EQ(NewGun->ShotgunAttachment->Magazine.ClipCapacity, 6);
	EXPECT_EQ(NewGun->ShotgunAttachment->Magazine.TotalAmmo, 15);
	EXPECT_EQ(NewGun->SniperAttachment->Magazine.ClipAmmo, 1);
	EXPECT_EQ(NewGun->SniperAttachment->Magazine.TotalAmmo, 9);
	UEInventory* Inv = InventoryOf(To);
	ASSERT_NE(Inv->HandItem, nullptr);
	EXPECT_EQ(Narrow(FString(Inv->HandItem->GetClass()->GetName())), "InventoryTestItem");
	EXPECT_EQ(Inv->PreviousItem, NewGun);
	UEMissionManager* M = appMissionManagerOf(To);
	EXPECT_EQ(M->GetStatCount(MISSION_STAT_ALARM), 3);
	EXPECT_FLOAT_EQ(M->PreviousMapTime, 80.25f);

	// The next map's start hands the buffer over once.
	GTravelData.Empty();
	AEPlayerController* Later = NewPlayer(0);
	Give<AInventoryTestItem>(Later, 2);
	EXPECT_EQ(appHandleTravelOptions(Later, TEXT("TRAVELDATA=TRUE")), TOR_NoRecords);
	EXPECT_EQ(Slots(Later).size(), 1u) << "an empty buffer leaves the inventory alone";
}

TEST_F(TravelRecords, AWeaponLineForAHeldMainGunUpdatesThatGunInsteadOfSpawningASecond)
{
	AEPlayerController* C = NewPlayer(0);
	AEMainGun* Held = static_cast<AEMainGun*>(Place(AEMainGun::StaticClass(), FVector(0, 0, 0)));
	C->MainGun = Held;
	const INT Before = Level->Actors.Num();
	appReadTravelRecords(C, TEXT("WEAPON NAME=EMainGun AMMO=33 CLIPAMMO=4 ATTACH2=true\n"));
	EXPECT_EQ(C->MainGun, Held);
	EXPECT_EQ(Held->Ammo, 33);
	EXPECT_EQ(Held->ClipAmmo, 4);
	EXPECT_NE(Held->Launcher, nullptr);
	for (INT i = Before; i < Level->Actors.Num(); ++i)
		EXPECT_FALSE(Level->Actors(i) && Level->Actors(i)->IsA(AEMainGun::StaticClass())) << "a second gun was spawned";
}

// Records that a stale or forged buffer may hold: each changes nothing it should not.
TEST_F(TravelRecords, BadRecordsAreRefusedAndLeaveThePawnAsItWas)
{
	struct FCase
	{
		const char* What;
		const char16_t* Text;
		INT Health;
		std::vector<std::pair<std::string, INT>> Slots;
		INT Stats;
	};
	using FSlot = std::pair<std::string, INT>;
	const FCase Cases[] = {
		{"a first line that is empty reads nothing", u"\nHEALTH HEALTH=5\n", 100, {}, 0},
		{"records after an empty line are lost", u"HEALTH HEALTH=5\n\n", 5, {}, 0},
		{"an unknown keyword is skipped", u"HEALTHY HEALTH=5\nITEM NAME=InventoryTestItem NUM=2\n", 100, {FSlot{"InventoryTestItem", 2}}, 0},
		{"a class that is no item makes nothing", u"ITEM NAME=TravelTestLevelInfo NUM=2\n", 100, {}, 0},
		{"an item line does not make weapons", u"ITEM NAME=EWeapon NUM=2\n", 100, {}, 0},
		{"a weapon line does not make items", u"WEAPON NAME=InventoryTestItem AMMO=1 CLIPAMMO=1\n", 100, {}, 0},
		{"a class that is not loaded makes nothing", u"ITEM NAME=NoSuchClassAnywhere NUM=2\n", 100, {}, 0},
		{"a weapon without all three keys is ignored", u"WEAPON NAME=EWeapon AMMO=3\n", 100, {}, 0},
		{"a huge item count is held to one stack", u"ITEM NAME=InventoryTestItem NUM=2000000000\n", 100, {FSlot{"InventoryTestItem", INVENTORY_MaxStack}}, 0},
		{"no item count makes nothing", u"ITEM NAME=InventoryTestItem NUM=-4\n", 100, {}, 0},
		{"a huge statistic count is held", u"STAT TYPE=1 NUM=2000000000\n", 100, {}, TRAVEL_MaxStatEntries},
		{"a statistic kind out of range is skipped", u"STAT TYPE=9 NUM=2\nSTAT TYPE=-1 NUM=2\n", 100, {}, 0},
		{"a health of nothing still arrives alive", u"HEALTH HEALTH=-20\n", 1, {}, 0},
	};
	for (const FCase& Case : Cases)
	{
		AEPlayerController* C = NewPlayer(1);
		appReadTravelRecords(C, reinterpret_cast<const TCHAR*>(Case.Text));
		EXPECT_EQ(C->PlayerPawn->Health, Case.Health) << Case.What;
		EXPECT_EQ(Slots(C), Case.Slots) << Case.What;
		INT Stats = 0;
		for (INT k = 0; k < MISSION_STAT_KINDS; ++k) Stats += appMissionManagerOf(C)->GetStatCount(static_cast<BYTE>(k));
		EXPECT_EQ(Stats, Case.Stats) << Case.What;
	}
}

TEST_F(TravelRecords, ASelectionNameThatIsNoKnownNameSelectsNothingAndAddsNoName)
{
	AEPlayerController* C = NewPlayer(0);
	Give<AInventoryTestItem>(C, 1);
	appReadTravelRecords(C, TEXT("SELECTEDITEM PRIMNAME=NeverSeenNameForTravel SECNAME=NULL PREVNAME=InventoryTestItem\n"));
	EXPECT_EQ(InventoryOf(C)->HandItem, nullptr);
	EXPECT_NE(InventoryOf(C)->PreviousItem, nullptr);
	EXPECT_EQ(FName(TEXT("NeverSeenNameForTravel"), NameFindOnly), NAME_None) << "the lookup added the name";
}

// The travel buffer is whole UTF-16 characters with the terminating zero; anything else is refused untouched.
TEST_F(TravelRecords, ABrokenTravelBufferIsRefusedAndTheInventoryKept)
{
	struct FCase
	{
		const char* What;
		std::vector<BYTE> Bytes;
		UBOOL bGood;
	};
	const FCase Cases[] = {
		{"an odd size", {'H', 0, 'E', 0, 0}, 0},
		{"no terminating zero", {'H', 0, 'E', 0}, 0},
		{"whole and ended", {'H', 0, 0, 0}, 1},
	};
	for (const FCase& Case : Cases)
	{
		GTravelData.Empty();
		for (BYTE B : Case.Bytes) GTravelData.AddItem(B);
		FString Text, Error;
		EXPECT_EQ(appDecodeTravelData(GTravelData, Text, Error), Case.bGood) << Case.What;
		EXPECT_EQ(Error.Len() == 0, Case.bGood != 0) << Case.What;
		AEPlayerController* C = NewPlayer(0);
		Give<AInventoryTestItem>(C, 2);
		const ETravelOptionsResult R = appHandleTravelOptions(C, TEXT("TRAVELDATA=TRUE"));
		EXPECT_EQ(R, Case.bGood ? TOR_ReadRecords : TOR_BadRecords) << Case.What;
		EXPECT_EQ(Slots(C).size(), Case.bGood ? 0u : 1u) << Case.What;
	}
}

TEST_F(TravelRecords, TheLoginOptionsLoadASaveReadRecordsOrAskForTheMultiMapInformation)
{
	struct FCase
	{
		const char* What;
		const char16_t* Options;
		ETravelOptionsResult Result;
		const char* Command;
	};
	const FCase Cases[] = {
		{"a save name loads it", u"SAVEGAME=\"Slot 1.sav\" TRAVELDATA=TRUE", TOR_LoadSave, "LOADGAME FILENAME=\""},
		{"a quote cannot leave the command", u"SAVEGAME=a\"|QUIT", TOR_SaveRefused, nullptr},
		{"a path out of the save folders is refused", u"SAVEGAME=..\\..\\System\\Default.ini", TOR_SaveRefused, nullptr},
		{"no records without travel data", u"TRAVELDATA=FALSE", TOR_MultiMap, nullptr},
		{"nothing at all", u"", TOR_MultiMap, nullptr},
	};
	for (const FCase& Case : Cases)
	{
		Engine->Commands.clear();
		AEPlayerController* C = NewPlayer(0);
		EXPECT_EQ(appHandleTravelOptions(C, reinterpret_cast<const TCHAR*>(Case.Options)), Case.Result) << Case.What;
		if (Case.Command)
		{
			ASSERT_EQ(Engine->Commands.size(), 1u) << Case.What;
			EXPECT_EQ(Engine->Commands[0].rfind(Case.Command, 0), 0u) << Engine->Commands[0];
			EXPECT_NE(Engine->Commands[0].find("Slot 1.sav\""), std::string::npos) << Engine->Commands[0];
		}
		else EXPECT_TRUE(Engine->Commands.empty()) << Case.What;
	}
	// A travel that brought its save has the engine load it: it is not asked twice.
	Engine->Commands.clear();
	Engine->PendingLoad = 1;
	EXPECT_EQ(appHandleTravelOptions(NewPlayer(0), TEXT("SAVEGAME=Slot.sav")), TOR_LoadSave);
	EXPECT_TRUE(Engine->Commands.empty());
	Engine->PendingLoad = 0;
}
