/*
 * Runs a player's mission record: loadout and starting weapons, statistics and score, goals,
 * notes, data and queued dialogue, with saving and loading. A mission manager belongs to the
 * controller that is its outer, and the controllers of a level share one global manager kept in
 * the level info. Local changes to goals and notes set change flags, send a HUD event and are
 * broadcast through the global manager; the partners take them in by Receive methods that do not
 * broadcast again. Loadouts go from ini file to counts, to spawned items, to the weapons'
 * ammunition and attachments.
 */
#include "gameplay/Rules/EMissionManager.h"

#include "../ScriptMembers.h"
#include "core/Base/Archive.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/NativeMembers.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/Localization.h"
#include "engine/Audio/Sound.h"
#include "engine/Game/MapNames.h"
#include "engine/Game/StartMap.h"
#include "engine/Game/StartMapList.h"
#include "core/Base/CoreGlobals.h"
#include "core/System/ConfigCache.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/MissionManagerLink.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EPawn.h"
#include "gameplay/Rules/TesseraLevelInfo.h"
#include "gameplay/Inventory/EHandGun.h"
#include "gameplay/Inventory/EInventory.h"
#include "gameplay/Inventory/EMainGun.h"
#include "gameplay/Inventory/EWeapon.h"

IMPLEMENT_CLASS(UEMissionManager)
IMPLEMENT_CLASS(UEGlobalMissionManager)

namespace
{
	const UBOOL GMissionClassesInstalled = appInstallStaticClassAccessor(TEXT("UEMissionManager"), &UEMissionManager::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("UEGlobalMissionManager"), &UEGlobalMissionManager::StaticClass);

	// Handed to RaiseEvent as raw memory, so the fields must keep the order and sizes of the
	// script event's parameters.
	struct FHudParms { INT Code; INT Flag; UObject* Object; };

	constexpr FLOAT SilentLineSeconds = 5.f;

	UBOOL SameText(const FString& A, const FString& B) { return appStricmp(*A, *B) == 0; }

	// Kinds 2 and 5 are the two deaths; AddStat lets them replace or remove earlier entries about
	// the same object.
	UBOOL IsDeathKind(BYTE Kind) { return Kind == 2 || Kind == 5; }

	// The statistics flags of the game's pawn a statistic is about; 0 for anything else.
	BYTE PawnStatFlags(UObject* Object)
	{
		AEPawn* Pawn = Cast<AEPawn>(Object);
		return Pawn && Pawn->IsPawnActor() ? Pawn->StatFlags : 0;
	}


	// The order is shared: an index here is the index into LoadoutCounts, and ELoadoutKey names
	// the first eight. The strings are also the ini keys and the registered property names.
	const TCHAR* const LoadoutKeys[MISSION_LOADOUT_COUNTS] = {
		TEXT("AttachForegrip"), TEXT("AttachLauncher"), TEXT("AttachSniper"), TEXT("AttachShotgun"),
		TEXT("AmmoClipGH20k"), TEXT("AmmoClipHG"), TEXT("AmmoClipShotgun"), TEXT("AmmoClipSniper"),
		TEXT("StickyCamera"), TEXT("ShockDart"), TEXT("GazGrenade"), TEXT("ImpactRing"),
		TEXT("FragGrenade"), TEXT("FlashGrenade"), TEXT("SmokeGrenade"), TEXT("WallMine"),
	};
	const TCHAR* const LoadoutSections[] = {
		nullptr, TEXT("LOADOUT_STEALTH"), TEXT("LOADOUT_ASSAULT"), TEXT("LOADOUT_HOST"),
		TEXT("LOADOUT_CLIENT"), TEXT("LOADOUT_HOST_ELITE"), TEXT("LOADOUT_CLIENT_ELITE"),
	};
	const TCHAR* const AttachNames[] = {
		nullptr, TEXT("EAttachType_Standard"), TEXT("EAttachType_Launcher"), TEXT("EAttachType_Sniper"), TEXT("EAttachType_Shotgun"),
	};

	ATesseraLevelInfo* GameLevelInfoOf(AController* C) { return C ? Cast<ATesseraLevelInfo>(C->LevelInfo) : nullptr; }


	// The keywords of the loadout types 1..6, in their order.
	const TCHAR* const LoadoutKeywords[] = {
		TEXT("STEALTH"), TEXT("ASSAULT"), TEXT("HOST"), TEXT("CLIENT"), TEXT("HOSTELITE"), TEXT("CLIENTELITE"),
	};

	// The loadout counts a weapon's ammunition starts from, by key.
	enum ELoadoutKey
	{
		LK_AttachForegrip, LK_AttachLauncher, LK_AttachSniper, LK_AttachShotgun,
		LK_AmmoClipGH20k, LK_AmmoClipHG, LK_AmmoClipShotgun, LK_AmmoClipSniper,
	};
	// Ammunition kinds of the main gun: its own, the sniper's and the shotgun's.
	constexpr BYTE AmmoKindMain = 0, AmmoKindSniper = 1, AmmoKindShotgun = 2;

