/*
 * Carries a player's state from one map to the next as lines of text, each a keyword followed by
 * KEY=value fields. On departure appStoreTravelRecords has the lines written and keeps them in
 * GTravelData as raw characters. On arrival appHandleTravelOptions either turns to a saved game,
 * or decodes those bytes and applies them line by line, or raises the multi-map event. The order
 * of lines matters: a weapon has to come before its magazines, and the items before the selection
 * that names them. A line that lacks a field it needs is skipped and the reading goes on.
 */
#include "gameplay/Rules/TravelRecords.h"
#include "../ScriptMembers.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/Parse.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/UnExporter.h"
#include "engine/Game/SaveFileNames.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Session/UnEngine.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"
#include "gameplay/Inventory/EInventory.h"
#include "gameplay/Inventory/ELauncherAttach.h"
#include "gameplay/Inventory/EMainGun.h"
#include "gameplay/Inventory/EScopeAttachment.h"
#include "gameplay/Inventory/EShotgunAttach.h"
#include "gameplay/Inventory/ETwoHandedWeapon.h"
#include "gameplay/Inventory/EWeapon.h"
#include "gameplay/Inventory/EWeaponAttachment.h"
#include "gameplay/Rules/EMissionManager.h"
#include "gameplay/Rules/TesseraGameInfo.h"
#include "gameplay/Rules/TesseraLevelInfo.h"

#include <cmath>
#include <cstring>

// Each store replaces the whole content, so it holds the records of one controller. The level's
// start sequence empties it after the players have had their options.
TArray<BYTE> GTravelData;

namespace
{
	// The same four variables in two spellings: here the script member names for GameVarSlot,
	// below the keys searched for in the text, equals sign included. Both are indexed alike and
	// must stay in step.
	const TCHAR* const GGameVarKeys[4] = {TEXT("GameVar1"), TEXT("GameVar2"), TEXT("GameVar3"), TEXT("GameVar4")};
	const TCHAR* const GGameVarParseKeys[4] = {TEXT("GAMEVAR1="), TEXT("GAMEVAR2="), TEXT("GAMEVAR3="), TEXT("GAMEVAR4=")};
	const TCHAR* const GAttachKeys[ATTACH_KindCount] = {TEXT("ATTACH1="), TEXT("ATTACH2="), TEXT("ATTACH3="), TEXT("ATTACH4=")};

	// The values AttachObject carries besides the object and its bone, as the carry moves send them.
	struct FAttachObjectParms
	{
		AActor* Object = nullptr;
		FName Bone;
		INT Channel = -1;
		INT A = 0, B = 0, C = 0, D = 0;
		FVector Offset;
		INT E = 0, F = 0, G = 0;
	};

	ATesseraLevelInfo* TesseraInfoOf(AActor* A)
	{
		return A && A->Level ? Cast<ATesseraLevelInfo>(A->Level->GetLevelInfo()) : nullptr;
	}

	UObject* GameVariablesOf(AActor* A)
	{
		ALevelInfo* Info = A && A->Level ? A->Level->GetLevelInfo() : nullptr;
		ATesseraGameInfo* Game = Info ? Cast<ATesseraGameInfo>(Info->Game) : nullptr;
		return Game ? Game->GetGameVariables() : nullptr;
	}

	// Points into the variables object itself, so writing through the result sets the script
	// variable. Callers check for null.
	INT* GameVarSlot(UObject* Vars, INT i) { return appScriptMemberSlot<INT>(Vars, GGameVarKeys[i], UIntProperty::StaticClass()); }

	// Null is written as a word so that the field is never blank: ReadSelection needs all three
	// names and would otherwise drop the line.
	const TCHAR* ClassNameOf(const UObject* O) { return O ? O->GetClass()->GetName() : TEXT("NULL"); }

	// The magazine is a part of the attachment, so the pointer is good only as long as that
	// attachment exists.
	FCartridgeMagazine* ShotgunMagazine(AEMainGun* G) { return G && G->ShotgunAttachment ? &G->ShotgunAttachment->Magazine : nullptr; }
	FCartridgeMagazine* SniperMagazine(AEMainGun* G) { return G && G->SniperAttachment ? &G->SniperAttachment->Magazine : nullptr; }

