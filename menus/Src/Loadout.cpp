/*
 * Lets the player see and choose the equipment a mission starts with. CLoadOut drives two pages,
 * the loadout page and a selection page used in cooperative play, and reaches the game through a
 * FLoadOutPlayer, here the one that works on the pawn's inventory. Open gives a loadout to the
 * player, reads the resulting items back, turns them into texts and shows them; Accept closes the
 * pages and tells the listener. Init must have succeeded before Open can show anything. Reading a
 * loadout means really giving it, so the order of selections decides what the player is left with.
 */
#include "menus/Loadout.h"

#include "menus/GamePause.h"
#include "menus/InGameMenusManager.h"
#include "menus/MenuSoundListener.h"
#include "menus/PageUtilities.h"

#include "ui/Area.h"
#include "ui/Element.h"
#include "ui/Engine/PackageVortan.h"
#include "ui/ListInstance.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include "gameplay/Inventory/EInventory.h"
#include "gameplay/Inventory/EInventoryItem.h"
#include "gameplay/Inventory/ELauncherAttach.h"
#include "gameplay/Inventory/EMainGun.h"
#include "gameplay/Inventory/ESecondaryAmmo.h"
#include "gameplay/Rules/EMissionManager.h"

#include "engine/Input/InputSeams.h"
#include "engine/Input/UnInput.h"
#include "engine/Level/Controller.h"
#include "engine/Session/UnEngine.h"
#include "engine/Level/Pawn.h"

#include "core/Object/UnClass.h"
#include "core/System/Localization.h"

#include <algorithm>

namespace
{
	const uint32_t GLoadOutTypeListId = tarsk::NameCrc("Lst_Menu");
	const uint32_t GLoadOutContinueId = tarsk::NameCrc("B_Continue");
	const uint32_t GLoadOutBackId = tarsk::NameCrc("B_Back");
	const TCHAR* const GLoadOutSection = TEXT("LOADOUT");
	// The one map whose mission has no assault loadout.
	const TCHAR* const GTwoTypeMap = TEXT("05_KETTLERUN01");

	const TCHAR* LoadOutTypeKey(INT Type)
	{
		static const TCHAR* const Keys[] = {TEXT("LoadOutType[0]"), TEXT("LoadOutType[1]"), TEXT("LoadOutType[2]"), TEXT("LoadOutType[3]"), TEXT("LoadOutType[4]")};
		// A type outside 0 to 4 gets the text of type 0.
		return Type >= 0 && Type < 5 ? Keys[Type] : Keys[0];
	}

	// A copy: the localiser's own buffers are reused.
	FString LoadOutText(const TCHAR* Section, const TCHAR* Key, const TCHAR* File) { return FString(Localize(Section, Key, File)); }
	FString LoadOutUpper(const FString& Text) { return FString(MenuUpperCase(std::u16string(*Text)).c_str()); }
	// Pads to at least two digits: 7 becomes "07", 0 becomes "00" and 120 stays "120".
	FString LoadOutDigits(INT Value) { return FString::Printf(TEXT("%.2i"), Value); }

	AController* LoadOutControllerOf(const CMenusManager* Manager) { return dynamic_cast<AController*>(Manager ? Manager->GetPlayerController() : nullptr); }

	// The named texts lie in the area that the box shows, not directly under the box, hence the
	// step through AreaShownBy.
	void SetLoadOutBoxText(tarsk::Element* Box, const char* Name, const FString& Text) { SetElementText(FindChild(AreaShownBy(Box), Name), std::u16string(*Text)); }
}

// --- The pawn's side ---------------------------------------------------------------------

INT FPawnLoadOutPlayer::GetGameMode() const
{
	if (!Manager || !Manager->Hud.Player) return MODE_Solo;
	switch (Manager->Hud.Player->GetCoopKind())
	{
	case FHudPlayer::COOP_SplitScreen: return MODE_SplitScreen;
	// The game's network play is the local network's.
	case FHudPlayer::COOP_Network: return MODE_Lan;
	default: return MODE_Solo;
	}
}

bool FPawnLoadOutPlayer::SelectLoadout(const FString& MapName, BYTE Type)
{
	AController* Controller = LoadOutControllerOf(Manager);
	UEMissionManager* Mission = Controller ? appMissionManagerOf(Controller) : nullptr;
	if (!Mission) return false;
	// Selecting changes the player's inventory; it is not a query. The reset comes first so that
	// each loadout starts from the defaults, which matters when Open selects two in a row.
	Mission->ResetInventoryToDefaults();
	return Mission->SelectLoadout(MapName, Type) != 0;
}

