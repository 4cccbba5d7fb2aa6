#pragma once
// The one modal dialog of a menus manager: the page "P_MsgBox" of "system_PC"
// with a title, a message and none, one or two buttons. Boxes wait in a queue
// ordered by priority; the answer goes back to the asking page with the box's id.
#include "core/Base/Strings.h"

#include <vector>

class CMenusManager;
class CMessageBoxListener;

namespace tarsk {
class Area;
class Element;
class InteractiveElement;
class Page;
class TextInstance;
class PackageVortan;
} // namespace tarsk

// Button layouts.
enum : DWORD
{
	MB_NoButton = 0x1,
	MB_OneButton = 0x2,
	MB_TwoButtons = 0x4,
	MB_YesNo = 0x8,
	MB_CancelOnly = 0x10,
	MB_TwoButtonMask = 0x1c,
};

// What a page hears of the boxes it showed.
class IMessageBoxCallback
{
public:
	virtual ~IMessageBoxCallback() = default;
	virtual void OnMessageBoxAccept(INT Id) { (void)Id; }
	virtual void OnMessageBoxCancel(INT Id) { (void)Id; }
	virtual void OnMessageBoxKey(INT Id, INT Key, bool Pressed) { (void)Id; (void)Key; (void)Pressed; }
};

class CMessageBox
{
public:
	struct FEntry
	{
		INT Id = 0;
		FString Title, Message;
		DWORD Flags = 0;
		DWORD Priority = 0;
		IMessageBoxCallback* Callback = nullptr;
		FString AcceptText, CancelText;
		bool bLocked = false, bModal = false, bBackdrop = false;
	};

	CMessageBox();
	~CMessageBox();
	CMessageBox(const CMessageBox&) = delete;
	CMessageBox& operator=(const CMessageBox&) = delete;

	bool Init(CMenusManager* InManager);
	bool Show(const FEntry& Entry);
	// The id of the box shown, -1 when none is.
	INT CurrentId() const;
	bool IsQueued(INT Id) const;
	// Closes the box with that id, shown or waiting, without telling its caller.
	bool Close(INT Id);
	void CloseTop();
	void Clear();
	// The state Shutdown leaves: no queue, no controls, not initialised.
	void Reset();

	void Accept();
	void Cancel();
	void OnKey(INT Key, bool Pressed);
	void FocusControl(tarsk::InteractiveElement* Control);

	bool IsInitialised() const { return bInitialised; }
	bool IsShowing() const { return bShowing; }
	const FString& GetKeyHints() const { return KeyHints; }
	tarsk::Page* GetPage() const { return Page; }
	tarsk::InteractiveElement* GetOkButton() const { return OkButton; }
	tarsk::InteractiveElement* GetOkAloneButton() const { return OkAloneButton; }
	tarsk::InteractiveElement* GetCancelButton() const { return CancelButton; }

private:
	const FEntry* Top() const { return Queue.empty() ? nullptr : Queue.back(); }
	void Present();
	void Fill(const FEntry& Entry);
	void HidePage();
	void Answer(bool Accepted);

	tarsk::Page* Page = nullptr;
	tarsk::PackageVortan* SystemPackage = nullptr;
	CMenusManager* Manager = nullptr;
	tarsk::InteractiveElement* OkButton = nullptr;
	tarsk::InteractiveElement* OkAloneButton = nullptr;
	tarsk::InteractiveElement* CancelButton = nullptr;
	tarsk::TextInstance* TitleText = nullptr;
	tarsk::TextInstance* MessageText = nullptr;
	tarsk::Element* BoxArea = nullptr;
	tarsk::Element* BackPlaceholder = nullptr;
	// Ascending priority: the last entry is the one shown.
	std::vector<FEntry*> Queue;
	bool bInitialised = false;
	bool bShowing = false;
	FString KeyHints;
	CMessageBoxListener* Listener = nullptr;
};