	// A missing magazine still gives a line, with zeros. ReadMagazine ignores it when the arriving
	// gun has no such attachment.
	void WriteMagazine(FOutputDevice& Out, const TCHAR* Keyword, const FCartridgeMagazine* M)
	{
		Out.Log(*FString::Printf(TEXT("%s CLIPAMMO=%d CLIPCAPACITY=%d TOTALAMMO=%d\n"), Keyword, M ? M->ClipAmmo : 0,
			M ? M->ClipCapacity : 0, M ? M->TotalAmmo : 0));
	}

	void WriteWeapon(FOutputDevice& Out, AEWeapon* W)
	{
		FString Line = FString::Printf(TEXT("WEAPON NAME=%s AMMO=%d CLIPAMMO=%d"), ClassNameOf(W), W->Ammo, W->ClipAmmo);
		AEMainGun* G = Cast<AEMainGun>(W);
		if (!G)
		{
			Out.Log(*(Line + TEXT("\n")));
			return;
		}
		// The order here decides the numbers in the text and must agree with the ATTACH_ kinds the
		// reader uses. A gun with only a launcher gives ATTACH1=false ATTACH2=true ATTACH3=false
		// ATTACH4=false.
		const AActor* Parts[ATTACH_KindCount] = {G->Foregrip, G->Launcher, G->SniperAttachment, G->ShotgunAttachment};
		for (INT k = 0; k < ATTACH_KindCount; ++k)
			Line += FString::Printf(TEXT(" ATTACH%d=%s"), k + 1, Parts[k] ? TEXT("true") : TEXT("false"));
		if (G->ActiveAttachment) Line += FString::Printf(TEXT(" ACTIVEATTACH=%s"), ClassNameOf(G->ActiveAttachment));
		Out.Log(*(Line + TEXT("\n")));
		// These follow the WEAPON line because ReadMagazine fills the gun that line has put into
		// the controller's slot.
		WriteMagazine(Out, TEXT("SHOTGUNAMMO"), ShotgunMagazine(G));
		WriteMagazine(Out, TEXT("SNIPPERAMMO"), SniperMagazine(G));
	}

	// A class the text names: only one already loaded, and only of the kind the record makes.
	UClass* LoadedClassOf(const FString& Name, UClass* Base)
	{
		if (!Name.Len()) return nullptr;
		UClass* Class = FindObject<UClass>(ANY_PACKAGE, *Name);
		// An abstract class cannot be spawned, so it is turned away here along with a class
		// outside Base.
		if (!Class || !Class->IsChildOf(Base) || (Class->ClassFlags & CLASS_Abstract)) return nullptr;
		return Class;
	}

	// The units a record may ask for: at least one, at most what one stack holds.
	INT ClampCount(INT N, INT Max) { return N < 1 ? 0 : (N > Max ? Max : N); }

	// Uses the pawn and its level unchecked; appReadTravelRecords has made sure of both before any
	// line is read.
	AEInventoryItem* SpawnItem(AEPlayerController* C, UClass* Class)
	{
		AEPawn* P = C->PlayerPawn;
		return Cast<AEInventoryItem>(P->Level->SpawnActor(Class, NAME_None, P->Location, FRotator(0, 0, 0)));
	}

	void Discard(AActor* A)
	{
		if (A && A->Level && !A->IsPendingDelete()) A->Level->DestroyActor(A);
	}

	void ReadItem(AEPlayerController* C, UEInventory* Inventory, const TCHAR* S)
	{
		FString Name;
		INT Num = 0;
		if (!appParseString(S, TEXT("NAME="), Name) || !appParseInt(S, TEXT("NUM="), Num)) return;
		UClass* Class = LoadedClassOf(Name, AEInventoryItem::StaticClass());
		Num = ClampCount(Num, INVENTORY_MaxStack);
		// Weapons are left to ReadWeapon, which also fills the controller's slots. A count below 1
		// has become 0 by now and drops the line.
		if (!Class || Class->IsChildOf(AEWeapon::StaticClass()) || !Num) return;
		AEInventoryItem* Item = SpawnItem(C, Class);
		if (!Item) return;
		// One actor stands for the whole stack: NUM=3 spawns a single item with Quantity 3.
		// Quantity and owner are set before the inventory sees it.
		Item->Quantity = Num;
		Item->HolderController = C;
		Item->SetOwner(C);
		Inventory->AddItem(Item);
		// An item the inventory turned away would be left lying where the pawn stands.
		if (!Inventory->IsInInventory(Item)) Discard(Item);
	}

