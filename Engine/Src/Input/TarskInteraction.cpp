/*
 * Turns the engine's key, mouse and typing events into events for the menu pages behind
 * MenusManager, and passes on frame time, drawing, loading screens and messages. Input arrives at
 * KeyEvent or KeyType; keys get a menu code from a table, which the player's bindings can
 * override, while mouse motion moves a cursor kept inside the UI screen. Input handlers work only
 * while Ready() holds, whereas most engine-driven calls need just HasPackage() or a manager.
 * CursorX, CursorY and LastClickTime carry state from one event to the next. The class also
 * registers its configurable sounds and music lists, and resolves texture names to paths.
 */
#include "engine/Input/TarskInteraction.h"

#include "engine/Input/InputSeams.h"
#include "engine/Input/UnInput.h"
#include "engine/Audio/Sound.h"

#include "engine/Client/UnViewport.h"

#include "core/Base/Archive.h"
#include "core/Base/CharFunctions.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"

#include <cstddef>
#include "core/System/PlatformTables.h"

IMPLEMENT_CLASS(UGHTarskInteraction)

void UGHTarskInteraction::StaticConstructor()
{
	UClass* C = GetClass();
	// Prepended by the class: the last member goes first.
	const struct { const TCHAR* Name; INT Offset; } Sounds[] = {
		{TEXT("ScrollSound"), CPP_PROPERTY_OFFSET(ScrollSound)},
		{TEXT("BackSound"), CPP_PROPERTY_OFFSET(BackSound)},
		{TEXT("ActivateSound"), CPP_PROPERTY_OFFSET(ActivateSound)},
		{TEXT("FocusSound"), CPP_PROPERTY_OFFSET(FocusSound)},
	};
	for (const auto& S : Sounds)
		appRegisterNativeProperty<UObjectProperty>(C, S.Name, S.Offset, TEXT("Sounds"), CPF_Config | CPF_GlobalConfig)->ObjectClass = USound::StaticClass();

	// The entry's members, registered last first: a structure prepends each one.
	UStruct* Entry = static_cast<UStruct*>(ConstructObject(UStruct::StaticClass(), C, FName(TEXT("SoundtrackEntry")), OF_Public));
	// Prepending reverses these three calls, so the finished structure lists MapIdentity, SongKey,
	// Sound. The offsets come from offsetof and do not depend on that order.
	appRegisterNativeProperty<UObjectProperty>(Entry, TEXT("Sound"), static_cast<INT>(offsetof(FSoundtrackEntry, Sound)), TEXT(""), CPF_Config)->ObjectClass =
	    USound::StaticClass();
	appRegisterNativeProperty<UStrProperty>(Entry, TEXT("SongKey"), static_cast<INT>(offsetof(FSoundtrackEntry, SongKey)), TEXT(""), CPF_Config);
	appRegisterNativeProperty<UIntProperty>(Entry, TEXT("MapIdentity"), static_cast<INT>(offsetof(FSoundtrackEntry, MapIdentity)), TEXT(""), CPF_Config);
	FArchive Ar;
	Entry->LayoutProperties(Ar, 0);
	// Taken from the C++ type, so that any padding after the last member is counted in the size of
	// an entry.
	Entry->PropertiesSize = static_cast<INT>(sizeof(FSoundtrackEntry));
	UArrayProperty* List = appRegisterNativeProperty<UArrayProperty>(C, TEXT("Soundtrack"), CPP_PROPERTY_OFFSET(Soundtrack), TEXT("Sounds"), CPF_Config | CPF_GlobalConfig);
	// An array's inner property describes a single element, so its offset is 0 from the start of
	// that element and not from the interaction.
	appRegisterStructProperty(List, TEXT("SoundtrackElement"), 0, Entry, TEXT(""), CPF_Config);
	UArrayProperty* Music = appRegisterNativeProperty<UArrayProperty>(C, TEXT("MenuMusic"), CPP_PROPERTY_OFFSET(MenuMusic), TEXT("Sounds"), CPF_Config | CPF_GlobalConfig);
	appRegisterNativeProperty<UObjectProperty>(Music, TEXT("MenuMusicElement"), 0, TEXT(""), CPF_Config)->ObjectClass = USound::StaticClass();
}