bool FPawnLoadOutPlayer::GetItems(TArray<FLoadOutItem>& Out) const
{
	// Emptied before anything can fail, so a false result leaves no items from an earlier call.
	Out.Empty();
	TArray<FScreenItem> Items;
	INT Held = -1, Ammo = -1;
	if (!Manager || !Manager->ScreenView.GetItems(Items, Held, Ammo)) return false;
	AController* Controller = LoadOutControllerOf(Manager);
	UEInventory* Inventory = Controller && Controller->Pawn ? appInventoryOf(Controller->Pawn, 0) : nullptr;
	for (const FScreenItem& Item : Items)
	{
		FLoadOutItem Entry;
		Entry.Item = Item;
		// The slot is looked up again by its index, which the screens' list keeps.
		if (Inventory && Item.Kind == FScreenItem::ITEM_MainGun && Item.Slot >= 0 && Item.Slot < Inventory->Slots.Num())
		{
			const FInventorySlot& Slot = Inventory->Slots(Item.Slot);
			// The gun is taken from the last item of the slot, and the cast gives null if that
			// item is not a main gun.
			if (AEMainGun* Gun = Slot.Items.Num() ? Cast<AEMainGun>(Slot.Items(Slot.Items.Num() - 1)) : nullptr)
			{
				// The order, active attachment first, sets the index of AttachmentAmmo, which
				// appLoadOutTexts pairs with the attachment name at the same index.
				const AEWeaponAttachment* Held2[2] = {Gun->ActiveAttachment, Gun->OtherAttachment};
				// Only the launcher has a loaded amount to copy. The null test on the attachment
				// is needed as well: a gun with neither an attachment nor a launcher would
				// otherwise compare null with null, match, and read through a null launcher.
				for (INT i = 0; i < 2; ++i)
					if (Held2[i] && Held2[i] == Gun->Launcher && Gun->Launcher->LoadedAmmo) Entry.AttachmentAmmo[i] = Gun->Launcher->LoadedAmmo->Quantity;
			}
		}
		Out.AddItem(Entry);
	}
	return true;
}

bool FPawnLoadOutPlayer::IsHostsPlayer() const
{
	if (!Manager) return true;
	// Over the network the station's role alone would give both players of a
	// station one loadout, and the two stations' inventories would differ: the
	// host's player is the one the host's station masters.
	UInput* Input = Manager->GetPlayerInput();
	FSharedInput* Shared = Input ? Input->GetPlayerInput() : nullptr;
	const UEngine* Engine = Manager->GetEngine();
	if (!Shared || !Engine) return Manager->PlayerIndex <= 1;
	const bool bStationHosts = Engine->SessionRole == SESSION_Host;
	// True when the copy's role and the station's role agree. On the hosting station the master
	// copy is the host's player and the other copy is not; on the joining station it is the
	// reverse, so both stations give the same answer for the same player.
	return Shared->IsMasterCopy() ? bStationHosts : !bStationHosts;
}

// --- Texts -------------------------------------------------------------------------------

FLoadOutTexts appLoadOutTexts(const FLoadOutItem* Entry)
{
	FLoadOutTexts Out;
	Out.Total = Out.Ammo[0] = Out.Ammo[1] = LoadOutDigits(0);
	// No entry, or one without a key, gives the text for an empty place and "00" for all three
	// counts. ResetEquipment relies on this by passing null.
	if (!Entry || !Entry->Item.Key.Len())
	{
		Out.Name = LoadOutUpper(LoadOutText(GLoadOutSection, TEXT("LoadOutItemEmpty"), MENU_PreGameMenusFile));
		return Out;
	}
	const FScreenItem& Item = Entry->Item;
	const TCHAR* const Equipments = TEXT("Equipments");
	// The upper-cased item key is the section of the equipment texts.
	FString Name = LoadOutText(*LoadOutUpper(Item.Key), TEXT("Name"), Equipments);
	if (Item.Kind == FScreenItem::ITEM_MainGun)
	{
		bool First = true;
		for (INT i = 0; i < 2; ++i)
		{
			// An empty attachment is skipped without moving the other's count. With only the
			// second one present, the name is the gun, a space and that attachment; Ammo[0] stays
			// "00" and Ammo[1] holds the amount. With both present, " / " stands between their
			// names.
			if (!Item.Attachments[i].Len()) continue;
			Name += FString(First ? TEXT(" ") : TEXT(" / ")) + LoadOutText(*LoadOutUpper(Item.Attachments[i]), TEXT("Name"), Equipments);
			First = false;
			Out.Ammo[i] = LoadOutDigits(Entry->AttachmentAmmo[i]);
		}
	}
	const bool Weapon = Item.Kind == FScreenItem::ITEM_Weapon || Item.Kind == FScreenItem::ITEM_MainGun;
	// Weapons and main guns show their Total, other items their Quantity.
	Out.Total = LoadOutDigits(Weapon ? Item.Total : Item.Quantity);
	Out.Name = LoadOutUpper(Name);
	return Out;
}

