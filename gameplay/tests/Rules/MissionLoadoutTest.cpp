// The loadout a logged-in player starts with: items of the pawn's class list
// spawned into its inventory, the limit on new slots, the reset to the class
// defaults, the elite types' empty guns; and what a mission manager tells its
// level: the list of managers and the 3D map's goal marks.
#include "GameplayTestSupport.h"
#include "../Inventory/InventoryTestSupport.h"

#include "engine/Level/NavigationPoint.h"
#include "game/Pawns/EPawn.h"
#include "gameplay/Inventory/EHandGun.h"
#include "gameplay/Inventory/ELauncherAttach.h"
#include "gameplay/Inventory/EMainGun.h"
#include "gameplay/Inventory/EScopeAttachment.h"
#include "gameplay/Inventory/EShotgunAttach.h"
#include "gameplay/Inventory/EWeaponAttachment.h"
#include "gameplay/Rules/EMissionManager.h"
#include "gameplay/Rules/MissionPattern.h"

#include <string>
#include <utility>
#include <vector>

using gameplaytest::GameplayRoomTest;

// A second item class, and a hand gun whose class carries a clip of 12 and 4 rounds.
class ALoadoutTestGadget : public AInventoryTestItem
{
	// Adds nothing to its base but a class of its own: items are counted and stacked by class, so
	// the tests need a second one to tell apart.
	DECLARE_CLASS(ALoadoutTestGadget, AInventoryTestItem, 0, GameplayTest)
};
IMPLEMENT_CLASS(ALoadoutTestGadget)
class ALoadoutTestHandGun : public AEHandGun
{
	// The clip's numbers are not set here; the fixture's SetUp writes them into the class's
	// default object.
	DECLARE_CLASS(ALoadoutTestHandGun, AEHandGun, 0, GameplayTest)
};
IMPLEMENT_CLASS(ALoadoutTestHandGun)
class ALoadoutTestMainGun : public AEMainGun
{
	DECLARE_CLASS(ALoadoutTestMainGun, AEMainGun, 0, GameplayTest)
};
IMPLEMENT_CLASS(ALoadoutTestMainGun)

// The level's 3D map: records the goal marks it is told.
class ALoadoutTestMap : public AActor
{
	DECLARE_CLASS(ALoadoutTestMap, AActor, 0, GameplayTest)
	std::vector<std::pair<std::string, UBOOL>> Marks;
	void DeliverEvent(FName Event, void* Parms) override
	{
		// The parameters arrive as an untyped block, and the cast checks nothing, so these members
		// have to match the sender's in type and order. Other events and a null block are ignored.
		struct FMarkParms { FString Key; UBOOL bActive; };
		if (Event == FName(TEXT("MarkGoal")) && Parms)
			Marks.push_back({coretest::Narrow(*static_cast<FMarkParms*>(Parms)->Key), static_cast<FMarkParms*>(Parms)->bActive});
	}
};
IMPLEMENT_CLASS(ALoadoutTestMap)

class MissionLoadoutTest : public GameplayRoomTest
{
protected:
	// Goes through a real login, so controller, pawn and class list are those the game itself
	// would make. An assertion that fails here ends the set-up early and leaves the later members
	// null.
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		InventoryLog().clear();
		Place(APlayerStart::StaticClass(), FVector(-30, 0, 0));
		FString Error;
		C = RaiseLogin(Error);
		ASSERT_NE(C, nullptr) << coretest::Narrow(*Error);
		Pawn = Cast<AEPawn>(C->Pawn);
		ASSERT_NE(Pawn, nullptr);
		// Set before the manager is made, because the manager enters itself in the list of this
		// level information.
		C->LevelInfo = Patterns;
		M = appCreateMissionManager(C);
		ASSERT_NE(M, nullptr);
		// A pointer to the pawn's own list: what a test adds to or empties from List is what
		// GiveLoadoutItems reads.
		List = appInventoryClassesOf(Pawn);
		ASSERT_NE(List, nullptr) << "the player's pawn class declares its list";
		// The numbers go into the class's default object, so hand guns spawned afterwards start
		// with them.
		if (AEHandGun* Gun = static_cast<AEHandGun*>(ALoadoutTestHandGun::StaticClass()->GetDefaultObject()))
		{
			Gun->ClipCapacity = 12;
			Gun->ClipAmmo = 4;
			Gun->Ammo = 4;
		}
	}
	void TearDown() override
	{
		// This list belongs to the class and not to the pawn, so entries left in it would reach
		// the next test. Pawn is tested because the test framework runs TearDown even when SetUp
		// stopped early.
		if (TArray<UClass*>* Defaults = Pawn ? appDefaultInventoryClassesOf(Pawn) : nullptr) Defaults->Empty();
		if (Pawn && Pawn->Inventory)
		{
			delete Pawn->Inventory;
			// The pawn outlives its inventory by a moment and must not keep the pointer to it.
			Pawn->Inventory = nullptr;
		}
		GameplayRoomTest::TearDown();
	}
	// Makes the inventory on the first call and hands back the same one later. Some tests call it
	// just for that, since GiveLoadoutItems refuses a pawn that has none.
	UEInventory* Inventory() { return appEnsureInventory(Pawn); }
	INT Carried(UClass* Class) { return Inventory()->CountOf(Class); }
	// Looks the gun up afresh each time, so the answer is the one carried now, or null.
	AEMainGun* MainGun() { return Cast<AEMainGun>(Inventory()->GetItemByClassName(ALoadoutTestMainGun::StaticClass()->GetFName())); }
	AEHandGun* HandGun() { return Cast<AEHandGun>(Inventory()->GetItemByClassName(ALoadoutTestHandGun::StaticClass()->GetFName())); }

	APlayerController* C = nullptr;
	AEPawn* Pawn = nullptr;
	UEMissionManager* M = nullptr;
	TArray<UClass*>* List = nullptr;
};

