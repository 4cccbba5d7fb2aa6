// The wait overlay, the saving screen and the loading message of a menus
// manager: pages of "system_PC" the manager shows itself, for the engine's
// save and load hooks and for pages that wait on an operation.
#include "menus/MenusManager.h"

#include "menus/PageUtilities.h"

#include "ui/Area.h"
#include "ui/AreaInstance.h"
#include "ui/Element.h"
#include "ui/Engine/PackageVortan.h"
#include "ui/KeyFrame.h"
#include "ui/KeyStates.h"
#include "ui/Names.h"
#include "ui/Page.h"
#include "ui/ShapeInstances.h"

#include "core/System/Localization.h"

#include <cmath>

namespace
{
	// The saving screen lies above the dialogs.
	const int8_t GSavingLayer = 2;

	// Null stands for every way this can fail: no package, no definition under that name, or a
	// definition that is not a page. The callers therefore test only the pointer.
	tarsk::Page* PageOf(tarsk::PackageVortan* Package, const char* Name)
	{
		return Package ? dynamic_cast<tarsk::Page*>(Package->FindDefinitionById(tarsk::NameCrc(Name))) : nullptr;
	}

	// The rectangle of the element's first key, where its layout lives.
	tarsk::RectElement* FirstRect(tarsk::Element* Element)
	{
		const std::vector<tarsk::KeyFrame*>* Keys = Element ? Element->GetKeyFrames() : nullptr;
		// An element without keys, a null first key and a key state of another kind all end as
		// null, so the users of the bar need a single check.
		return Keys && !Keys->empty() && Keys->front() ? dynamic_cast<tarsk::RectElement*>(Keys->front()->GetKeyState()) : nullptr;
	}

	void SetText(tarsk::Page* Page, const char* Name, const std::u16string& Text) { SetElementText(FindChild(Page, Name), Text); }

	void SetVisible(tarsk::Page* Page, const char* Name, bool Visible)
	{
		// A page without this child is left as it is, so a layout may lack any of the optional
		// lines.
		if (tarsk::Element* Child = FindChild(Page, Name)) Child->SetVisible(Visible);
	}

	std::u16string Upper(const FString& Text) { return MenuUpperCase(std::u16string(*Text)); }
}

// Keeps the two pages, the operation text and the bar's edges for the methods below. The edges
// come from the same rectangle that SetProgressValue rewrites, so they have to be read while the
// bar still has its full width; read after a SetProgress(0) they would span nothing.
void CMenusManager::FindScreens()
{
	tarsk::PackageVortan* System = FindPackage("system_PC");
	ProgressPage = PageOf(System, "P_Progress");
	tarsk::Instance* Operation = FindControl(ProgressPage, "L_Operation");
	// The downcast is unchecked, so the type test has to come first. Without a match ProgressText
	// is null and ShowProgress shows the page with the text it already has.
	ProgressText = Operation && Operation->GetType() == 8 ? static_cast<tarsk::TextInstance*>(Operation) : nullptr;
	SavingPage = PageOf(System, "P_SavingScreen");
	if (tarsk::RectElement* Bar = FirstRect(FindChild(SavingPage, "progress")))
	{
		ProgressBarLeft = Bar->rect.left;
		ProgressBarRight = Bar->rect.right;
	}
}

// Shows or hides the wait overlay. Showing it again while it is on top only changes the text;
// hiding it does nothing and returns false unless it is the top page, so a page opened above it is
// not disturbed.
bool CMenusManager::ShowProgress(bool Show, const FString& Text)
{
	if (!ProgressPage) return false;
	if (Show)
	{
		if (ProgressText) ProgressText->text = std::u16string(*Text);
		if (IsTopPage(ProgressPage)) return true;
		return ShowPage(ProgressPage, true, false, MENU_LAYER_Pages);
	}
	if (!IsTopPage(ProgressPage)) return false;
	return ShowPage(ProgressPage, false, false, MENU_LAYER_Pages);
}

// Value is a position of the bar's right edge in layout units, not a percentage. Callers that
// count otherwise convert with GetProgressRange or go through SetProgress.
void CMenusManager::SetProgressValue(FLOAT Value)
{
	tarsk::Element* Bar = FindChild(SavingPage, "progress");
	tarsk::RectElement* Rect = FirstRect(Bar);
	// A non-null Rect implies a non-null Bar, which is why Bar can be dereferenced in the second
	// test.
	if (!Rect || !tarsk::IsStaticElement(*Bar)) return;
	// Kept inside the bar's initial span, so no value leaves the 16-bit edge.
	const DOUBLE Low = ProgressBarLeft, High = ProgressBarRight;
	// The negated comparison also sends a NaN to Low, so it never reaches the integer cast. With
	// edges 100 and 500, 50 gives 100, 700 gives 500 and 300.7 is cut to 300 on the next line.
	const DOUBLE Clamped = !(Value > Low) ? Low : (Value > High ? High : Value);
	Rect->rect.right = static_cast<int16_t>(std::trunc(Clamped));
	Bar->ResetKeyIndex();
}

