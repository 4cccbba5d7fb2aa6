#include "engine/Input/TarskInteraction.h"
#include "engine/Input/InputSeams.h"
#include "engine/Input/UnInput.h"

#include "engine/Client/UnViewport.h"

#include "core/Base/CharFunctions.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(UGHTarskInteraction)

namespace
{
	const UBOOL InstalledTarsk = appInstallStaticClassAccessor(TEXT("UGHTarskInteraction"), &UGHTarskInteraction::StaticClass);

	struct FKeyTable
	{
		INT Codes[256];
		FKeyTable()
		{
			for (INT& C : Codes) C = TARSK_NO_KEY;
			for (INT K : {8, 9, 13, 16, 17, 18, 19, 20, 27}) Codes[K] = K;
			for (INT K = 32; K <= 47; ++K) Codes[K] = K;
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

INT appTarskEventKey(INT EngineKey, const TCHAR* Binding, INT MenuKeys, DWORD ControllerFlags)
{
	if (MenuKeys && EngineKey != 1 && EngineKey != 2 && !(ControllerFlags & ICF_SwallowBindings) && Binding)
	{
		static const struct { const TCHAR* Binding; INT Code; } Remap[] = {
			{TEXT("MoveForward"), 38}, {TEXT("MoveBackward"), 40}, {TEXT("StrafeLeft"), 37}, {TEXT("StrafeRight"), 39},
			{TEXT("Savegame"), 0}, {TEXT("Loadgame"), 0}, {TEXT("Interaction"), 13}, {TEXT("Crouch"), 202},
		};
		for (const auto& R : Remap)
			if (!appStricmp(Binding, R.Binding)) return R.Code;
	}
	return appTarskKeyCode(EngineKey);
}

UBOOL appTarskIsDoubleClick(DOUBLE Time, DOUBLE LastClick)
{
	const DOUBLE Since = Time - LastClick;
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
	OutFolder = PC ? FString::Printf(TEXT("..\\%sTarsk\\DataPC\\Textures"), Data) : FString::Printf(TEXT("%sTarsk\\Data\\Textures"), Data);
	OutFile.Empty();
	for (const TCHAR* C = File ? File : TEXT(""); *C; ++C)
	{
		const TCHAR Up = appToUpper(*C);
		OutFile += FString::Printf(TEXT("%c"), Up);
	}
	if (!appStrstr(*OutFile, TEXT(".DDS"))) OutFile += TEXT(".DDS");
}

// --- The interaction -------------------------------------------------------------------

UBOOL UGHTarskInteraction::Ready() const
{
	return MenusManager && MenusManager->HasOpenPage() && EffectiveViewport();
}

INT UGHTarskInteraction::EventKey(INT Key)
{
	UViewport* V = EffectiveViewport();
	FInputController* C = V ? appInterfaceOf<FInputController>(V->Actor) : nullptr;
	UInput* In = V ? Cast<UInput>(V->Input) : nullptr;
	const TCHAR* Binding = In && Key >= 0 && Key < NUM_BINDABLE_CODES ? *In->Bindings[Key] : TEXT("");
	return appTarskEventKey(Key, Binding, C ? C->GetMenuKeys() : 0, C ? C->GetInputFlags() : 0);
}

UBOOL UGHTarskInteraction::KeyEvent(BYTE& Key, BYTE& Action, FLOAT Delta)
{
	switch (Action)
	{
	case KA_Press: return KeyPress(Key, Delta);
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
		if (appTarskIsDoubleClick(FrameTime, LastClickTime)) MenusManager->SendDoubleClick(Key, CursorX, CursorY);
		else
		{
			MenusManager->SendButtonDown(Key, CursorX, CursorY);
			LastClickTime = FrameTime;
		}
	}
	else
	{
		const INT Code = EventKey(Key);
		UViewport* V = EffectiveViewport();
		UInput* In = V ? Cast<UInput>(V->Input) : nullptr;
		const UBOOL Bound = In && Key >= 0 && Key < NUM_BINDABLE_CODES && In->Bindings[Key].Len();
		if (Code != TARSK_NO_KEY || Bound) MenusManager->SendKeyDown(Code, Key);
	}
	return MenusManager->InputConsumed();
}

UBOOL UGHTarskInteraction::KeyRelease(INT Key, FLOAT Delta)
{
	(void)Delta;
	if (!Ready()) return 0;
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
	MenusManager->SendMouseMove(CursorX, CursorY);
	return 0;
}

FLOAT UGHTarskInteraction::GetScreenWidth()
{
	UViewport* V = EffectiveViewport();
	FEngineController* C = V ? V->GetController() : nullptr;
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