namespace
{
	// The constant exists for the call in its initialiser, which runs during static
	// initialisation.
	const UBOOL InstalledTarsk = appInstallStaticClassAccessor(TEXT("UGHTarskInteraction"), &UGHTarskInteraction::StaticClass);

	// Maps each engine key number 0 to 255 to a menu key code. It is filled once by the
	// constructor and is read-only afterwards.
	struct FKeyTable
	{
		INT Codes[256];
		FKeyTable()
		{
			// Every slot starts as "no key", so a number that none of the lines below names is
			// reported as unmapped and not as code 0.
			for (INT& C : Codes) C = TARSK_NO_KEY;
			for (INT K : {8, 9, 13, 16, 17, 18, 19, 20, 27}) Codes[K] = K;
			for (INT K = 32; K <= 47; ++K) Codes[K] = K;
			// A shifted range: 112 becomes 84, 115 becomes 87 and 133 becomes 105.
			for (INT K = 112; K <= 133; ++K) Codes[K] = 84 + (K - 112);
			Codes[134] = 112;
			Codes[135] = 113;
			Codes[144] = 144;
			Codes[145] = 145;
			for (INT K = 160; K <= 163; ++K) Codes[K] = K;
			for (INT K = 186; K <= 192; ++K) Codes[K] = K;
			Codes[196] = 38;
			Codes[197] = 40;
			Codes[198] = 37;
			Codes[199] = 39;
			// Another shifted range: 219 becomes 193 and 222 becomes 196.
			for (INT K = 219; K <= 222; ++K) Codes[K] = 193 + (K - 219);
			Codes[236] = 236;
			Codes[237] = 237;
			Codes[255] = TARSK_WHEEL_KEY;
		}
	};
	const FKeyTable GKeyTable;
}

INT appTarskKeyCode(INT EngineKey)
{
	return EngineKey >= 0 && EngineKey <= 255 ? GKeyTable.Codes[EngineKey] : TARSK_NO_KEY;
}

// Gives the menu code of a key, letting its binding win over the table when MenuKeys is set. Keys
// 1 and 2 are never remapped, nor is any key while ICF_SwallowBindings is set. The whole binding
// text must match, ignoring case, so a binding that holds more than the one command falls through
// to the table.
INT appTarskEventKey(INT EngineKey, const TCHAR* Binding, INT MenuKeys, DWORD ControllerFlags)
{
	if (MenuKeys && EngineKey != 1 && EngineKey != 2 && !(ControllerFlags & ICF_SwallowBindings) && Binding)
	{
		static const struct { const TCHAR* Binding; INT Code; } Remap[] = {
			{TEXT("MoveForward"), 38}, {TEXT("MoveBackward"), 40}, {TEXT("StrafeLeft"), 37}, {TEXT("StrafeRight"), 39},
			{TEXT("Savegame"), 0}, {TEXT("Loadgame"), 0}, {TEXT("Interaction"), 13}, {TEXT("Crouch"), 202},
		};
		// A match returns at once, even with code 0: a key bound to Savegame yields 0 and its
		// table code is not looked up.
		for (const auto& R : Remap)
			if (!appStricmp(Binding, R.Binding)) return R.Code;
	}
	return appTarskKeyCode(EngineKey);
}

UBOOL appTarskIsDoubleClick(DOUBLE Time, DOUBLE LastClick)
{
	const DOUBLE Since = Time - LastClick;
	// A negative gap, from a clock that was set back, is not a double click.
	return Since >= 0.0 && Since < TARSK_DOUBLE_CLICK_TIME;
}

INT appTarskMoveCursor(INT Old, FLOAT Delta, INT ScreenSize)
{
	const DOUBLE Moved = static_cast<DOUBLE>(Old) + Delta;
	// Clamped before the conversion, so no value is out of an int's range.
	if (!(Moved > 0.0)) return 0;
	if (Moved >= ScreenSize) return ScreenSize;
	return static_cast<INT>(Moved);
}

