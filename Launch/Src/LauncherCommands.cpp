/*
 * Handles the launcher's own console commands: log window, focus, property windows, clipboard
 * export and outside programs. Exec tries the commands in turn and uses FindObject to pick the
 * object that some of them work on. The windows it opens are remembered here and carry this object
 * as their notify hook, so CloseWindows has to run while the window system still works, and the
 * hooks are cleared before this object goes away.
 */
#include "launch/LauncherCommands.h"
#include "launch/StartupChecks.h"

#include "windows/ConfigProperties.h"
#include "windows/LogWindow.h"
#include "windows/Properties.h"

#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Level/Actor.h"
#include "engine/Level/Controller.h"
#include "engine/Session/UnEngine.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/Parse.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/UnExporter.h"
#include "core/System/Localization.h"
#include "core/System/Shell.h"

#include "platform/win32/Win32WindowMessages.h"

namespace
{
	// Also the search limit: with a player present, an actor at this distance or beyond is not
	// found.
	constexpr FLOAT FarAway = 999999.f;

	UViewport* FirstViewport()
	{
		UClient* Client = GTheEngine ? GTheEngine->Client : nullptr;
		return Client ? Client->GetFirstViewport() : nullptr;
	}

	// What the first viewport's player controls: its pawn, else the controller itself.
	AActor* PlayerActor()
	{
		UViewport* Viewport = FirstViewport();
		AActor* Actor = Viewport ? Cast<AActor>(Viewport->Actor) : nullptr;
		if (AController* C = Cast<AController>(Actor))
			if (C->Pawn) return reinterpret_cast<AActor*>(C->Pawn);
		return Actor;
	}

	// Finds the live actor of the class closest to the player. Without a player there is nothing
	// to measure from, so the first match is returned.
	AActor* NearestOfClass(UClass* Class)
	{
		AActor* Player = PlayerActor();
		AActor* Best = nullptr;
		FLOAT BestDistance = FarAway;
		for (TObjectIterator<AActor> It; It; ++It)
		{
			AActor* A = *It;
			if (!A->IsA(Class) || A->IsPendingDestroy()) continue;
			if (!Player) return A;
			// Locations in different levels cannot be compared.
			if (A->Level != Player->Level) continue;
			const FLOAT Distance = (A->Location - Player->Location).Size();
			if (Distance < BestDistance)
			{
				BestDistance = Distance;
				Best = A;
			}
		}
		return Best;
	}

	template <class F> AActor* FirstActor(F&& Matches)
	{
		for (TObjectIterator<AActor> It; It; ++It)
			if (!It->IsPendingDestroy() && Matches(*It)) return *It;
		return nullptr;
	}
}

// Class= is tried first, then Name=, then Tag=; the first key present decides, even if its search
// finds nothing. With RequireClass the last two are ignored. Name and tag searches take the first
// live actor that matches, without regard to case.
UObject* FLauncherCommands::FindObject(const TCHAR* Cmd, UBOOL RequireClass)
{
	FString Value;
	if (appParseString(Cmd, TEXT("Class="), Value))
	{
		UClass* Class = ::FindObject<UClass>(ANY_PACKAGE, *Value);
		if (!Class) return nullptr;
		const TCHAR* Rest = Cmd;
		UBOOL Defaults = 0;
		// Moves on one character at a time because the word may stand anywhere in the command,
		// before or after Class=.
		while (*Rest && !Defaults)
		{
			if (appParseCommand(&Rest, TEXT("Defaults"))) Defaults = 1;
			else ++Rest;
		}
		// Asks for the class's default object instead of a placed actor; a class flagged as having
		// no defaults gives null.
		if (Defaults) return (Class->ClassFlags & CLASS_NoDefaults) ? nullptr : Class->GetDefaultObject();
		return NearestOfClass(Class);
	}
	if (RequireClass) return nullptr;
	if (appParseString(Cmd, TEXT("Name="), Value))
		return FirstActor([&](AActor* A) { return appStricmp(A->GetName(), *Value) == 0; });
	if (appParseString(Cmd, TEXT("Tag="), Value))
		return FirstActor([&](AActor* A) { return appStricmp(*A->Tag, *Value) == 0; });
	return nullptr;
}

