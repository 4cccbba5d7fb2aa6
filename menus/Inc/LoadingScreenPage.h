#pragma once
// The loading screen ("P_LoadingScreen" of "system_PC"), shown while a map
// loads: the map's location, overview and a tip, and a loading message that
// turns into a prompt for a key once loading is done. The managers reach it
// through CLoadingScreen; it is no menu page of its own, it holds its page.
#include "menus/MenuEventHandler.h"

#include "core/Base/Strings.h"

class CMenusManager;

namespace tarsk {
class Element;
class PackageVortan;
class Page;
class TextInstance;
} // namespace tarsk

class CLoadingScreen
{
public:
	virtual ~CLoadingScreen() = default;
	virtual bool Init(tarsk::PackageVortan* Package) = 0;
	virtual void Release() = 0;
	virtual bool IsShown() = 0;
	virtual void SetTip(INT Tip) = 0;
	virtual void SetMap(const FString& MapName) = 0;
	virtual void Show(bool bShow, bool bWaitForKey) = 0;
	virtual void SetLoadingDone(bool bDone) = 0;
};

class CLoadingScreenPage : public CLoadingScreen, public CMenuBase
{
public:
	explicit CLoadingScreenPage(CMenusManager* InOwner) : Owner(InOwner) {}

	bool Init(tarsk::PackageVortan* InPackage) override;
	void Release() override;
	bool IsShown() override;
	// A tip outside 0..5 is tip 0.
	void SetTip(INT Tip) override;
	// The map's texts from its section of "LoadingScreens"; an unknown map changes nothing.
	void SetMap(const FString& MapName) override;
	void Show(bool bShow, bool bWaitForKey) override;
	void SetLoadingDone(bool bDone) override;

	bool OnKeyUp(tarsk::InteractiveElement* Control, int Key) override;
	bool OnMouseUp(tarsk::InteractiveElement* Control, const tarsk::PointerEvent& Event) override;
	bool OnPageClosed(tarsk::Page* Closed) override;

	bool IsDone() const { return bDone; }
	const FString& GetTipKey() const { return TipKey; }
	tarsk::Page* GetPage() const { return Page; }

private:
	// A key or click on the full-screen catcher once loading is done ends the wait.
	bool OnCatcher(tarsk::InteractiveElement* Control);
	void SetLoadingText(const TCHAR* Key);

	CMenusManager* Owner;
	tarsk::PackageVortan* Package = nullptr;
	tarsk::Page* Page = nullptr;
	tarsk::Element* MapViews[3] = {};
	tarsk::Element* MapImage = nullptr;
	tarsk::Element* Location = nullptr;
	tarsk::Element* Overview = nullptr;
	tarsk::Element* Tip = nullptr;
	tarsk::Element* PressKey = nullptr;
	FString TipKey = TEXT("Tip0");
	bool bAllFound = false;
	bool bDone = false;
};