TEST(MissionLoadoutKeywords, NameTheirTypesInAnyCase)
{
	// The class defaults are the answer for whatever is not a keyword: an unrelated word, an empty
	// one, and "HOST ELITE", where the space spoils the match.
	const std::pair<const TCHAR*, BYTE> Cases[] = {
		{TEXT("stealth"), LT_Stealth}, {TEXT("ASSAULT"), LT_Assault}, {TEXT("Host"), LT_Host}, {TEXT("client"), LT_Client},
		{TEXT("hostelite"), LT_HostElite}, {TEXT("ClientElite"), LT_ClientElite}, {TEXT("Sam"), LT_ClassDefaults},
		{TEXT(""), LT_ClassDefaults}, {TEXT("HOST ELITE"), LT_ClassDefaults},
	};
	for (const auto& [Keyword, Type] : Cases) EXPECT_EQ(UEMissionManager::LoadoutTypeForKeyword(Keyword), Type) << coretest::Narrow(Keyword);
}

TEST_F(MissionLoadoutTest, ListedClassesJoinTheInventoryAndTheHandGunTakesItsClips)
{
	List->AddItem(ALoadoutTestGadget::StaticClass());
	// The null and the plain actor class stand between real items on purpose: neither may end the
	// loop, so the gun and the second gadget still have to arrive.
	List->AddItem(nullptr);
	List->AddItem(AActor::StaticClass());
	List->AddItem(ALoadoutTestHandGun::StaticClass());
	List->AddItem(ALoadoutTestGadget::StaticClass());
	// One count is one whole clip: 3 * 12 = 36 rounds on top of the class's 4 make 40. ClipAmmo
	// stays at 4, as the clips do not change what is loaded.
	M->SetLoadoutCount(TEXT("AmmoClipHG"), 3);
	M->LoadoutType = LT_Stealth;
	Inventory();
	const INT ActorsBefore = Level->Actors.Num();

	ASSERT_TRUE(M->GiveLoadoutItems());
	EXPECT_EQ(Carried(ALoadoutTestGadget::StaticClass()), 2) << "two of one class stack in one slot";
	ASSERT_NE(HandGun(), nullptr);
	EXPECT_EQ(HandGun()->Owner, C);
	EXPECT_EQ(HandGun()->HolderController, C);
	EXPECT_EQ(HandGun()->Instigator, Pawn);
	EXPECT_EQ(HandGun()->Ammo, 4 + 3 * 12) << "the class's rounds and three clips";
	EXPECT_EQ(HandGun()->ClipAmmo, 4);
	// The items given, not the parts that ride on the hand gun.
	INT Live = 0;
	// Starts at the first index added since the count was taken. The 3 are two gadgets and the
	// hand gun; the gadgets share a slot but stay two actors.
	for (INT i = ActorsBefore; i < Level->Actors.Num(); ++i)
		Live += Level->Actors(i) && !Level->Actors(i)->IsPendingDestroy() && !Level->Actors(i)->IsA(AEWeaponAttachment::StaticClass());
	EXPECT_EQ(Live, 3) << "the plain actor is not an item: it was destroyed";

	// The elite types start the guns empty.
	M->LoadoutType = LT_ClientElite;
	M->ApplyLoadoutToWeapons(C);
	EXPECT_EQ(HandGun()->Ammo, 0);
	EXPECT_EQ(HandGun()->ClipAmmo, 0);
	// A null controller has to be accepted without effect.
	M->ApplyLoadoutToWeapons(nullptr);
}