	AEPawn* GamePawnOf(AController* C) { return C ? Cast<AEPawn>(C->Pawn) : nullptr; }
	UEInventory* InventoryOf(AEPawn* Pawn) { return Pawn ? Cast<UEInventory>(Pawn->Inventory) : nullptr; }

	// Finds the script's array by property name inside a raw block, either a pawn or its class
	// defaults. The offset plus the array's size must fit in the block: an array of 12 bytes at
	// offset 100 would need at least 112. Otherwise the result is null.
	TArray<UClass*>* ClassListAt(UClass* Class, BYTE* Base, INT Size)
	{
		UArrayProperty* P = Class ? Cast<UArrayProperty>(Class->FindProperty(TEXT("InventoryClasses"))) : nullptr;
		if (!P || !Base || P->Offset + static_cast<INT>(sizeof(TArray<UClass*>)) > Size) return nullptr;
		return reinterpret_cast<TArray<UClass*>*>(Base + P->Offset);
	}

	// By name: the lookup also finds a class derived from the one asked for.
	AEWeapon* WeaponOfClass(UEInventory* Inventory, UClass* Class)
	{
		if (!Inventory || !Class) return nullptr;
		return Cast<AEWeapon>(Inventory->GetItemByClassName(Class->GetFName()));
	}

	UBOOL IsEliteLoadout(BYTE Type) { return Type == LT_HostElite || Type == LT_ClientElite; }

	void EmptyWeapon(AEWeapon* Weapon)
	{
		Weapon->ClipAmmo = 0;
		Weapon->Ammo = 0;
	}

	void DestroyItem(AEInventoryItem* Item)
	{
		if (Item && Item->Level && !Item->IsPendingDelete()) Item->Level->DestroyActor(Item);
	}

	struct FInitInventoryParms { APawn* Pawn; UBOOL bLoadout; };
}

FString appCurrentMapNameOf(AController* C)
{
	ULevel* Level = C ? C->Level : nullptr;
	return Level ? appMapNameWithoutExtension(*Level->URL.Map, appCatalogueMapExtension()) : FString();
}

TArray<UClass*>* appInventoryClassesOf(APawn* Pawn)
{
	return Pawn ? ClassListAt(Pawn->GetClass(), reinterpret_cast<BYTE*>(Pawn), Pawn->GetClass()->GetInstanceSize()) : nullptr;
}

// This list lies in the class defaults, shared by the pawns of the class, so callers should copy
// from it and not change it.
TArray<UClass*>* appDefaultInventoryClassesOf(APawn* Pawn)
{
	UClass* Class = Pawn ? Pawn->GetClass() : nullptr;
	return Class ? ClassListAt(Class, Class->GetDefaults(), Class->Defaults.Num()) : nullptr;
}

void appMarkGoalOnMap(AController* Owner, const FString& Key, UBOOL bActive)
{
	struct FMarkParms { FString Key; UBOOL bActive; };
	ATesseraLevelInfo* Info = GameLevelInfoOf(Owner);
	if (!Info || !Info->MapSystem) return;
	FMarkParms Parms{Key, bActive};
	Info->MapSystem->RaiseEvent(FName(TEXT("MarkGoal")), &Parms);
}

namespace
{
	void PopDialogLineOf(UObject* Manager)
	{
		if (UEMissionManager* M = Cast<UEMissionManager>(Manager)) M->PopDialogLine();
	}
	const UBOOL GPopInstalled = (appInstallPopDialogLine(&PopDialogLineOf), 1);
}

UEMissionManager* appMissionManagerOf(AController* C)
{
	// The slot is looked up by name and kind; when none comes back there is no manager to read,
	// and appSetMissionManager stores nothing.
	UObject** Slot = appScriptMemberSlot<UObject*>(C, TEXT("MissionManager"), UObjectProperty::StaticClass());
	return Slot ? Cast<UEMissionManager>(*Slot) : nullptr;
}

void appSetMissionManager(AController* C, UEMissionManager* M)
{
	if (UObject** Slot = appScriptMemberSlot<UObject*>(C, TEXT("MissionManager"), UObjectProperty::StaticClass())) *Slot = M;
}

UEMissionManager* appCreateMissionManager(AController* C)
{
	if (!C) return nullptr;
	// The controller is passed as the outer because Init and PostLoad recover the owner from it.
	UEMissionManager* M = ConstructObject<UEMissionManager>(UEMissionManager::StaticClass(), C);
	if (!M) return nullptr;
	M->Init();
	appSetMissionManager(C, M);
	return M;
}

UEGlobalMissionManager* appGlobalMissionManagerOf(AController* C)
{
	ATesseraLevelInfo* Info = GameLevelInfoOf(C);
	return Info ? Cast<UEGlobalMissionManager>(Info->GlobalMissionManager) : nullptr;
}