void appTarskTexturePath(const TCHAR* DataFolder, const TCHAR* File, UBOOL PC, FString& OutFolder, FString& OutFile)
{
	const TCHAR* Data = DataFolder ? DataFolder : TEXT("");
	// DataFolder is joined directly to "Tarsk", so it must bring its own trailing separator if it
	// names a folder.
	OutFolder = PC ? FString::Printf(TEXT("..\\%sTarsk\\DataPC\\Textures"), Data) : FString::Printf(TEXT("%sTarsk\\Data\\Textures"), Data);
	OutFile.Empty();
	for (const TCHAR* C = File ? File : TEXT(""); *C; ++C)
	{
		const TCHAR Up = appToUpper(*C);
		OutFile += FString::Printf(TEXT("%c"), Up);
	}
	// The name is already in upper case, so an extension written as ".dds" is found too. Another
	// extension is kept and added to: "back.tga" becomes "BACK.TGA.DDS".
	if (!appStrstr(*OutFile, TEXT(".DDS"))) OutFile += TEXT(".DDS");
}

// --- The interaction -------------------------------------------------------------------

UBOOL UGHTarskInteraction::Ready() const
{
	// The input handlers rely on this check to use MenusManager and the viewport without testing
	// them again.
	return MenusManager && MenusManager->HasOpenPage() && EffectiveViewport();
}

FInputController* UGHTarskInteraction::InputController() const
{
	UViewport* V = EffectiveViewport();
	if (!V) return nullptr;
	UInput* In = Cast<UInput>(V->Input);
	FInputController* C = In ? In->Controller() : nullptr;
	// The input object's own controller comes first; the viewport's actor is asked only when there
	// is none.
	return C ? C : appInterfaceOf<FInputController>(V->Actor);
}

INT UGHTarskInteraction::EventKey(INT Key)
{
	UViewport* V = EffectiveViewport();
	FInputController* C = InputController();
	UInput* In = V ? Cast<UInput>(V->Input) : nullptr;
	// Without an input object, or for a key outside the table of bindings, the empty text matches
	// no remap and the key table decides.
	const TCHAR* Binding = In && Key >= 0 && Key < NUM_BINDABLE_CODES ? *In->Bindings[Key] : TEXT("");
	return appTarskEventKey(Key, Binding, C ? C->GetMenuKeys() : 0, C ? C->GetInputFlags() : 0);
}

UBOOL UGHTarskInteraction::KeyEvent(BYTE& Key, BYTE& Action, FLOAT Delta)
{
	switch (Action)
	{
	case KA_Press: return KeyPress(Key, Delta);
	// A held key sends nothing to the menus; it only repeats their answer on whether input is
	// consumed.
	case KA_Hold: return Ready() ? MenusManager->InputConsumed() : 0;
	case KA_Release: return KeyRelease(Key, Delta);
	case KA_Axis: return KeyAxis(Key, Delta);
	default: return 0;
	}
}

UBOOL UGHTarskInteraction::KeyPress(INT Key, FLOAT Delta)
{
	(void)Delta;
	if (!Ready()) return 0;
	if (Key == 1 || Key == 2)
	{
		// Clicks are timed by the engine clock the viewport read when its frame began.
		const DOUBLE Now = EffectiveViewport()->CurrentTime;
		// A double click replaces the button-down event and leaves LastClickTime at the first
		// press, so the time window is still counted from that press.
		if (appTarskIsDoubleClick(Now, LastClickTime)) MenusManager->SendDoubleClick(Key, CursorX, CursorY);
		else
		{
			MenusManager->SendButtonDown(Key, CursorX, CursorY);
			LastClickTime = Now;
		}
	}
	else
	{
		const INT Code = EventKey(Key);
		UViewport* V = EffectiveViewport();
		UInput* In = V ? Cast<UInput>(V->Input) : nullptr;
		const UBOOL Bound = In && Key >= 0 && Key < NUM_BINDABLE_CODES && In->Bindings[Key].Len();
		// A key without a menu code is still sent if it has a binding, and the raw key goes along
		// so the receiver can tell such keys apart. With neither, nothing is sent.
		if (Code != TARSK_NO_KEY || Bound) MenusManager->SendKeyDown(Code, Key);
	}
	return MenusManager->InputConsumed();
}