	void SetMagazine(FCartridgeMagazine* M, INT Clip, INT Capacity, INT Total)
	{
		if (!M) return;
		// The order matters, since each value limits the next. Clip 12, capacity 8 and total 5
		// become capacity 8, clip 8 and total 8.
		M->ClipCapacity = Capacity < 0 ? 0 : Capacity;
		M->ClipAmmo = Clip < 0 ? 0 : (Clip > M->ClipCapacity ? M->ClipCapacity : Clip);
		// The total counts the rounds in the clip too.
		M->TotalAmmo = Total < M->ClipAmmo ? M->ClipAmmo : Total;
	}

	void ReadMagazine(AEPlayerController* C, const TCHAR* S, UBOOL bShotgun)
	{
		AEMainGun* G = Cast<AEMainGun>(C->MainGun);
		FCartridgeMagazine* M = bShotgun ? ShotgunMagazine(G) : SniperMagazine(G);
		INT Clip = 0, Capacity = 0, Total = 0;
		// Nothing is written until all three numbers are read, so a broken line leaves the
		// magazine as it was.
		if (!M || !appParseInt(S, TEXT("CLIPAMMO="), Clip) || !appParseInt(S, TEXT("CLIPCAPACITY="), Capacity) ||
			!appParseInt(S, TEXT("TOTALAMMO="), Total))
			return;
		SetMagazine(M, Clip, Capacity, Total);
	}

	void ReadWeapon(AEPlayerController* C, UEInventory* Inventory, const TCHAR* S)
	{
		FString Name;
		INT Ammo = 0, Clip = 0;
		if (!appParseString(S, TEXT("NAME="), Name) || !appParseInt(S, TEXT("AMMO="), Ammo) || !appParseInt(S, TEXT("CLIPAMMO="), Clip)) return;
		UClass* Class = LoadedClassOf(Name, AEWeapon::StaticClass());
		if (!Class) return;
		// A reference to the controller's own member, so the assignments below change the
		// controller. Two-handed weapons go to MainGun, all others to SecondaryWeapon.
		AActor*& Slot = Class->IsChildOf(AETwoHandedWeapon::StaticClass()) ? C->MainGun : C->SecondaryWeapon;
		if (Slot && Slot->IsPendingDelete()) Slot = nullptr;
		// A slot already holding a weapon takes the values, whatever that weapon is.
		AEWeapon* W = Slot ? Cast<AEWeapon>(Slot) : Cast<AEWeapon>(SpawnItem(C, Class));
		if (!W) return;
		Slot = W;
		// The first weapon read becomes the current one; later ones do not displace it while it
		// lives.
		if (!C->CurrentWeapon || C->CurrentWeapon->IsPendingDelete()) C->CurrentWeapon = W;
		W->HolderController = C;
		W->SetOwner(C);
		W->Instigator = C->PlayerPawn;
		W->Ammo = Ammo < 0 ? 0 : Ammo;
		// With a clip capacity of 30, a recorded 45 becomes 30. A capacity of 0 or less sets no
		// upper limit.
		W->ClipAmmo = Clip < 0 ? 0 : (W->ClipCapacity > 0 && Clip > W->ClipCapacity ? W->ClipCapacity : Clip);
		Inventory->AddItem(W);
		FAttachObjectParms Attach;
		Attach.Object = W;
		Attach.Bone = W->AttachBoneName;
		C->RaiseEvent(FName(TEXT("AttachObject")), &Attach);
		AEMainGun* G = Cast<AEMainGun>(W);
		if (!G) return;
		// A reused gun may carry parts of its own, so these are taken off before the recorded ones
		// go on. A flag missing from the text stays off.
		G->RemoveAttachments(1, 1, 1, 1);
		UBOOL On[ATTACH_KindCount] = {};
		for (INT k = 0; k < ATTACH_KindCount; ++k) appParseBool(S, GAttachKeys[k], On[k]);
		G->AttachLoadout(On[ATTACH_Foregrip], On[ATTACH_Launcher], On[ATTACH_Sniper], On[ATTACH_Shotgun]);
		FString Active;
		// Looks for the recorded name within the class name of the attachment now active, and
		// swaps once if it is not there.
		if (G->ActiveAttachment && appParseString(S, TEXT("ACTIVEATTACH="), Active) &&
			!appStristr(ClassNameOf(G->ActiveAttachment), *Active))
			G->SwapAttachments();
	}

	AEInventoryItem* ItemNamed(UEInventory* Inventory, const FString& Text)
	{
		// Looked up without adding: a name read from the text must not grow the name table.
		const FName Name(*Text, NameFindOnly);
		return Name == NAME_None ? nullptr : Inventory->GetItemByClassName(Name);
	}