UEGlobalMissionManager* appCreateGlobalMissionManager(AController* C)
{
	ATesseraLevelInfo* Info = GameLevelInfoOf(C);
	if (!Info) return nullptr;
	// Created once per level info and found again by later callers, so the players share it.
	if (!Info->GlobalMissionManager)
		Info->GlobalMissionManager = ConstructObject<UEGlobalMissionManager>(UEGlobalMissionManager::StaticClass(), Info->GetOuter());
	return Cast<UEGlobalMissionManager>(Info->GlobalMissionManager);
}

void UEMissionManager::StaticConstructor()
{
	TArray<FNativeMember> Members;
	Members.AddItem(FNativeMember{TEXT("StartupAttach"), CPP_PROPERTY_OFFSET(StartupAttach), NMK_Byte, 1, nullptr, nullptr, TEXT(""), CPF_Config});
	// Each count becomes an int config property of its own laid over one array element: AmmoClipHG
	// has index 5 and lies 20 bytes into LoadoutCounts.
	for (INT i = 0; i < MISSION_LOADOUT_COUNTS; ++i)
		Members.AddItem(FNativeMember{LoadoutKeys[i], static_cast<INT>(CPP_PROPERTY_OFFSET(LoadoutCounts) + i * sizeof(INT)), NMK_Int, 1, nullptr,
			nullptr, TEXT(""), CPF_Config});
	Members.AddItem(FNativeMember{TEXT("MaxNewSlots"), CPP_PROPERTY_OFFSET(MaxNewSlots), NMK_Int, 1, nullptr, nullptr, TEXT(""), CPF_Config});
	appRegisterNativeMembers(GetClass(), &Members(0), Members.Num());
}

void UEMissionManager::Init()
{
	Owner = Cast<AController>(GetOuter());
	GlobalManager = appGlobalMissionManagerOf(Owner);
	if (GlobalManager) GlobalManager->AddPlayer(Owner);
	if (ALevelInfo* Info = Owner ? Owner->LevelInfo : nullptr) Info->MissionManagers.AddItem(this);
}

// Stored forms of the mission's records; a loaded reference of another class than its member's is dropped, not trusted.
template <class T> static void SerializeRef(FArchive& Ar, T*& Ref)
{
	UObject* Object = Ref;
	Ar << Object;
	if (Ar.IsLoading()) Ref = Cast<T>(Object);
}

static FArchive& operator<<(FArchive& Ar, FMissionStat& S)
{
	Ar << S.Kind;
	return Ar << S.Object;
}

static FArchive& operator<<(FArchive& Ar, FMissionGoal& G)
{
	return Ar << G.Text1 << G.Text2 << G.Text3 << G.Key << G.Category << G.bPrivate << G.Points << G.Value1 << G.State << G.Value2 << G.Text4;
}

static FArchive& operator<<(FArchive& Ar, FMissionNote& N) { return Ar << N.Text << N.File << N.Section << N.Key; }

static FArchive& operator<<(FArchive& Ar, FMissionData& D)
{
	Ar << D.Kind << D.Object;
	return Ar << D.MapName << D.Name << D.Text;
}

static FArchive& operator<<(FArchive& Ar, FDialogLine& L)
{
	Ar << L.Kind << L.Flags << L.Text << L.Text2;
	SerializeRef(Ar, L.Sound);
	SerializeRef(Ar, L.Speaker);
	return Ar << L.Duration << L.Elapsed;
}

void UEMissionManager::Serialize(FArchive& Ar)
{
	UObject::Serialize(Ar);
	// The order of the groups is the stored format, and the same statements read and write it.
	// Each group waits for an archive without error, so a failed read does not go on into the
	// next.
	if (!Ar.IsError()) Ar << Stats << StatWeights << ScoreFlags;
	if (!Ar.IsError()) Ar << Goals << Notes << DataEntries << DialogLines;
	if (!Ar.IsError()) Ar << PatternMessage << ChangeFlags << MissionTimer << MissionResult << PreviousMapTime;
	if (!Ar.IsError()) Ar << LoadoutMap << LoadoutType << OpenPages;
	// Saving ends here, and so does a load without error; only a failed load goes on to clear the
	// record.
	if (!Ar.IsLoading() || !Ar.IsError()) return;
	// A half-read mission would end or score on what it never knew.
	Stats.Empty();
	StatWeights.Empty();
	Goals.Empty();
	Notes.Empty();
	DataEntries.Empty();
	DialogLines.Empty();
	OpenPages.Empty();
	PatternMessage = FString();
	ChangeFlags = 0;
	MissionTimer = 0.f;
	MissionResult = MR_Running;
}