UBOOL UGHTarskInteraction::KeyRelease(INT Key, FLOAT Delta)
{
	(void)Delta;
	if (!Ready()) return 0;
	// A button-up follows a double click as well, although that press sent no button-down.
	if (Key == 1 || Key == 2) MenusManager->SendButtonUp(Key, CursorX, CursorY);
	else
	{
		const INT Code = EventKey(Key);
		UViewport* V = EffectiveViewport();
		UInput* In = V ? Cast<UInput>(V->Input) : nullptr;
		const UBOOL Bound = In && Key >= 0 && Key < NUM_BINDABLE_CODES && In->Bindings[Key].Len();
		if (Code != TARSK_NO_KEY || Bound) MenusManager->SendKeyUp(Code, Key);
	}
	return MenusManager->InputConsumed();
}

UBOOL UGHTarskInteraction::KeyAxis(INT Key, FLOAT Delta)
{
	if (!Ready()) return 0;
	if (Key != KEY_MouseX && Key != KEY_MouseY) return 0;
	INT Width = 640, Height = 480;
	MenusManager->GetScreenSize(Width, Height);
	if (Key == KEY_MouseX) CursorX = appTarskMoveCursor(CursorX, Delta, Width);
	else CursorY = appTarskMoveCursor(CursorY, Delta, Height);
	// The controller's cursor is moved before the menus hear of the move, so both agree while the
	// menus handle it.
	FollowMenuCursor(Width, Height);
	MenusManager->SendMouseMove(CursorX, CursorY);
	// Mouse motion is reported as not consumed even though the menus received it, unlike presses
	// and releases.
	return 0;
}

void UGHTarskInteraction::FollowMenuCursor(INT UIWidth, INT UIHeight)
{
	FInputController* C = InputController();
	if (!C || !(C->GetInputFlags() & ICF_MenuCursor)) return;
	// The UI screen's cursor in the controller's own screen size.
	auto Scale = [](INT Coordinate, INT UISize, FLOAT Size) {
		// With the cursor at 320 on a 640-wide UI and a controller screen of 1920, the result is
		// 320 * (1920 / 640) = 960. A UI size of 0 gives 0 and avoids the division.
		const FLOAT Scaled = UISize > 0 ? static_cast<FLOAT>(Coordinate) * (Size / static_cast<FLOAT>(UISize)) : 0.0f;
		return Scaled < 0.0f ? 0.0f : (Scaled > Size ? Size : Scaled);
	};
	const FLOAT X = Scale(CursorX, UIWidth, GetScreenWidth());
	const FLOAT Y = Scale(CursorY, UIHeight, GetScreenHeight());
	C->SetMenuCursor(X, Y);
	FVector WorldPoint, CameraLocation;
	ScreenToWorldPoint(FVector(X, Y, 0.0f), WorldPoint, CameraLocation);
	C->SetCursorWorldPoint(WorldPoint, CameraLocation);
}

UBOOL UGHTarskInteraction::KeyType(BYTE& Key)
{
	if (!Ready() || !HasPackage()) return 0;
	UViewport* V = EffectiveViewport();
	FInputController* C = InputController();
	UInput* In = Cast<UInput>(V->Input);
	MenusManager->SendCharacter(Key);
	MenusManager->SendTypedKey(Key, C ? C->GetMenuKeys() : 0, In ? *In->Bindings[0] : TEXT(""));
	// A typed character counts as handled whenever the menus are ready, whatever they did with it.
	return 1;
}

void UGHTarskInteraction::Tick(FLOAT DeltaTime)
{
	if (!HasPackage()) return;
	// Truncated towards zero; a negative or huge delta is no step at all.
	const DOUBLE Milliseconds = static_cast<DOUBLE>(DeltaTime) * 1000.0;
	const INT Whole = Milliseconds > 0.0 && Milliseconds < 2147483647.0 ? static_cast<INT>(Milliseconds) : 0;
	// Both forms are passed because the whole milliseconds lose the fraction: 0.0167 seconds gives
	// 16, and the rest is not carried to the next tick here.
	MenusManager->Advance(Whole, DeltaTime);
}

void UGHTarskInteraction::PostRender(UObject* Canvas)
{
	if (HasPackage()) MenusManager->Draw(Canvas);
}

void UGHTarskInteraction::Serialize(FArchive& Ar)
{
	UInteraction::Serialize(Ar);
	// The reference collector neither loads nor saves: the manager's objects stay alive through it.
	if (!Ar.IsLoading() && !Ar.IsSaving() && MenusManager) MenusManager->CollectReferences(Ar);
}

