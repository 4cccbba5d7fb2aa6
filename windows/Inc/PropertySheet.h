// A property sheet shows one page at a time under a row of tabs; its pages
// take their controls' places, texts and styles from dialog templates in the
// program's resources.
#pragma once

#include "windows/Controls.h"
#include "windows/Window.h"
#include "windows/WindowAnchors.h"

// The sheet's tab control's id.
constexpr INT PropertySheetTabsId = 19900;

// What a page keeps of one control of its dialog template until a control takes its place.
struct FPropertyControlTemplate
{
	INT Id = 0;
	INT Left = 0, Top = 0, Right = 0, Bottom = 0;
	FString Caption;
	DWORD Style = 0, ExStyle = 0;
};

class WPropertyPage : public WWindow
{
public:
	// The longest caption and control text taken from a template.
	enum : INT { MaxTemplateText = 79 };

	FString Caption;
	INT TemplateId = 0;
	TArray<FPropertyControlTemplate> ControlTemplates;

	explicit WPropertyPage(WWindow* InOwner) : WWindow(NAME_None, InOwner) {}
	~WPropertyPage() override;
	void GetWindowClassName(FString& Result) override;

	// A visible child of the owner laid out from dialog template InTemplateId of
	// Module (none for 0; a missing template leaves the page without control templates).
	UBOOL OpenWindow(INT InTemplateId, plat::HINSTANCE Module);
	const FString& GetCaption() const { return Caption; }
	INT GetTemplateId() const { return TemplateId; }
	// Puts Control where the template of its id says, with its text and styles, and drops that template.
	void PlaceControl(WControl* Control);
	// A label for every template no control took, in order.
	void CreateRemainingLabels();
	// Told by the sheet whenever it shows or hides its pages.
	virtual void Refresh() {}

private:
	TArray<WLabel*> Labels;
};

class WPropertySheet : public WWindow
{
public:
	WTabControl* Tabs = nullptr;
	TArray<WPropertyPage*> Pages;
	FWindowAnchors* Anchors = nullptr;
	// Size the current page to the sheet.
	UBOOL SizePages = 0;
	UBOOL MultiLineTabs = 0;

	explicit WPropertySheet(WWindow* InOwner) : WWindow(NAME_None, InOwner) {}
	~WPropertySheet() override;
	void GetWindowClassName(FString& Result) override;

	UBOOL OpenWindow();
	// The page and a tab of its caption whose item value is its template id.
	void AddPage(WPropertyPage* Page);
	void SetCurrent(INT Index);
	// As SetCurrent for the page's index, -1 when the page is not in the sheet.
	void SelectPage(WPropertyPage* Page);
	void EmptyTabs();
	// Shows the focused tab's page, hides the others and places it below the tabs.
	void RefreshPages();

	void OnSize(plat::WPARAM Flags, INT Width, INT Height) override;

private:
	// The tab control's selection notice.
	void TabChanged();
};