void UEMissionManager::PostLoad()
{
	UObject::PostLoad();
	// The owner and the global manager are not stored, so they are found again here. The lists may
	// already hold this player and this manager, hence the tests against a second entry.
	Owner = Cast<AController>(GetOuter());
	GlobalManager = appGlobalMissionManagerOf(Owner);
	if (GlobalManager && !GlobalManager->Players.ContainsItem(Owner)) GlobalManager->AddPlayer(Owner);
	if (ALevelInfo* Info = Owner ? Owner->LevelInfo : nullptr) Info->MissionManagers.AddUniqueItem(this);
	// The count-down goes on from where the save left it.
	MissionTimerLeftByPattern = MissionTimer;
}

void UEMissionManager::SendHudEvent(INT Code)
{
	FHudParms Parms{Code, 0, nullptr};
	if (Owner) Owner->RaiseEvent(FName(TEXT("SendHudEvent")), &Parms);
}

// --- Loadouts ---------------------------------------------------------------------------------

void UEMissionManager::ReadLoadout(const FString& MapName, BYTE Type)
{
	// Equipments is the shared ini; a catalogued map with custom equipment reads its own instead.
	FString File = TEXT("Equipments");
	if (const FStartMap* Map = appStartMapList().FindByName(*MapName))
		if (Map->UseCustomEquipment) File = Map->GetMapIni();
	LoadoutType = Type;
	if (Type == LT_ClassDefaults)
	{
		LoadConfig(0, nullptr, *File);
		return;
	}
	// A type past the table, or no config, leaves the counts as they are; the type has been stored
	// already.
	if (Type >= sizeof(LoadoutSections) / sizeof(LoadoutSections[0]) || !GConfig) return;
	const TCHAR* Section = LoadoutSections[Type];
	TCHAR Attach[64] = {};
	if (GConfig->GetString(Section, TEXT("StartupAttach"), Attach, 64, *File))
		for (BYTE Kind = SA_Standard; Kind <= SA_Shotgun; ++Kind)
			if (appStricmp(Attach, AttachNames[Kind]) == 0) StartupAttach = Kind;
	for (INT i = 0; i < MISSION_LOADOUT_COUNTS; ++i)
	{
		// A key missing from the section keeps the count it had.
		INT Count = 0;
		// A map's own ini is outside data: a negative count gives nothing rather than taking away.
		if (GConfig->GetInt(Section, LoadoutKeys[i], Count, *File)) LoadoutCounts[i] = Count < 0 ? 0 : Count;
	}
}

INT UEMissionManager::GetLoadoutCount(const TCHAR* Key) const
{
	for (INT i = 0; i < MISSION_LOADOUT_COUNTS; ++i)
		if (appStricmp(Key, LoadoutKeys[i]) == 0) return LoadoutCounts[i];
	// An unknown key gives -1, so that it differs from a loadout with none of the item.
	return -1;
}

void UEMissionManager::SetLoadoutCount(const TCHAR* Key, INT Count)
{
	for (INT i = 0; i < MISSION_LOADOUT_COUNTS; ++i)
		if (appStricmp(Key, LoadoutKeys[i]) == 0) LoadoutCounts[i] = Count;
}

BYTE UEMissionManager::LoadoutTypeForKeyword(const FString& Keyword)
{
	// The keyword's position gives the type: HOSTELITE is at index 4, so it becomes LT_Stealth +
	// 4. An unknown word falls back to the class defaults.
	for (BYTE i = 0; i < sizeof(LoadoutKeywords) / sizeof(LoadoutKeywords[0]); ++i)
		if (appStricmp(*Keyword, LoadoutKeywords[i]) == 0) return static_cast<BYTE>(LT_Stealth + i);
	return LT_ClassDefaults;
}

UBOOL UEMissionManager::ChooseLoadout(const FString& Keyword)
{
	const BYTE Type = LoadoutTypeForKeyword(Keyword);
	if (!GamePawnOf(Owner)) return 0;
	// The reset drops items and counts of the previous loadout, so nothing of it remains where the
	// new section has no key.
	ResetInventoryToDefaults();
	SelectLoadout(appCurrentMapNameOf(Owner), Type);
	return GiveLoadoutItems();
}

UBOOL UEMissionManager::SelectLoadout(const FString& MapName, BYTE Type)
{
	AEPawn* Pawn = GamePawnOf(Owner);
	if (!Pawn) return 0;
	// Without path and extension, as the map catalogue names maps.
	FString Name = MapName;
	// Cuts after the last slash of either kind: Maps/Depot.unr becomes Depot.unr here and Depot
	// once the extension goes.
	for (INT i = Name.Len() - 1; i >= 0; --i)
		if ((*Name)[i] == '\\' || (*Name)[i] == '/')
		{
			Name = Name.Mid(i + 1);
			break;
		}
	const INT Dot = Name.InStr(TEXT("."), 1);
	if (Dot != INDEX_NONE) Name = Name.Left(Dot);
	LoadoutMap = Name.Len() ? Name : appCurrentMapNameOf(Owner);
	LoadoutType = Type;
	// The classes of an earlier choice are dropped; GiveLoadoutItems reads the list again after
	// the InitInventory event.
	if (TArray<UClass*>* List = appInventoryClassesOf(Pawn)) List->Empty();
	ReadLoadout(LoadoutMap, Type);
	return GiveLoadoutItems();
}