// --- The loadout -------------------------------------------------------------------------

CLoadOut::CLoadOut(CInGameMenusManager* InManager) : Manager(InManager), PawnPlayer(InManager), Player(&PawnPlayer) {}

CLoadOut::~CLoadOut() { Release(); }

bool CLoadOut::Create(CLoadOut*& Holder, CInGameMenusManager* InManager) { return appCreateHeld(Holder, InManager); }

void CLoadOut::Destroy(CLoadOut*& Holder) { appDestroyHeld(Holder); }

bool CLoadOut::FindControls()
{
	LoadOutPage = Package ? dynamic_cast<tarsk::Page*>(Package->FindDefinitionById(tarsk::NameCrc("P_LoadOut"))) : nullptr;
	SelectionPage = Package ? dynamic_cast<tarsk::Page*>(Package->FindDefinitionById(tarsk::NameCrc("P_LoadOut_Selection"))) : nullptr;
	// Only the loadout page is required. The selection page and the lists and boxes may be absent,
	// which is why the later steps test them before use.
	if (!LoadOutPage) return false;
	TitleBox = dynamic_cast<tarsk::InteractiveElement*>(FindChild(LoadOutPage, "B_Title"));
	ContinueButton = dynamic_cast<tarsk::InteractiveElement*>(FindChild(LoadOutPage, "B_Continue"));
	TypeList = FindList(LoadOutPage, "Lst_Menu");
	EquipmentList = FindList(LoadOutPage, "Lst_equiped");
	GunBox = FindChild(LoadOutPage, "B_rifle");
	if (SelectionPage)
	{
		SelectionList = FindList(SelectionPage, "Lst_equiped");
		SelectionGunBox = FindChild(SelectionPage, "B_rifle");
	}
	return true;
}

void CLoadOut::AttachListeners(tarsk::Page* Page)
{
	if (!Page || !Manager) return;
	Manager->AttachCursor(Page);
	AttachPageHandlers(Page, EventHandle, Manager->SoundListener);
	// The page takes over a reference: this one is made for it.
	PageListenerHandle->AddRef();
	Page->AddListener(PageListenerHandle);
}