	void ReadSelection(UEInventory* Inventory, const TCHAR* S)
	{
		FString Prim, Sec, Prev;
		if (!appParseString(S, TEXT("PRIMNAME="), Prim) || !appParseString(S, TEXT("SECNAME="), Sec) ||
			!appParseString(S, TEXT("PREVNAME="), Prev))
			return;
		// The secondary item is selected before the primary one. PreviousItem is assigned last, so
		// the recorded value stands whatever the two selections did to it; a name that is not
		// found makes it null.
		if (AEInventoryItem* Item = ItemNamed(Inventory, Sec)) Inventory->SelectItem(Item);
		if (AEInventoryItem* Item = ItemNamed(Inventory, Prim)) Inventory->SelectItem(Item);
		Inventory->PreviousItem = ItemNamed(Inventory, Prev);
	}

	void ReadGameVars(AEPlayerController* C, const TCHAR* S)
	{
		UObject* Vars = GameVariablesOf(C);
		INT Values[4] = {};
		if (!Vars) return;
		// All four values are read before the first is stored, so an incomplete line changes none
		// of them.
		for (INT i = 0; i < 4; ++i)
			if (!appParseInt(S, GGameVarParseKeys[i], Values[i])) return;
		for (INT i = 0; i < 4; ++i)
			if (INT* Slot = GameVarSlot(Vars, i)) *Slot = Values[i];
	}

	void ReadStat(UEMissionManager* Mission, const TCHAR* S)
	{
		INT Type = 0, Num = 0;
		if (!Mission || !appParseInt(S, TEXT("TYPE="), Type) || !appParseInt(S, TEXT("num="), Num)) return;
		if (Type < 0 || Type >= MISSION_STAT_KINDS) return;
		Num = ClampCount(Num, TRAVEL_MaxStatEntries);
		// Replays the count as single entries without an object, so the number travels but not
		// what was counted. It adds to what the mission manager already holds. The limit on Num
		// keeps the loop short whatever number the text gives.
		for (INT i = 0; i < Num; ++i) Mission->AddStat(static_cast<BYTE>(Type), nullptr);
	}

	void ReadPrevMapTime(UEMissionManager* Mission, const TCHAR* S)
	{
		FLOAT Time = 0.f;
		if (!Mission || !appParseFloat(S, TEXT("TIME="), Time)) return;
		// A time that is not a finite count of seconds would spoil every later sum of play time.
		if (!std::isfinite(Time) || Time < 0.f) return;
		Mission->PreviousMapTime = Time;
	}
}

// Without a pawn nothing is written. The empty text is then stored as a lone terminating zero,
// decodes to empty text again, and the arrival ends in TOR_NoRecords.
void appWriteTravelRecords(AEPlayerController* C, FOutputDevice& Out)
{
	AEPawn* P = C ? C->PlayerPawn : nullptr;
	UEInventory* Inventory = P ? appInventoryOf(P, 0) : nullptr;
	if (!P) return;
	Out.Log(*FString::Printf(TEXT("HEALTH HEALTH=%d\n"), P->Health < 1 ? 1 : P->Health));
	ATesseraLevelInfo* Info = TesseraInfoOf(C);
	Out.Log(*FString::Printf(TEXT("ALARM STAGE=%d\n"), Info ? Info->AlarmStage : 0));
	if (Inventory)
	{
		for (const FInventorySlot& Slot : Inventory->Slots)
		{
			// The first item speaks for its slot: a stack of three gives NUM=3, while a weapon
			// slot gives the record of its first weapon only.
			AEInventoryItem* First = Slot.Items.Num() ? Slot.Items(0) : nullptr;
			if (!First) continue;
			if (AEWeapon* W = Cast<AEWeapon>(First)) WriteWeapon(Out, W);
			else Out.Log(*FString::Printf(TEXT("ITEM NAME=%s NUM=%d\n"), ClassNameOf(First), Slot.Items.Num()));
		}
		// Written after the items, because the reader can select only what it has already added.
		Out.Log(*FString::Printf(TEXT("SELECTEDITEM PRIMNAME=%s SECNAME=%s PREVNAME=%s\n"), ClassNameOf(Inventory->HandItem),
			ClassNameOf(Inventory->SecondaryItem), ClassNameOf(Inventory->PreviousItem)));
	}
	else Out.Log(TEXT("SELECTEDITEM PRIMNAME=NULL SECNAME=NULL PREVNAME=NULL\n"));
	if (UObject* Vars = GameVariablesOf(C))
	{
		// A variable that cannot be found is sent as 0, since ReadGameVars drops a line with a
		// field missing.
		INT Values[4] = {};
		for (INT i = 0; i < 4; ++i)
			if (const INT* Slot = GameVarSlot(Vars, i)) Values[i] = *Slot;
		Out.Log(*FString::Printf(TEXT("GAMEVAR GAMEVAR1=%d GAMEVAR2=%d GAMEVAR3=%d GAMEVAR4=%d\n"), Values[0], Values[1], Values[2], Values[3]));
	}
	if (UEMissionManager* Mission = appMissionManagerOf(C))
	{
		for (INT Kind = 0; Kind < MISSION_STAT_KINDS; ++Kind)
			Out.Log(*FString::Printf(TEXT("STAT TYPE=%d NUM=%d\n"), Kind, Mission->GetStatCount(static_cast<BYTE>(Kind))));
		const DOUBLE Elapsed = C->Level ? C->Level->TimeSeconds : 0.0;
		Out.Log(*FString::Printf(TEXT("PREVMAPTIME TIME=%f\n"), static_cast<DOUBLE>(static_cast<FLOAT>(Elapsed))));
	}
}