UBOOL UEMissionManager::ResetInventoryToDefaults()
{
	AEPawn* Pawn = GamePawnOf(Owner);
	if (!Pawn) return 0;
	StartupAttach = SA_None;
	for (INT& Count : LoadoutCounts) Count = 0;
	TArray<UClass*>* List = appInventoryClassesOf(Pawn);
	if (TArray<UClass*>* Defaults = appDefaultInventoryClassesOf(Pawn); List && Defaults) *List = *Defaults;
	UEInventory* Inventory = InventoryOf(Pawn);
	if (!Inventory) return 1;
	// The tops first: removing a slot moves the ones after it.
	TArray<AEInventoryItem*> Tops;
	for (INT s = 0; s < Inventory->Slots.Num(); ++s)
		if (Inventory->Slots(s).Items.Num() && Inventory->Slots(s).Items.Last()) Tops.AddItem(Inventory->Slots(s).Items.Last());
	for (AEInventoryItem* Top : Tops)
	{
		// Items whose class the default list names stay, with their ammunition reset and
		// attachments taken off; the others leave the inventory before they are destroyed, so no
		// slot keeps a pointer to a dead actor.
		if (List && List->ContainsItem(Top->GetClass()))
		{
			if (AEWeapon* Weapon = Cast<AEWeapon>(Top)) Weapon->ResetAmmo(AmmoKindMain);
			if (AEMainGun* Gun = Cast<AEMainGun>(Top)) Gun->RemoveAttachments(1, 1, 1, 1);
			continue;
		}
		Inventory->RemoveItem(Top, 0, 1);
		DestroyItem(Top);
	}
	return 1;
}

// Spawns one item per listed class at the pawn, adds what the inventory accepts and destroys the
// rest, then sets ammunition and attachments once the weapons are in.
UBOOL UEMissionManager::GiveLoadoutItems()
{
	AEPawn* Pawn = GamePawnOf(Owner);
	UEInventory* Inventory = InventoryOf(Pawn);
	if (!Inventory || !Pawn->Level) return 0;
	FInitInventoryParms Parms{Pawn, 1};
	if (UFunction* Event = FindFunction(FName(TEXT("InitInventory")))) CallScriptEvent(Event, &Parms);
	// A copy: the items' own events may change the pawn's list.
	TArray<UClass*> Classes;
	if (TArray<UClass*>* List = appInventoryClassesOf(Pawn)) Classes = *List;
	INT Unselectable = 0;
	for (UClass* Class : Classes)
	{
		if (!Class) continue;
		AActor* Spawned = Pawn->Level->SpawnActor(Class, NAME_None, Pawn->Location, Pawn->Rotation, nullptr, 1, 0, Owner, Pawn);
		if (!Spawned) continue;
		AEInventoryItem* Item = Cast<AEInventoryItem>(Spawned);
		if (Item && Item->ItemState == ITEMSTATE_Unselectable) ++Unselectable;
		// The slot limit concerns only items that would open a new slot, and -1 means no limit.
		// Unselectable items met so far are not counted: with 7 slots, 2 unselectable items and a
		// limit of 5, 7 - 2 >= 5 holds, so the item is destroyed and the loop ends for the
		// remaining classes too.
		if (Item && !Inventory->FindSlotByClassName(Class->GetFName()) && MaxNewSlots != -1
			&& Inventory->Slots.Num() - Unselectable >= MaxNewSlots)
		{
			Pawn->Level->DestroyActor(Item);
			break;
		}
		if (!Item || !Inventory->CanAddItem(Item))
		{
			// Spawned rather than Item, since Item is null when the class was no inventory item.
			Pawn->Level->DestroyActor(Spawned);
			continue;
		}
		// Set before AddItem so the item already knows its holder when the inventory takes it in.
		Item->Owner = Owner;
		Item->HolderController = Owner;
		Inventory->AddItem(Item);
	}
	ApplyLoadoutToWeapons(Owner);
	return 1;
}

