/*
 * Shows a line of help above a control, using an area of the page that is hidden the rest of the
 * time. Init looks the area and its text up, and until that succeeds showing and hiding do
 * nothing.
 */
#include "menus/MenuHelpText.h"

#include "menus/ElementGeometry.h"
#include "menus/MenusManager.h"
#include "menus/PageUtilities.h"

#include "ui/Area.h"
#include "ui/Element.h"
#include "ui/Page.h"
#include "ui/PageStack.h"
#include "ui/ShapeInstances.h"

namespace
{
	// The help line stands this far above the control's top edge.
	constexpr INT HELP_Gap = 5;
}

void CMenuHelpText::Init(CMenusManager* InManager, tarsk::Page* InPage)
{
	if (bFound || !InPage) return;
	tarsk::Element* Area = FindChild(InPage, "A_OverArea");
	tarsk::Area* Shown = AreaShownBy(Area);
	tarsk::Instance* Found = Shown ? FindControl(Shown, "L_OverText") : nullptr;
	// The type test guards the static_cast to TextInstance below.
	if (!Area || !Found || Found->GetType() != 8) return;
	Manager = InManager;
	Page = InPage;
	HelpArea = Area;
	HelpArea->SetVisible(false);
	Linked = Shown;
	Text = static_cast<tarsk::TextInstance*>(Found);
	// Set last, so a failed search can be repeated.
	bFound = true;
}

bool CMenuHelpText::IsShown() const { return bFound && HelpArea->IsVisible(); }

void CMenuHelpText::ShowAt(tarsk::InteractiveElement* Control, const FString& Line)
{
	if (!bFound || !Control) return;
	Text->text = std::u16string(*Line);
	tarsk::Rect Bounds{};
	if (tarsk::Instance* Shown = Control->GetInstance()) Shown->GetBounds(Bounds);
	const tarsk::PageStack* Stack = Manager ? Manager->GetPageStack() : nullptr;
	// The line follows the pointer sideways and the control vertically: a control whose top is at
	// 100 puts it at 95.
	const int16_t X = Stack ? Stack->GetPointerPosition().x : Bounds.left;
	SetElementPosition(HelpArea, tarsk::Point{X, appWrapCoord(Bounds.top, -HELP_Gap)});
	HelpArea->SetVisible(true);
	// Each showing starts the linked area from time 0.
	Linked->SetTime(0, true);
	Linked->SetVisible(true, false);
}

void CMenuHelpText::Hide()
{
	if (!bFound) return;
	HelpArea->SetVisible(false);
	Linked->SetVisible(false, false);
}