FString appTravelRecordsText(AEPlayerController* C)
{
	FStringOutputDevice Out;
	appWriteTravelRecords(C, Out);
	return Out.Text;
}

// Applies the records to a controller whose pawn has an inventory and a level; otherwise nothing
// at all is read.
void appReadTravelRecords(AEPlayerController* C, const TCHAR* Text)
{
	AEPawn* P = C ? C->PlayerPawn : nullptr;
	UEInventory* Inventory = P ? appInventoryOf(P, 1) : nullptr;
	if (!Inventory || !Text || !P->Level) return;
	UEMissionManager* Mission = appMissionManagerOf(C);
	const TCHAR* Stream = Text;
	FString Line;
	while (*Stream && appParseLine(&Stream, Line, 0))
	{
		// An empty line ends the records, and whatever follows it is not read.
		if (!Line.Len()) break;
		const TCHAR* S = *Line;
		// A match moves S past the keyword, so the readers below get the fields alone. A line with
		// an unknown keyword is passed over.
		if (appParseCommand(&S, TEXT("HEALTH")))
		{
			INT Health = 0;
			// A pawn arrives alive: the writer never sends less than 1.
			if (appParseInt(S, TEXT("HEALTH="), Health)) P->Health = Health < 1 ? 1 : Health;
		}
		else if (appParseCommand(&S, TEXT("ALARM")))
		{
			INT Stage = 0;
			ATesseraLevelInfo* Info = TesseraInfoOf(C);
			if (Info && appParseInt(S, TEXT("STAGE="), Stage)) Info->AlarmStage = Stage;
		}
		else if (appParseCommand(&S, TEXT("SELECTEDITEM"))) ReadSelection(Inventory, S);
		else if (appParseCommand(&S, TEXT("ITEM"))) ReadItem(C, Inventory, S);
		else if (appParseCommand(&S, TEXT("SHOTGUNAMMO"))) ReadMagazine(C, S, 1);
		else if (appParseCommand(&S, TEXT("SNIPPERAMMO"))) ReadMagazine(C, S, 0);
		else if (appParseCommand(&S, TEXT("WEAPON"))) ReadWeapon(C, Inventory, S);
		else if (appParseCommand(&S, TEXT("GAMEVAR"))) ReadGameVars(C, S);
		else if (appParseCommand(&S, TEXT("STAT"))) ReadStat(Mission, S);
		else if (appParseCommand(&S, TEXT("PREVMAPTIME"))) ReadPrevMapTime(Mission, S);
	}
}

// No bytes at all is a valid, empty result. Zero is returned only together with a text in Error.
UBOOL appDecodeTravelData(const TArray<BYTE>& Data, FString& Text, FString& Error)
{
	Text.Empty();
	Error.Empty();
	if (!Data.Num()) return 1;
	if (Data.Num() % static_cast<INT>(sizeof(TCHAR)))
	{
		Error = FString::Printf(TEXT("the travel data holds %d bytes, not whole characters"), Data.Num());
		return 0;
	}
	const INT Count = Data.Num() / static_cast<INT>(sizeof(TCHAR));
	// Copied into real characters because a byte array need not be aligned for them.
	TArray<TCHAR> Chars;
	Chars.AddZeroed(Count);
	std::memcpy(Chars.GetData(), Data.GetData(), static_cast<size_t>(Data.Num()));
	// The assignment below reads up to the first zero and would run past the array without one.
	if (Chars(Count - 1) != 0)
	{
		Error = TEXT("the travel data does not end with its terminating zero");
		return 0;
	}
	Text = Chars.GetData();
	return 1;
}