void UEMissionManager::ApplyLoadoutToWeapons(AController* Controller)
{
	UEInventory* Inventory = Controller ? InventoryOf(GamePawnOf(Controller)) : nullptr;
	if (!Inventory) return;
	if (AEMainGun* Gun = Cast<AEMainGun>(WeaponOfClass(Inventory, AEMainGun::StaticClass())))
	{
		Gun->RemoveAttachments(1, 1, 1, 1);
		Gun->AttachLoadout(LoadoutCounts[LK_AttachForegrip] != 0, LoadoutCounts[LK_AttachLauncher] != 0,
			LoadoutCounts[LK_AttachSniper] != 0, LoadoutCounts[LK_AttachShotgun] != 0);
		// Elite types start the gun's own ammunition at nothing, while the shotgun and sniper
		// ammunition below is added for them as well.
		if (IsEliteLoadout(LoadoutType)) EmptyWeapon(Gun);
		else
		{
			Gun->ResetAmmo(AmmoKindMain);
			Gun->AddAmmo(AmmoKindMain, LoadoutCounts[LK_AmmoClipGH20k], 0);
		}
		if (LoadoutCounts[LK_AttachShotgun]) Gun->AddAmmo(AmmoKindShotgun, LoadoutCounts[LK_AmmoClipShotgun], 0);
		if (LoadoutCounts[LK_AttachSniper]) Gun->AddAmmo(AmmoKindSniper, LoadoutCounts[LK_AmmoClipSniper], 0);
		// Only two kinds are mounted: a startup kind that is not active is the second one.
		const struct { BYTE Startup; UBOOL bOwned; BYTE Kind; } Startups[] = {
			{SA_Standard, Gun->Foregrip != nullptr, ATTACH_Foregrip},
			{SA_Launcher, Gun->Launcher != nullptr, ATTACH_Launcher},
			{SA_Sniper, Gun->SniperAttachment != nullptr, ATTACH_Sniper},
			{SA_Shotgun, Gun->ShotgunAttachment != nullptr, ATTACH_Shotgun},
		};
		// StartupAttach matches at most one row, so there is at most one swap: with the foregrip
		// active and SA_Launcher asked for, a mounted launcher becomes the active one.
		for (const auto& S : Startups)
			if (StartupAttach == S.Startup && S.bOwned && Gun->ActiveIndex != S.Kind) Gun->SwapAttachments();
		Gun->UpdateAttachments();
	}
	if (AEWeapon* HandGun = WeaponOfClass(Inventory, AEHandGun::StaticClass())) ApplyLoadoutToHandGun(HandGun);
}

void UEMissionManager::ApplyLoadoutToHandGun(AEWeapon* HandGun)
{
	if (!HandGun) return;
	if (IsEliteLoadout(LoadoutType)) EmptyWeapon(HandGun);
	else
	{
		HandGun->ResetAmmo(AmmoKindMain);
		HandGun->AddAmmo(AmmoKindMain, LoadoutCounts[LK_AmmoClipHG], 0);
	}
}

// --- Statistics and the score -----------------------------------------------------------

void UEMissionManager::AddStat(BYTE Kind, UObject* Object)
{
	// A death closes the object's earlier entry: one of kind 0 or 3 is removed here, one of kind 1
	// or 4 is turned into the death further down. An object with an entry of kind 1 that then gets
	// kind 2 thus keeps one entry, now of kind 2. Pawns excluded from the statistics are turned
	// away for deaths only.
	if (IsDeathKind(Kind))
	{
		if (PawnStatFlags(Object) & PSF_ExcludedFromStats) return;
		// An entry without an object (one a travel restored, or script's) is about
		// no one in particular: a death of no one is not the end of an earlier entry.
		if (Object)
			for (INT i = 0; i < Stats.Num(); ++i)
				if (Stats(i).Object == Object && (Stats(i).Kind == 0 || Stats(i).Kind == 3))
				{
					Stats.Remove(i);
					break;
				}
	}
	if (Object)
		for (INT i = 0; i < Stats.Num(); ++i)
		{
			FMissionStat& S = Stats(i);
			if (S.Object != Object) continue;
			// The same kind counts once per object; calls without an object skip this loop, so
			// each of them adds an entry.
			if (S.Kind == Kind) return;
			if ((S.Kind == 1 || S.Kind == 4) && IsDeathKind(Kind))
			{
				S.Kind = Kind;
				return;
			}
		}
	FMissionStat S;
	S.Kind = Kind;
	S.Object = Object;
	Stats.AddItem(S);
}

INT UEMissionManager::GetStatCount(BYTE Kind) const
{
	INT Count = 0;
	for (INT i = 0; i < Stats.Num(); ++i) Count += Stats(i).Kind == Kind;
	return Count;
}

