#include "windows/WindowManager.h"

#include "windows/Window.h"
#include "windows/WindowClasses.h"

#include "engine/Client/UnClient.h"

#include "core/Base/CoreGlobals.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/StaticClassRegistry.h"

using namespace plat;

IMPLEMENT_CLASS(UWindowManager)

UWindowManager* GWindowManager = nullptr;

namespace
{
	const UBOOL InstalledWindowManager = appInstallStaticClassAccessor(TEXT("UWindowManager"), &UWindowManager::StaticClass);

	// A window that is not one of this program's belongs to someone else (or to nobody).
	bool IsOtherProgramsWindow(HWND Window)
	{
		return !IsWindow(Window);
	}

	void FocusGained(HWND Previous)
	{
		if (GClient && IsOtherProgramsWindow(Previous)) GClient->ApplyViewportGamma();
	}

	void FocusLost(HWND Next)
	{
		if (GClient && IsOtherProgramsWindow(Next)) GClient->ResetViewportGamma();
	}
}

void UWindowManager::Init()
{
	FWindowFramework& F = GetWindowFramework();
	RegisterWindowClasses(F.Instance);
	F.OpenMessage = RegisterWindowMessage(TEXT("VortanOpen"));
	F.WheelMessage = RegisterWindowMessage(TEXT("MSWHEEL_ROLLMSG"));
	F.FocusGained = &FocusGained;
	F.FocusLost = &FocusLost;
}

void UWindowManager::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	FWindowFramework& F = GetWindowFramework();
	for (INT i = 0; i < F.Windows.Num(); ++i) F.Windows(i)->Serialize(Ar);
	for (INT i = 0; i < F.DeleteWindows.Num(); ++i) F.DeleteWindows(i)->Serialize(Ar);
}

void UWindowManager::Tick(FLOAT)
{
	FWindowFramework& F = GetWindowFramework();
	while (F.DeleteWindows.Num())
	{
		WWindow* Window = F.DeleteWindows(0);
		// The window's destructor takes it off the list; never spin on one that stays.
		F.DeleteWindows.Remove(0);
		delete Window;
	}
}

void UWindowManager::Destroy()
{
	Super::Destroy();
	if (GWindowManager == this) GWindowManager = nullptr;
	// During a critical error the windows may be in any state: leave them undeleted.
	if (!GIsCriticalError) Tick(0.f);
	FWindowFramework& F = GetWindowFramework();
	F.Windows.Empty();
	F.DeleteWindows.Empty();
	F.FocusGained = nullptr;
	F.FocusLost = nullptr;
}

void InitWindowing()
{
	UWindowManager* Manager = static_cast<UWindowManager*>(UObject::ConstructObject(UWindowManager::StaticClass(), GTransientPackage));
	Manager->Init();
	GWindowManager = Manager;
	Manager->AddToRootSet();
}