void appEncodeTravelData(const FString& Text, TArray<BYTE>& Data)
{
	Data.Empty();
	// The extra character is the terminator that appDecodeTravelData insists on. It comes from the
	// zeroed array, as only the text itself is copied: "AB" takes three characters, the last one
	// zero.
	const INT Bytes = (Text.Len() + 1) * static_cast<INT>(sizeof(TCHAR));
	Data.AddZeroed(Bytes);
	if (Text.Len()) std::memcpy(Data.GetData(), *Text, static_cast<size_t>(Text.Len()) * sizeof(TCHAR));
}

void appStoreTravelRecords(AEPlayerController* C, UBOOL bWithTravelData)
{
	// Without the flag the stored records are left as they are, not cleared.
	if (!bWithTravelData || !C) return;
	appEncodeTravelData(appTravelRecordsText(C), GTravelData);
}

UBOOL appIsSafeSaveName(const FString& Name)
{
	// The name is later put between quotes in a LOADGAME command, where a quote of its own would
	// end it early; control characters are refused as well.
	if (!Name.Len() || Name.Len() > TRAVEL_MaxSaveNameChars) return 0;
	for (INT i = 0; i < Name.Len(); ++i)
		if (Name[i] == '"' || Name[i] < 0x20 || Name[i] == 0x7f) return 0;
	// Only a file of the save folders: the name goes into a console command.
	FString File;
	return appResolveSaveName(*Name, File);
}

// A save name takes precedence over travel records, and a refused one does not fall back to them.
// The result tells the caller which way was taken.
ETravelOptionsResult appHandleTravelOptions(AEPlayerController* C, const TCHAR* Options)
{
	if (!C || !Options) return TOR_MultiMap;
	FString Save;
	if (appParseString(Options, TEXT("SAVEGAME="), Save))
	{
		if (!appIsSafeSaveName(Save))
		{
			if (GLog) GLog->Logf(NAME_Warning, TEXT("The travel's save name is refused: it is no file of the save folder"));
			return TOR_SaveRefused;
		}
		// A travel that carries a save has the engine load it already; only a save named otherwise is asked for.
		if (GTheEngine && !GTheEngine->PendingLoad && GLog)
			GTheEngine->Exec(*FString::Printf(TEXT("LOADGAME FILENAME=\"%s\""), *Save), *GLog);
		// Returned whether or not a command was issued, as the engine may be loading the save
		// already.
		return TOR_LoadSave;
	}
	UBOOL bTravel = 0;
	if (appParseBool(Options, TEXT("TRAVELDATA="), bTravel) && bTravel)
	{
		const TArray<BYTE> Copy = GTravelData;
		FString Text, Error;
		if (!appDecodeTravelData(Copy, Text, Error))
		{
			if (GLog) GLog->Logf(NAME_Warning, TEXT("The travel records are not read: %s"), *Error);
			return TOR_BadRecords;
		}
		if (!Text.Len()) return TOR_NoRecords;
		// Emptied only now that the records are decoded and not blank, so a failed travel leaves
		// the player's inventory alone. Without this the records would be added to what the pawn
		// already carries.
		if (UEInventory* Inventory = C->PlayerPawn ? appInventoryOf(C->PlayerPawn, 0) : nullptr) Inventory->RemoveAll();
		// The slots must not keep weapons the emptying destroyed: the records would fill a dead actor.
		for (AActor** Slot : {&C->MainGun, &C->SecondaryWeapon, &C->CurrentWeapon})
			if (*Slot && (*Slot)->IsPendingDelete()) *Slot = nullptr;
		appReadTravelRecords(C, *Text);
		return TOR_ReadRecords;
	}
	C->RaiseEvent(FName(TEXT("AddMultiMapInformation")));
	return TOR_MultiMap;
}

namespace
{
	// The engine's travel reaches the game's controller; the records need the inventory, which lives here.
	const UBOOL GTravelRecordsInstalled = (GStorePlayerTravelRecords = &appStoreTravelRecords, 1);
}