INT UEMissionManager::ComputeMissionScore(INT& GoalCount, INT& CompletedGoals) const
{
	// Summed wide: points and weights come from script and may be anything.
	SQWORD Score = 0;
	// GoalCount is set, but CompletedGoals is only counted up from the caller's value, so the
	// caller passes in 0.
	GoalCount = Goals.Num();
	for (INT i = 0; i < Goals.Num(); ++i)
		if (Goals(i).State == MGS_Completed)
		{
			++CompletedGoals;
			Score += Goals(i).Points;
		}
	// A kind without a weight adds nothing. Two completed goals of 30 points and three entries
	// with weight -5 make 60 - 15 = 45.
	for (INT Kind = 0; Kind < MISSION_STAT_KINDS; ++Kind)
		if (Kind < StatWeights.Num()) Score += static_cast<SQWORD>(GetStatCount(static_cast<BYTE>(Kind))) * StatWeights(Kind);
	// Limited to 0 to 100; the rules below come after it so they can force 0 whatever the sum was.
	INT Result = Score < 0 ? 0 : Score > 99 ? 100 : static_cast<INT>(Score);
	// One entry of kind 5 is tolerated, the second costs the whole score.
	if (GetStatCount(5) > 1) Result = 0;
	for (INT i = 0; i < Stats.Num(); ++i)
		if (IsDeathKind(Stats(i).Kind) && (PawnStatFlags(Stats(i).Object) & PSF_SpoilsScore)) Result = 0;
	if (ScoreFlags & MSF_NoScore) Result = 0;
	return Result;
}

// --- Goals, notes and data ----------------------------------------------------------------

INT UEMissionManager::FindGoalIndex(const FString& Key) const
{
	for (INT i = 0; i < Goals.Num(); ++i)
		if (SameText(Goals(i).Key, Key)) return i;
	return INDEX_NONE;
}

const FMissionGoal* UEMissionManager::FindGoal(const FString& Key) const
{
	const INT i = FindGoalIndex(Key);
	// Points into Goals, so it holds only until the array is next changed.
	return i == INDEX_NONE ? nullptr : &Goals(i);
}

void UEMissionManager::AddGoal(const FMissionGoal& Goal)
{
	// A known key is ignored, state included: adding a completed goal again does not reopen it.
	if (FindGoalIndex(Goal.Key) != INDEX_NONE) return;
	FMissionGoal Added = Goal;
	Added.State = MGS_Open;
	Goals.AddItem(Added);
	ChangeFlags |= MCF_GoalsChanged;
	SendHudEvent(MHE_GoalsChanged);
	appMarkGoalOnMap(Owner, Added.Key, 1);
	if (GlobalManager) GlobalManager->BroadcastGoal(Owner, Added);
}

void UEMissionManager::SetGoalState(const FString& Key, BYTE State)
{
	const INT i = FindGoalIndex(Key);
	if (i == INDEX_NONE) return;
	Goals(i).State = State;
	ChangeFlags |= MCF_GoalsChanged;
	SendHudEvent(MHE_GoalsChanged);
	// Whatever the new state, the mark on the map is switched off.
	appMarkGoalOnMap(Owner, Goals(i).Key, 0);
	if (GlobalManager) GlobalManager->BroadcastGoalState(Owner, Goals(i));
}

void UEMissionManager::AppendNote(const FMissionNote& Note)
{
	// Notes are told apart by their text alone, so two keys that localize to the same text give
	// one note.
	for (INT i = 0; i < Notes.Num(); ++i)
		if (SameText(Notes(i).Text, Note.Text)) return;
	Notes.AddItem(Note);
	ChangeFlags |= MCF_NotesChanged;
	SendHudEvent(MHE_NotesChanged);
	if (GlobalManager) GlobalManager->BroadcastNote(Owner, Note);
}

void UEMissionManager::AddNote(const TCHAR* File, const TCHAR* Section, const TCHAR* Key)
{
	FMissionNote Note;
	// The text is looked up once, when the note is added; file, section and key are kept beside
	// it.
	Note.Text = Localize(Section, Key, File);
	Note.File = File;
	Note.Section = Section;
	Note.Key = Key;
	AppendNote(Note);
}

void UEMissionManager::AddNoteText(const FString& Text)
{
	FMissionNote Note;
	Note.Text = Text;
	AppendNote(Note);
}

void UEMissionManager::AddData(INT Kind, UObject* Object, const FString& Name, const FString& Text)
{
	for (INT i = 0; i < DataEntries.Num(); ++i)
	{
		const FMissionData& D = DataEntries(i);
		// Kind 1 is the same entry when name and text match; for other kinds the object alone
		// decides, whatever name it comes with.
		if (Kind == 1 ? (D.Kind == 1 && SameText(D.Name, Name) && SameText(D.Text, Text)) : D.Object == Object) return;
	}
	FMissionData Data;
	Data.Kind = Kind;
	Data.Object = Object;
	Data.MapName = appCurrentMapNameOf(Owner);
	Data.Name = Name;
	Data.Text = Text;
	DataEntries.AddItem(Data);
	if (GlobalManager) GlobalManager->BroadcastData(Owner, Data);
}

void UEMissionManager::ReceiveGoal(const FMissionGoal& Goal)
{
	// Takes the partner's copy with the state it has there, and does not broadcast, or two
	// managers would send it back and forth.
	Goals.AddItem(Goal);
	ChangeFlags |= MCF_GoalsChanged;
	SendHudEvent(MHE_GoalsChanged);
}

