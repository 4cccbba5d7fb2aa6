#pragma once
// The small chooser over a page: a list of up to seven values, or a one-line
// field a value is typed into (the page "P_OptionPopup" of "system_PC"). The
// answer goes to the callback of the one who opened it, at most once.
#include "menus/MenuHooks.h"
#include "menus/OptionCallback.h"

#include "core/Base/DynamicArray.h"

class CMenusManager;

namespace tarsk {
class Element;
class InteractiveElement;
class ListInstance;
class Page;
struct Point;
struct Rect;
} // namespace tarsk

class COptionPopupListener;
class COptionPopupPageListener;

class COptionPopup : public IMenuTextHook
{
public:
	enum { MAX_VISIBLE_ROWS = 7 };

	COptionPopup();
	~COptionPopup() override;
	COptionPopup(const COptionPopup&) = delete;
	COptionPopup& operator=(const COptionPopup&) = delete;

	bool Init(CMenusManager* InManager);
	// The state Shutdown leaves: closed, no controls, not initialised.
	void Reset();
	bool Show(const TArray<FString>& Items, INT Selected, IOptionCallback* InCallback);
	// A masked text shows one '*' a typed character: a password is never on screen.
	void ShowText(const FString& Text, INT MaxLength, IOptionCallback* InCallback, bool bMasked = false);
	void Accept() { Answer(true); }
	void Cancel() { Answer(false); }
	void Highlight();
	void Update(FLOAT Seconds);
	void OnTypedCharacter(INT Character) override;

	bool IsInitialised() const { return bInitialised; }
	bool IsOpen() const { return Callback != nullptr; }
	bool IsTextMode() const;
	tarsk::Page* GetPage() const { return Page; }
	tarsk::ListInstance* GetList() const { return List; }
	const FString& GetTypedText() const { return Typed; }

private:
	void Close();
	void Answer(bool Accepted);
	void MoveList(INT DeltaY);
	void ShowTyped();

	CMenusManager* Manager = nullptr;
	tarsk::Page* Page = nullptr;
	tarsk::Element* ListControl = nullptr;
	tarsk::Element* TextControl = nullptr;
	tarsk::ListInstance* List = nullptr;
	IOptionCallback* Callback = nullptr;
	FString Typed;
	INT MaxLength = 0;
	bool bMaskTyped = false;
	INT MaxRows = 0;
	FLOAT Timer = 0.0f;
	FLOAT Step = 0.01f;
	bool bInitialised = false;
	COptionPopupListener* Listener = nullptr;
	COptionPopupPageListener* PageListener = nullptr;
};

// Moves a list and its scroll bar to At and lays it out; its bounds there.
tarsk::Rect appPlaceList(tarsk::Element* ListControl, tarsk::ListInstance* List, const tarsk::Point& At);