TEST_F(MissionLoadoutTest, TheLimitOnNewSlotsStopsAtTheFirstClassWithoutOne)
{
	struct FCase
	{
		// -1 sets no limit. With 1 and nothing held, the gadget takes the one new slot and the
		// rifle ends the loop. With 0 and a gadget held, the second gadget stacks to 2 and the
		// rifle is refused.
		INT MaxNewSlots;
		UBOOL bGadgetHeld;
		INT Gadgets, Rifles;
	};
	// The list: gadget, rifle. A gadget already held needs no new slot.
	const FCase Cases[] = {
		{-1, 0, 1, 1},
		{0, 0, 0, 0},
		{1, 0, 1, 0},
		{0, 1, 2, 0},
		{2, 1, 2, 1},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.MaxNewSlots);
		// One inventory serves all the rows, so each has to begin with nothing carried.
		Inventory()->RemoveAll();
		if (Case.bGadgetHeld)
		{
			AEInventoryItem* Held = static_cast<AEInventoryItem*>(Level->SpawnActor(ALoadoutTestGadget::StaticClass(), NAME_None, Pawn->Location,
				FRotator(0, 0, 0), nullptr, 1));
			ASSERT_NE(Held, nullptr);
			Inventory()->AddItem(Held);
		}
		List->Empty();
		List->AddItem(ALoadoutTestGadget::StaticClass());
		List->AddItem(AInventoryTestRifle::StaticClass());
		M->MaxNewSlots = Case.MaxNewSlots;
		// Counted after the held gadget was spawned, so the loop below looks at the loadout's own
		// spawns.
		const INT ActorsBefore = Level->Actors.Num();
		ASSERT_TRUE(M->GiveLoadoutItems());
		EXPECT_EQ(Carried(ALoadoutTestGadget::StaticClass()), Case.Gadgets);
		EXPECT_EQ(Carried(AInventoryTestRifle::StaticClass()), Case.Rifles);
		for (INT i = ActorsBefore; i < Level->Actors.Num(); ++i)
		{
			AEInventoryItem* I = Cast<AEInventoryItem>(Level->Actors(i));
			if (!I) continue;
			// An item exists in the level before it is known to have a slot. It must end up either
			// carried or marked for destruction, or it would stay behind without a holder.
			EXPECT_TRUE(Inventory()->IsInInventory(I) || I->IsPendingDestroy()) << "the item that stopped the loop is destroyed";
		}
	}
}

TEST_F(MissionLoadoutTest, AResetKeepsTheClassDefaultsAndChoosingAnEliteLoadoutEmptiesTheGun)
{
	List->AddItem(ALoadoutTestHandGun::StaticClass());
	List->AddItem(ALoadoutTestGadget::StaticClass());
	M->SetLoadoutCount(TEXT("AmmoClipHG"), 2);
	M->StartupAttach = SA_Sniper;
	Inventory();
	ASSERT_TRUE(M->GiveLoadoutItems());
	AEInventoryItem* Gadget = Inventory()->GetItemByClassName(ALoadoutTestGadget::StaticClass()->GetFName());
	ASSERT_NE(Gadget, nullptr);
	ASSERT_NE(HandGun(), nullptr);
	EXPECT_EQ(HandGun()->Ammo, 4 + 2 * 12);

	// The class's own list holds the gun only.
	TArray<UClass*>* Defaults = appDefaultInventoryClassesOf(Pawn);
	ASSERT_NE(Defaults, nullptr);
	Defaults->AddItem(ALoadoutTestHandGun::StaticClass());
	// The reset replaces the loadout as a whole: the list becomes the class's, the counts return
	// to 0 and the startup kind to none. The gun goes from 28 rounds to 4, and the gadget, which
	// the class does not list, is destroyed.
	ASSERT_TRUE(M->ResetInventoryToDefaults());
	EXPECT_EQ(M->StartupAttach, SA_None);
	EXPECT_EQ(M->GetLoadoutCount(TEXT("AmmoClipHG")), 0);
	EXPECT_EQ(List->Num(), 1);
	EXPECT_EQ(HandGun()->Ammo, 4) << "kept, its ammunition back to the class's";
	EXPECT_FALSE(Inventory()->IsInInventory(Gadget));
	EXPECT_TRUE(Gadget->IsPendingDestroy());

	// "hostelite" in any case: type 5, the guns start empty.
	ASSERT_TRUE(M->ChooseLoadout(TEXT("hostElite")));
	EXPECT_EQ(M->LoadoutType, LT_HostElite);
	ASSERT_NE(HandGun(), nullptr);
	EXPECT_EQ(HandGun()->Ammo, 0);
	EXPECT_EQ(HandGun()->ClipAmmo, 0);
}