void UEMissionManager::ReceiveGoalState(const FMissionGoal& Goal)
{
	const INT i = FindGoalIndex(Goal.Key);
	if (i == INDEX_NONE) return;
	Goals(i).State = Goal.State;
	ChangeFlags |= MCF_GoalsChanged;
	SendHudEvent(MHE_GoalsChanged);
}

void UEMissionManager::ReceiveNote(const FMissionNote& Note)
{
	Notes.AddItem(Note);
	ChangeFlags |= MCF_NotesChanged;
	SendHudEvent(MHE_NotesChanged);
}

// --- Dialogue --------------------------------------------------------------------------------

void UEMissionManager::AddDialogLine(AActor* Speaker, BYTE Kind, const FString& Text, USound* Sound, BYTE Flags, const FString& Text2)
{
	// A full queue drops the new line without a HUD event.
	if (DialogLines.Num() >= MISSION_DIALOG_QUEUE_LIMIT) return;
	FDialogLine Line;
	Line.Kind = Kind;
	Line.Flags = Flags;
	Line.Text = Text;
	Line.Text2 = Text2;
	Line.Sound = Sound;
	Line.Speaker = Speaker;
	Line.Duration = Sound ? Sound->GetDuration() : SilentLineSeconds;
	DialogLines.AddItem(Line);
	SendHudEvent(MHE_DialogLineQueued);
}

void UEMissionManager::PopDialogLine()
{
	if (DialogLines.Num()) DialogLines.Remove(0);
}

void UEMissionManager::AdvanceDialogLine(FLOAT DeltaSeconds)
{
	if (!DialogLines.Num()) return;
	FDialogLine& Line = DialogLines(0);
	// Only the first line ages, and time left over does not pass to the next.
	Line.Elapsed += DeltaSeconds;
	// Line refers into the array, so it must not be used after this pop.
	if (Line.Elapsed >= Line.Duration) PopDialogLine();
}

INT FDialogLine::RevealedLetters() const
{
	// Letters appear in step with the time: 41 letters at 2.5 of 5 seconds give 20.5, cut to 20. A
	// duration of 0 shows the whole text and keeps the division from running.
	const INT Len = Text.Len();
	if (Duration <= 0.f || Elapsed >= Duration) return Len;
	if (Elapsed <= 0.f) return 0;
	return static_cast<INT>(static_cast<FLOAT>(Len) * (Elapsed / Duration));
}

// --- The global mission manager ------------------------------------------------------------

void UEGlobalMissionManager::RemovePlayer(AController* Controller)
{
	// Backwards, so a removal does not skip the entry after it.
	for (INT i = Players.Num() - 1; i >= 0; --i)
		if (Players(i) == Controller) Players.Remove(i);
}

namespace
{
	// Nobody takes a controller off the list when it goes: one the level no
	// longer holds is passed over, told by its address alone (it may be freed).
	UBOOL IsInLevel(AController* Sender, AController* C)
	{
		ULevel* Level = Sender ? Sender->Level : nullptr;
		if (!Level) return 0;
		for (INT i = 0; i < Level->Actors.Num(); ++i)
			if (Level->Actors(i) == C) return !C->IsPendingDelete();
		return 0;
	}

	template <class F> void ForEachPartner(const TArray<AController*>& Players, AController* Sender, F Visit)
	{
		// A copy: a partner's HUD event may register or remove players.
		const TArray<AController*> Copy = Players;
		// The sender is passed over as it has the change already, and so is a partner without a
		// mission manager.
		for (INT i = 0; i < Copy.Num(); ++i)
			if (Copy(i) != Sender && IsInLevel(Sender, Copy(i)))
				if (UEMissionManager* M = appMissionManagerOf(Copy(i))) Visit(*M);
	}
}

void UEGlobalMissionManager::BroadcastGoal(AController* Sender, const FMissionGoal& Goal)
{
	if (Goal.bPrivate) return;
	ForEachPartner(Players, Sender, [&](UEMissionManager& M) { M.ReceiveGoal(Goal); });
}

void UEGlobalMissionManager::BroadcastGoalState(AController* Sender, const FMissionGoal& Goal)
{
	// The flag is read from the sender's stored goal, so state changes of a private goal stay with
	// its player too.
	if (Goal.bPrivate) return;
	ForEachPartner(Players, Sender, [&](UEMissionManager& M) { M.ReceiveGoalState(Goal); });
}

void UEGlobalMissionManager::BroadcastNote(AController* Sender, const FMissionNote& Note)
{
	// Notes, like the data below, go to the partners without a private test.
	ForEachPartner(Players, Sender, [&](UEMissionManager& M) { M.ReceiveNote(Note); });
}

void UEGlobalMissionManager::BroadcastData(AController* Sender, const FMissionData& Data)
{
	ForEachPartner(Players, Sender, [&](UEMissionManager& M) { M.ReceiveData(Data); });
}