// Returns 1 when the command was recognised, even if it failed and only logged a message, and 0
// when it is left to other handlers. Str moves past a command word on a match, so what follows
// sees just the arguments.
UBOOL FLauncherCommands::Exec(const TCHAR* Cmd, FOutputDevice& Ar)
{
	if (!Cmd) return 0;
	const TCHAR* Str = Cmd;
	if (appParseCommand(&Str, TEXT("ShowLog")))
	{
		if (GLogWindow)
		{
			GLogWindow->Show(1);
			plat::SetFocus(GLogWindow->hWnd);
			if (GLogWindow->Display.hWnd) plat::SendMessage(GLogWindow->Display.hWnd, plat::EM_SCROLLCARET, 0, 0);
		}
		return 1;
	}
	if (appParseCommand(&Str, TEXT("HideLog")))
	{
		if (GLogWindow) GLogWindow->Show(0);
		return 1;
	}
	if (appParseCommand(&Str, TEXT("TakeFocus")))
	{
		if (UViewport* Viewport = FirstViewport()) Viewport->ShowWindow();
		return 1;
	}
	if (appParseCommand(&Str, TEXT("CopyToClipboard")))
	{
		if (!appParseFindKey(Str, TEXT("Class=")))
		{
			Ar.Log(TEXT("Missing class"));
			return 1;
		}
		UObject* Found = FindObject(Str, 1);
		if (!Found)
		{
			Ar.Log(TEXT("Actor not found"));
			return 1;
		}
		FStringOutputDevice Text;
		if (UExporter* Exporter = UExporter::FindFor(Found, TEXT("T3D"))) UExporter::WriteToDevice(Found, Exporter, Text, TEXT("T3D"), 0);
		appClipboardCopy(*Text.Text);
		return 1;
	}
	if (appParseCommand(&Str, TEXT("EditActor")) || appParseCommand(&Str, TEXT("EA")))
	{
		UObject* Found = FindObject(Str, 0);
		if (!Found)
		{
			Ar.Log(TEXT("Actor not found"));
			return 1;
		}
		// The viewport's window is the desktop's, not one of the window model's, so the
		// property window has no owner among the program's windows.
		auto* Window = new WObjectProperties(FName(TEXT("EditActor")), PROPMASK_Edit, nullptr, 1, nullptr);
		static_cast<WWindow*>(Window)->NotifyHook = this;
		// Remembered so that CloseWindows can destroy and delete it; several of these windows can
		// be open at once.
		Opened.AddItem(Window);
		Window->OpenWindow(nullptr);
		Window->Root.SetObjects(&Found, 1);
		Window->Show(1);
		return 1;
	}
	if (appParseCommand(&Str, TEXT("Preferences")))
	{
		// Refused in a client, which leaves the command to other handlers.
		if (GIsClient) return 0;
		if (!Preferences)
		{
			Preferences = new WConfigProperties(FName(TEXT("Preferences")), GLogWindow);
			static_cast<WWindow*>(Preferences)->NotifyHook = this;
		}
		// The object can exist without a window, so creating it and opening it are separate steps
		// and a second command reuses what is there.
		if (!Preferences->hWnd)
		{
			Preferences->OpenWindow(GLogWindow ? GLogWindow->hWnd : nullptr);
			Preferences->SetText(LocalizeGeneral(TEXT("AdvancedOptionsTitle"), TEXT("Window")));
		}
		Preferences->Show(1);
		if (Preferences->hWnd) plat::SetFocus(Preferences->hWnd);
		return 1;
	}
	if (appParseCommand(&Str, TEXT("SVCLIENT")))
	{
		if (!GIsClient) return 0;
		// A null Starter falls back to the detached start inside the called function.
		if (!appStartGameServiceClient(Starter)) Ar.Log(TEXT("The game-service client could not be started"));
		return 1;
	}
	if (appParseCommand(&Str, TEXT("LINKUP")))
	{
		// The outside service it starts is not part of this program.
		if (!GIsClient) return 0;
		Ar.Log(TEXT("LINKUP: the outside service is not part of this program"));
		return 1;
	}
	return 0;
}

FLauncherCommands::~FLauncherCommands()
{
	// The handler the program keeps lives past the window system's end: only the
	// process's exit takes what it opened then, so nothing is destroyed here.
	for (WWindow* Window : Opened) Window->NotifyHook = nullptr;
	if (Preferences) static_cast<WWindow*>(Preferences)->NotifyHook = nullptr;
}

void FLauncherCommands::CloseWindows()
{
	// Destroyed while whole, so each window's own destroy handler runs.
	for (WWindow* Window : Opened)
	{
		// Cleared before the destruction: a notification in the middle of it would reach
		// NotifyDestroy, which for the preferences window resets the pointer and queues the object
		// for deletion while this function is about to delete it.
		Window->NotifyHook = nullptr;
		Window->DoDestroy();
		delete Window;
	}
	Opened.Empty();
	if (Preferences)
	{
		static_cast<WWindow*>(Preferences)->NotifyHook = nullptr;
		Preferences->DoDestroy();
		delete Preferences;
		Preferences = nullptr;
	}
}

// Reacts to the preferences window alone; property windows stay in Opened until CloseWindows. The
// window is still being destroyed at this point, so it is queued for later deletion, and the
// cleared pointer makes the next command create a new one.
void FLauncherCommands::NotifyDestroy(WWindow* Window)
{
	if (Window == Preferences)
	{
		Preferences = nullptr;
		GetWindowFramework().DeleteWindows.AddItem(Window);
	}
}

FExec* appLauncherCommandHook()
{
	// Created at the first call and kept until the process exits, so the returned pointer stays
	// the same.
	static FLauncherCommands Commands;
	return &Commands;
}