TEST_F(MissionLoadoutTest, EveryStepRefusesWithoutTheGamesCharacter)
{
	// Nothing in this test has asked for the inventory yet, so the pawn has none. Once it exists
	// the same call succeeds, though no class was added to the list.
	EXPECT_FALSE(M->GiveLoadoutItems()) << "a pawn without an inventory";
	Inventory();
	EXPECT_TRUE(M->GiveLoadoutItems());
	APawn* Body = C->Pawn;
	// Without a pawn the four calls must refuse before they change anything; the loadout type,
	// still at the class defaults, bears that out.
	C->Pawn = nullptr;
	EXPECT_FALSE(M->ChooseLoadout(TEXT("STEALTH")));
	EXPECT_FALSE(M->SelectLoadout(TEXT("Courtyard"), LT_Stealth));
	EXPECT_FALSE(M->ResetInventoryToDefaults());
	EXPECT_FALSE(M->GiveLoadoutItems());
	EXPECT_EQ(M->LoadoutType, LT_ClassDefaults) << "nothing was chosen";
	C->Pawn = Body;
}

TEST_F(MissionLoadoutTest, ASelectedLoadoutNamesItsMapWithoutPathOrExtension)
{
	List->AddItem(ALoadoutTestGadget::StaticClass());
	Inventory();
	// The folders and the extension are cut off, which leaves "Annex". The gadget listed and
	// carried before must not survive the change of loadout.
	ASSERT_TRUE(M->SelectLoadout(TEXT("..\\Maps\\Annex.gh3"), LT_Assault));
	EXPECT_EQ(coretest::Narrow(*M->LoadoutMap), "Annex");
	EXPECT_EQ(M->LoadoutType, LT_Assault);
	EXPECT_EQ(List->Num(), 0) << "the list is the loadout's now";
	EXPECT_EQ(Carried(ALoadoutTestGadget::StaticClass()), 0);
}

TEST_F(MissionLoadoutTest, AManagerJoinsItsLevelsListAndMarksItsGoalsOnTheMap)
{
	ASSERT_EQ(Patterns->MissionManagers.Num(), 1);
	EXPECT_EQ(Patterns->MissionManagers(0), M);

	FMissionGoal G;
	G.Key = TEXT("Vault");
	// Added while the level has no map, so this goal is never marked, not even once the map is
	// there.
	M->AddGoal(G);
	ALoadoutTestMap* Map = static_cast<ALoadoutTestMap*>(Place(ALoadoutTestMap::StaticClass(), FVector(0, 0, 0)));
	Patterns->MapSystem = Map;
	G.Key = TEXT("Roof");
	M->AddGoal(G);
	M->AddGoal(G);
	// The key is found in any case, but the map is told the goal's own spelling: "roof" arrives as
	// "Roof", with 0 because a completed goal's mark goes out.
	M->SetGoalState(TEXT("roof"), MGS_Completed);
	M->SetGoalState(TEXT("Cellar"), MGS_Completed);
	const std::vector<std::pair<std::string, UBOOL>> Expected = {{"Roof", 1}, {"Roof", 0}};
	EXPECT_EQ(Map->Marks, Expected) << "a goal added twice is marked once, an unknown key not at all";
	Patterns->MapSystem = nullptr;
}