// Prepares the pages once; further calls return true without repeating the work. The game mode
// read here picks the package and the starting type, so a change between solo and cooperative play
// needs a Release and a new Init.
bool CLoadOut::Init()
{
	if (bInitialised) return true;
	if (!Manager || !Player) return false;
	const bool Solo = Player->GetGameMode() == FLoadOutPlayer::MODE_Solo;
	Package = Manager->FindPackage(Solo ? "loadout_single_PC" : "online_PC");
	Type = Solo ? 0 : LOADOUT_Host;
	if (!FindControls())
	{
		// Release does nothing while bInitialised is false, so a failed start has to drop its
		// pointers itself. A later Init can then try again.
		LoadOutPage = SelectionPage = nullptr;
		Package = nullptr;
		return false;
	}
	AttachListeners(LoadOutPage);
	AttachListeners(SelectionPage);
	const std::pair<tarsk::Element*, tarsk::ListInstance*> Boxes[] = {{GunBox, EquipmentList}, {SelectionGunBox, SelectionList}};
	for (const auto& [Box, List] : Boxes)
	{
		if (List)
		{
			// The equipment only displays: no selection, no input of its own.
			List->options &= static_cast<uint8_t>(~(tarsk::ListInstance::OptShowSelection | tarsk::ListInstance::OptAlwaysShowSelection | tarsk::ListInstance::OptInputEnabled));
			// The columns are added before ResetEquipment, which writes the name to column 0 and
			// the count to column 1.
			List->AddColumnByName("l_ITEM");
			List->AddColumnByName("l_total");
		}
		ResetEquipment(Box, List);
		SetElementEnabled(dynamic_cast<tarsk::InteractiveElement*>(Box), false);
	}
	if (TypeList)
	{
		TypeList->Clear();
		// Each row carries its type as value, and the rows stand in type order; OnTypeChanged uses
		// the selected row number as the type.
		for (INT i = 0; i < LOADOUT_SoloTypes; ++i) AddLocalizedRow(TypeList, GLoadOutSection, LoadOutTypeKey(i), MENU_PreGameMenusFile, i);
	}
	SetCaptionById(LoadOutPage, tarsk::NameCrc("L_Title"), GLoadOutSection, TEXT("LoadOutTitle"), MENU_PreGameMenusFile, true);
	SetCaptionById(LoadOutPage, tarsk::NameCrc("L_Text"), GLoadOutSection, TEXT("LoadOutSubTitle"), MENU_PreGameMenusFile, true);
	SetCaptionById(LoadOutPage, tarsk::NameCrc("L_LoadOutType"), GLoadOutSection, LoadOutTypeKey(Solo ? 0 : LOADOUT_Host), MENU_PreGameMenusFile, true);
	SetCaptionById(LoadOutPage, GLoadOutContinueId, GLoadOutSection, TEXT("Accept"), MENU_PreGameFile, true);
	SetCaptionById(LoadOutPage, tarsk::NameCrc("L_OnlineOffline"), TEXT("COMMON"), Solo ? TEXT("MainTitleSolo") : TEXT("MainTitleCooperative"), MENU_PreGameMenusFile, true);
	SetCaptionById(SelectionPage, tarsk::NameCrc("L_Title"), GLoadOutSection, TEXT("LoadOutSubTitle"), MENU_PreGameMenusFile, true);
	SetCaptionById(SelectionPage, tarsk::NameCrc("L_LoadOutType"), GLoadOutSection, LoadOutTypeKey(LOADOUT_Client), MENU_PreGameMenusFile, true);
	if (TypeList) TypeList->options |= tarsk::ListInstance::OptShowSelection | tarsk::ListInstance::OptAlwaysShowSelection;
	bInitialised = true;
	return true;
}

void CLoadOut::Release()
{
	if (!bInitialised) return;
	// The texts are reset and the listeners detached while the pointers are still set; both steps
	// need them.
	ResetEquipment(GunBox, EquipmentList);
	ResetEquipment(SelectionGunBox, SelectionList);
	DetachListeners(LoadOutPage);
	DetachListeners(SelectionPage);
	LoadOutPage = SelectionPage = nullptr;
	TitleBox = ContinueButton = nullptr;
	TypeList = EquipmentList = SelectionList = nullptr;
	GunBox = SelectionGunBox = nullptr;
	Package = nullptr;
	Type = 0;
	Listener = nullptr;
	bInitialised = false;
}

bool CLoadOut::IsEitherPageOnTop() const
{
	return Manager && ((LoadOutPage && Manager->IsTopPage(LoadOutPage)) || (SelectionPage && Manager->IsTopPage(SelectionPage)));
}

void CLoadOut::ClosePages()
{
	if (!Manager) return;
	// The selection page lies over the loadout page, so it is closed first; the loadout page
	// passes its own test only once it is on top.
	if (SelectionPage && Manager->IsTopPage(SelectionPage)) Manager->ShowPage(SelectionPage, false, false, MENU_LAYER_Pages);
	if (LoadOutPage && Manager->IsTopPage(LoadOutPage)) Manager->ShowPage(LoadOutPage, false, false, MENU_LAYER_Pages);
}