void CMenusManager::SetProgress(FLOAT Percent)
{
	// With edges 100 and 500, 25 percent gives 100 + 400 * 25 * 0.01 = 200. A percentage outside 0
	// to 100 is not checked here, since SetProgressValue clamps the result.
	SetProgressValue(static_cast<FLOAT>(ProgressBarLeft + (ProgressBarRight - ProgressBarLeft) * static_cast<DOUBLE>(Percent) * 0.01));
}

// Gives a caller what it needs to compute values for SetProgressValue: Minimum is the empty bar
// and Minimum + Range the full one. On a return of 0 both outputs are left unwritten.
UBOOL CMenusManager::GetProgressRange(FLOAT& Minimum, FLOAT& Range)
{
	if (!FirstRect(FindChild(SavingPage, "progress"))) return 0;
	Minimum = ProgressBarLeft;
	Range = static_cast<FLOAT>(ProgressBarRight - ProgressBarLeft);
	return 1;
}

// Fills in the page's texts and bar before showing it. Hiding returns true whatever ShowPage
// answers, while showing passes its answer on.
bool CMenusManager::ShowSavingScreen(bool Show, const FString& Text, bool ShowBack)
{
	if (!SavingPage) return false;
	if (!Show)
	{
		ShowPage(SavingPage, false, false, GSavingLayer);
		return true;
	}
	// A caller's own text replaces the stock title and hides the second line; an empty one brings
	// up the localized title together with that line.
	const bool Given = Text.Len() > 0;
	SetText(SavingPage, "T_saving", Upper(Given ? Text : FString(Localize(TEXT("SAVELOAD"), TEXT("SaveMsg"), TEXT("System")))));
	SetVisible(SavingPage, "T_infos2", !Given);
	if (!Given) SetText(SavingPage, "T_infos2", std::u16string(Localize(TEXT("SAVELOAD"), TEXT("SaveInfo"), TEXT("System"))));
	if (tarsk::Element* Infos = FindChild(SavingPage, "A_Save_Infos"))
	{
		// ShowLoadingMessage hides this area on the same page, so it has to be turned on again
		// here.
		Infos->SetVisible(true);
		// Instances of a type above 1 are passed over, because the cast to an area instance below
		// is unchecked.
		if (tarsk::Instance* Instance = Infos->GetInstance(); Instance && Instance->GetType() <= 1)
			static_cast<tarsk::AreaInstance*>(Instance)->SetTextOverride(tarsk::NameCrc("T_Warning"), Localize(TEXT("SAVELOAD"), TEXT("SaveWarning"), TEXT("System")));
	}
	SetVisible(SavingPage, "Back", ShowBack);
	// The page keeps the bar where the last operation left it, so it is emptied before each
	// showing.
	SetProgress(0.0f);
	return ShowPage(SavingPage, true, false, GSavingLayer);
}

bool CMenusManager::ShowLoadingMessage(bool Show, const FString& Text)
{
	if (!SavingPage) return false;
	if (Show && !IsTopPage(SavingPage))
	{
		ShowBackgroundVideo(true);
		SetText(SavingPage, "T_saving", Upper(Text.Len() ? Text : FString(Localize(TEXT("SAVELOAD"), TEXT("LoadGameMsg"), TEXT("System")))));
		// The page is shared with the saving screen, so its save-only lines are hidden here;
		// ShowSavingScreen sets the visibility of both again for itself.
		SetVisible(SavingPage, "T_infos2", false);
		SetVisible(SavingPage, "A_Save_Infos", false);
		SetVisible(SavingPage, "Back", true);
		SetProgress(0.0f);
		ShowPage(SavingPage, true, false, GSavingLayer);
	}
	else if (IsTopPage(SavingPage)) ShowPage(SavingPage, false, false, GSavingLayer);
	return true;
}

bool CMenusManager::ShowBackgroundVideo(bool Show)
{
	tarsk::PackageVortan* System = FindPackage("system_PC");
	tarsk::Area* Video = System ? System->FindDefinitionById(tarsk::NameCrc("A_Back_video")) : nullptr;
	if (!Video) return false;
	Video->SetVisible(Show, true);
	return true;
}

UBOOL CMenusManager::ShowSaveMessage(UBOOL On, const TCHAR* Text, UBOOL NetworkCoop)
{
	(void)NetworkCoop;
	// A null text becomes an empty one, which selects the stock message. The Back control is shown
	// for every call that comes this way.
	return ShowSavingScreen(On != 0, FString(Text ? Text : TEXT("")), true);
}

UBOOL CMenusManager::ShowLoadMessage(UBOOL On, const TCHAR* Text) { return ShowLoadingMessage(On != 0, FString(Text ? Text : TEXT(""))); }