// The main gun's attachments come from the loadout's four counts, the startup
// kind made active when it is mounted; a new loadout or a reset drops the old ones.
TEST_F(MissionLoadoutTest, TheMainGunMountsTheLoadoutsAttachmentsWithTheStartupKindActive)
{
	constexpr INT None = INDEX_NONE;
	const struct FCase
	{
		// The gun has two places. When all four kinds are owned, foregrip and launcher fill them,
		// so a startup sniper finds nothing to activate. When launcher and sniper are owned, both
		// are mounted, and the startup kind puts the sniper in the active place and the launcher
		// in the other.
		const char* Name;
		INT Foregrip, Launcher, Sniper, Shotgun;
		BYTE Startup;
		INT Active, Other;
	} Cases[] = {
		{"no startup kind: the first mounted is active", 1, 1, 0, 0, SA_None, ATTACH_Foregrip, ATTACH_Launcher},
		{"the standard kind already active", 1, 1, 0, 0, SA_Standard, ATTACH_Foregrip, ATTACH_Launcher},
		{"the launcher made active", 1, 1, 0, 0, SA_Launcher, ATTACH_Launcher, ATTACH_Foregrip},
		{"the shotgun made active", 0, 0, 2, 1, SA_Shotgun, ATTACH_Shotgun, ATTACH_Sniper},
		{"the sniper made active", 0, 1, 1, 0, SA_Sniper, ATTACH_Sniper, ATTACH_Launcher},
		{"a startup sniper not mounted changes nothing", 1, 1, 1, 1, SA_Sniper, ATTACH_Foregrip, ATTACH_Launcher},
		{"a startup foregrip not owned changes nothing", 0, 1, 0, 0, SA_Standard, ATTACH_Launcher, None},
		{"no attachment at all", 0, 0, 0, 0, SA_Launcher, None, None},
	};
	List->AddItem(ALoadoutTestMainGun::StaticClass());
	Inventory();
	ASSERT_TRUE(M->GiveLoadoutItems());
	AEMainGun* Gun = MainGun();
	ASSERT_NE(Gun, nullptr);
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		// One gun goes through all the rows. What it carries is noted before the new loadout is
		// applied, because those very objects must be destroyed even when the new row mounts the
		// same kinds again.
		std::vector<AActor*> Before = {Gun->Foregrip, Gun->Launcher, Gun->SniperAttachment, Gun->ShotgunAttachment};
		M->SetLoadoutCount(TEXT("AttachForegrip"), Case.Foregrip);
		M->SetLoadoutCount(TEXT("AttachLauncher"), Case.Launcher);
		M->SetLoadoutCount(TEXT("AttachSniper"), Case.Sniper);
		M->SetLoadoutCount(TEXT("AttachShotgun"), Case.Shotgun);
		M->StartupAttach = Case.Startup;
		M->ApplyLoadoutToWeapons(C);
		for (AActor* Old : Before)
		{
			if (!Old) continue;
			EXPECT_TRUE(Old->IsPendingDestroy()) << "the last loadout's attachment is destroyed";
		}
		EXPECT_EQ(Gun->KindOf(Gun->ActiveAttachment), Case.Active);
		EXPECT_EQ(Gun->KindOf(Gun->OtherAttachment), Case.Other);
		// The pointers are checked along with the kinds: no kind has to mean an empty place.
		EXPECT_EQ(Gun->ActiveAttachment == nullptr, Case.Active == None);
		EXPECT_EQ(Gun->OtherAttachment == nullptr, Case.Other == None);
		if (Case.Active != None)
		{
			// The index is compared only when something is mounted; its value for an empty place
			// is left open.
			EXPECT_EQ(Gun->ActiveIndex, Case.Active);
		}
		if (Case.Other != None)
		{
			EXPECT_EQ(Gun->OtherIndex, Case.Other);
		}
		// The reflex sight does not depend on the four counts: it is there even when all of them
		// are 0.
		EXPECT_NE(Gun->ReflexSight, nullptr);
	}

	// A reset keeps the gun of the class's list, without its attachments.
	M->SetLoadoutCount(TEXT("AttachForegrip"), 1);
	M->ApplyLoadoutToWeapons(C);
	// Kept aside, since the reset clears the gun's own pointer and the old part must still be
	// checked.
	AEWeaponAttachment* Foregrip = Gun->Foregrip;
	ASSERT_NE(Foregrip, nullptr);
	TArray<UClass*>* Defaults = appDefaultInventoryClassesOf(Pawn);
	ASSERT_NE(Defaults, nullptr);
	Defaults->AddItem(ALoadoutTestMainGun::StaticClass());
	ASSERT_TRUE(M->ResetInventoryToDefaults());
	// The very same gun survives, because the class's list now names its class; only the parts
	// mounted on it go.
	EXPECT_EQ(MainGun(), Gun);
	EXPECT_TRUE(Foregrip->IsPendingDestroy());
	EXPECT_EQ(Gun->Foregrip, nullptr);
	EXPECT_EQ(Gun->ActiveAttachment, nullptr);
	EXPECT_EQ(Gun->OtherAttachment, nullptr);
}