void CLoadOut::Open(bool bShow, const FString& InMapName, ILoadOutListener* InListener, bool bTitle)
{
	// Stored before any early return, so a call made while the loadout page is already on top
	// still replaces the map and the listener. OnPageOpened also reads the map name while the page
	// is being shown.
	MapName = InMapName;
	Listener = InListener;
	if (!bInitialised || !Manager) return;
	if (!bShow)
	{
		ClosePages();
		return;
	}
	if (Manager->IsTopPage(LoadOutPage)) return;
	// The title box is a check box whose checked state stands for the opposite of bTitle.
	if (auto* Box = dynamic_cast<tarsk::CheckBoxControl*>(TitleBox)) Box->SetChecked(!bTitle);
	const TCHAR* Mode = TEXT("MainTitleSolo");
	switch (Player->GetGameMode())
	{
	case FLoadOutPlayer::MODE_Online: Mode = TEXT("MainTitleOnline"); break;
	case FLoadOutPlayer::MODE_Lan: Mode = TEXT("MainTitleLan"); break;
	case FLoadOutPlayer::MODE_SplitScreen: Mode = TEXT("MainTitleSplitscreen"); break;
	default: break;
	}
	SetCaptionById(LoadOutPage, tarsk::NameCrc("L_OnlineOffline"), TEXT("COMMON"), Mode, MENU_PreGameMenusFile, true);
	if (IsCoop())
	{
		// Each loadout is given and read at once, because the next selection replaces it. The
		// client's comes last, so a client's player already holds the right one and only the
		// host's player needs another selection.
		Player->SelectLoadout(MapName, LOADOUT_Host);
		FillEquipment(GunBox, EquipmentList);
		Player->SelectLoadout(MapName, LOADOUT_Client);
		FillEquipment(SelectionGunBox, SelectionList);
		// Both loadouts were given only to be read: the player goes on with his own.
		if (Player->IsHostsPlayer()) Player->SelectLoadout(MapName, LOADOUT_Host);
	}
	else
		ApplyLoadout();
	// The equipment is filled in before the page is shown. In cooperative play the selection page
	// follows, so that it ends up on top.
	LoadOutPage->FocusFirstInteractive();
	Manager->ShowPage(LoadOutPage, true, false, MENU_LAYER_Pages);
	if (IsCoop() && SelectionPage)
	{
		SelectionPage->FocusFirstInteractive();
		Manager->ShowPage(SelectionPage, true, false, MENU_LAYER_Pages);
	}
}

void CLoadOut::Accept()
{
	ClosePages();
	// The listener is taken out and cleared before it is told. If it opens the loadout again from
	// its handler, the new listener is kept, and one acceptance is never reported twice.
	ILoadOutListener* Told = Listener;
	Listener = nullptr;
	if (Told) Told->OnLoadOutAccepted();
}

void CLoadOut::ApplyLoadout()
{
	if (Player) Player->SelectLoadout(MapName, static_cast<BYTE>(Type));
	FillEquipment(GunBox, EquipmentList);
}

void CLoadOut::OnTypeChanged()
{
	const INT Row = TypeList ? TypeList->GetSelected() : -1;
	// The focus can return to the list without a new choice. Stopping at an unchanged type avoids
	// giving the same loadout again, which would reset the inventory.
	if (Row < 0 || Row >= LOADOUT_SoloTypes || Row == Type) return;
	Type = Row;
	SetCaptionById(LoadOutPage, tarsk::NameCrc("L_LoadOutType"), GLoadOutSection, LoadOutTypeKey(Type), MENU_PreGameMenusFile, true);
	ApplyLoadout();
}

void CLoadOut::ResetEquipment(tarsk::Element* Box, tarsk::ListInstance* List)
{
	const FLoadOutTexts Empty = appLoadOutTexts(nullptr);
	SetLoadOutBoxText(Box, "l_ITEM", Empty.Name);
	for (const char* Count : {"l_total2", "l_total1", "l_total"}) SetLoadOutBoxText(Box, Count, Empty.Total);
	if (!List) return;
	List->Clear();
	// Rows are made in advance, each with the empty text and "00". FillEquipment then only
	// overwrites them, and places without an item keep the empty look.
	for (INT i = 0; i < LOADOUT_Rows; ++i)
	{
		const int16_t Row = List->AddItemText(std::u16string(*Empty.Name), i);
		List->SetItemText(Row, 0, *Empty.Name);
		List->SetItemText(Row, 1, *Empty.Total);
	}
}