// --- Engine-driven screens --------------------------------------------------------------------

UBOOL UGHTarskInteraction::NotifyMenusManager()
{
	if (MenusManager) MenusManager->Notify();
	// The answer is 1 even when there is no manager to notify.
	return 1;
}

void UGHTarskInteraction::ShowEngineError(const TCHAR* Text)
{
	if (HasPackage()) MenusManager->ShowMessageBox(TEXT("Engine Error"), Text ? Text : TEXT(""), 2);
}

void UGHTarskInteraction::ShowLoadingScreen(UBOOL On, const TCHAR* MapText, INT Variant)
{
	if (!HasPackage() || !MenusManager->HasLoadingScreen()) return;
	// The picture is chosen before the screen is shown; hiding the screen leaves it as it was.
	if (On) MenusManager->SetLoadingScreenPicture(Variant);
	MenusManager->ShowLoadingScreenFor(On, MapText ? MapText : TEXT(""), Variant);
}

void UGHTarskInteraction::SetLoadingValue(INT Value)
{
	// The value is dropped while another page covers the loading screen, whereas SetLoadingState
	// has no such condition.
	if (HasPackage() && MenusManager->HasLoadingScreen() && MenusManager->IsLoadingScreenOnTop()) MenusManager->SetLoadingScreenValue(Value);
}

void UGHTarskInteraction::SetLoadingState(INT Index)
{
	if (HasPackage() && MenusManager->HasLoadingScreen()) MenusManager->SetLoadingScreenState(Index);
}

void UGHTarskInteraction::SetLoadingProgress(FLOAT Percentage)
{
	FLOAT Minimum = 0.0f, Range = 0.0f;
	// Maps 0 to 100 onto the bar's own range: with a minimum of 10 and a range of 200, 25 percent
	// gives 10 + 25 * 0.01 * 200 = 60. The percentage is not clamped here.
	if (HasPackage() && MenusManager->GetProgressRange(Minimum, Range)) MenusManager->SetProgressValue(Minimum + Percentage * 0.01f * Range);
}

UBOOL UGHTarskInteraction::ShowSaveMessage(UBOOL On, const TCHAR* Text, UBOOL NetworkCoop)
{
	return MenusManager ? MenusManager->ShowSaveMessage(On, Text ? Text : TEXT(""), NetworkCoop) : 0;
}

UBOOL UGHTarskInteraction::ShowLoadMessage(UBOOL On, const TCHAR* Text)
{
	return MenusManager ? MenusManager->ShowLoadMessage(On, Text ? Text : TEXT("")) : 0;
}

UBOOL UGHTarskInteraction::LoadTexture(FTarskElement* Element, const TCHAR* Name, const TCHAR* File, const TCHAR* Path)
{
	if (!Element || !Name || !*Name || !File || !HasPackage()) return 0;
	// A name the element already has counts as success, so a second call with a different file
	// keeps the first material.
	if (MenusManager->HasMaterial(Element, Name)) return 1;
	// An explicit path is used as given, without the platform folder or the upper-case name. File
	// must still be non-null to get this far.
	if (Path && *Path) return MenusManager->AddTextureMaterial(Element, Name, Path, TEXT(""));
	FString Folder, Upper;
	appTarskTexturePath(appGetPlatformDataFolder(), File, GPlatform == PLATFORM_PC, Folder, Upper);
	return MenusManager->AddTextureMaterial(Element, Name, *Folder, *Upper);
}

FLOAT UGHTarskInteraction::GetScreenWidth()
{
	UViewport* V = EffectiveViewport();
	FEngineController* C = V ? V->GetController() : nullptr;
	// Without a controller the width falls back to 640, matching the 480 of GetScreenHeight.
	if (!C) return 640.0f;
	FLOAT X, Y;
	C->GetViewSize(X, Y);
	return X;
}

FLOAT UGHTarskInteraction::GetScreenHeight()
{
	UViewport* V = EffectiveViewport();
	FEngineController* C = V ? V->GetController() : nullptr;
	if (!C) return 480.0f;
	FLOAT X, Y;
	C->GetViewSize(X, Y);
	return Y;
}

void UGHTarskInteraction::Destroy()
{
	Texts.Empty();
	Values.Empty();
	UInteraction::Destroy();
}