void CLoadOut::FillEquipment(tarsk::Element* Box, tarsk::ListInstance* List)
{
	ResetEquipment(Box, List);
	TArray<FLoadOutItem> Items;
	if (!Player || !Player->GetItems(Items)) return;
	INT Shown = 0;
	for (INT i = 0; i < Items.Num() && Shown < LOADOUT_Rows; ++i)
	{
		const FLoadOutItem& Entry = Items(i);
		// Items of this category take no place: they neither appear nor advance Shown.
		if (Entry.Item.Category == 1) continue;
		const FLoadOutTexts Texts = appLoadOutTexts(&Entry);
		if (Entry.Item.Kind == FScreenItem::ITEM_MainGun)
		{
			if (Box)
			{
				SetLoadOutBoxText(Box, "l_ITEM", Texts.Name);
				// The box shows three counts: the gun's total in l_total2, the first attachment's
				// amount in l_total1 and the second's in l_total.
				SetLoadOutBoxText(Box, "l_total2", Texts.Total);
				SetLoadOutBoxText(Box, "l_total1", Texts.Ammo[0]);
				SetLoadOutBoxText(Box, "l_total", Texts.Ammo[1]);
			}
		}
		// The first place is the main gun's: another item there is not listed.
		else if (Shown > 0 && List)
		{
			// Shown counts the gun's place too, so list rows lag one behind: after the gun, the
			// next item has Shown 1 and goes to row 0, the one after it to row 1.
			const int16_t Row = static_cast<int16_t>(Shown - 1);
			List->SetItemText(Row, 0, *Texts.Name);
			List->SetItemText(Row, 1, *LoadOutUpper(Texts.Total));
		}
		++Shown;
	}
}

// --- Events ------------------------------------------------------------------------------

bool CLoadOut::OnSetFocus(tarsk::InteractiveElement* Control)
{
	if (!Control || Control->nameId != GLoadOutTypeListId) return false;
	// Moving through the type list applies the type at once, before anything is accepted.
	OnTypeChanged();
	return true;
}

bool CLoadOut::OnActivate(tarsk::InteractiveElement* Control)
{
	if (!Manager) return false;
	Manager->bInputConsumed = true;
	// With the selection page on top, any activation accepts, whichever control it came from.
	if (SelectionPage && Manager->IsTopPage(SelectionPage))
	{
		Accept();
		return true;
	}
	if (!LoadOutPage || !Manager->IsTopPage(LoadOutPage) || !Control) return true;
	if (Control->nameId == GLoadOutContinueId || Control->nameId == GLoadOutTypeListId) Accept();
	else if (Control->nameId == GLoadOutBackId) OnEscape(Control);
	return true;
}

bool CLoadOut::OnEscape(tarsk::InteractiveElement*)
{
	if (!Manager) return false;
	Manager->bInputConsumed = true;
	// Leaving this way closes the pages without telling the listener, unlike Accept.
	if (IsEitherPageOnTop()) ClosePages();
	return true;
}

bool CLoadOut::OnKeyDown(tarsk::InteractiveElement*, int)
{
	// Keys do not reach the game while the loadout listens.
	if (Manager) Manager->bInputConsumed = true;
	return false;
}

bool CLoadOut::OnPageOpened(tarsk::Page* Opened)
{
	if (!Opened || !Manager || (Opened != LoadOutPage && Opened != SelectionPage)) return false;
	const bool Solo = !IsCoop();
	if (Opened == LoadOutPage)
	{
		// The map name is upper-cased to match the constant whatever its case. The row count test
		// keeps repeated openings from removing more once two rows are left.
		if (TypeList && TypeList->GetRowCount() > 2 && MapName.ToUpper() == FString(GTwoTypeMap)) TypeList->RemoveItem(2);
		// Only solo play is paused here, and OnPageClosed resumes under the same condition, so the
		// two must change together.
		if (Solo) appPauseGameForPage(*Manager);
	}
	Manager->ShowButtonHints(LoadOutPage, Solo ? FString(TEXT("A,LoadOut_A,B,LoadOut_B")) : FString(TEXT("B,Common_B")), 0);
	return false;
}

bool CLoadOut::OnPageClosed(tarsk::Page* Closed)
{
	if (Closed && Closed == LoadOutPage && Manager && !IsCoop()) appResumeGameFromPage(*Manager, true);
	return false;
}

bool CLoadOut::OnPageCovered(tarsk::Page* Covered, tarsk::Page* NewTop)
{
	if (Covered && Covered == LoadOutPage && NewTop && NewTop == SelectionPage && ContinueButton) ContinueButton->SetVisible(false);
	return false;
}
