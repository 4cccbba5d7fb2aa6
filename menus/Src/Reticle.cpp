/*
 * Shows a reticle in the HUD's A_reticules placeholder by pointing the placeholder's area link at
 * an area of the package. CReticle::Init empties that link and ShowArea fills it, so ShowArea
 * relies on a successful Init. On updates the spread reticles move their border marks around
 * stored rest positions, and the throw move's reticle recolours its images from saved colours;
 * their Reset methods put the originals back. appMakeReticle chooses the class and returns a new
 * object that still has to be initialised.
 */
#include "menus/Reticle.h"

#include "menus/ElementGeometry.h"
#include "menus/HudPlayer.h"
#include "menus/PageUtilities.h"

#include "ui/Area.h"
#include "ui/AreaInstance.h"
#include "ui/Element.h"
#include "ui/Names.h"
#include "ui/Package.h"
#include "ui/Page.h"

#include "core/Base/SafeArith.h"

namespace
{
	const char* const GMarkNames[CReticleSpread::MARK_Count] = {"reticule_mire", "reticule_border01", "reticule_border02", "reticule_border03", "reticule_border04"};
	// One direction per mark, in the order of GMarkNames; the centre has none. The main gun's
	// borders move diagonally, the hand gun's along a single axis.
	const tarsk::Point GMainGunDirections[CReticleSpread::MARK_Count] = {{0, 0}, {-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
	const tarsk::Point GHandGunDirections[CReticleSpread::MARK_Count] = {{0, 0}, {-1, 0}, {1, 0}, {0, 1}, {0, -1}};
	const char* const GTomoeNageArea = "A_reticule_Tomoenage";
	const int GImageType = 5;

	// The type is tested because the static_cast checks nothing itself. A missing placeholder, one
	// without an instance, or an instance of a type above 1 gives null.
	tarsk::AreaInstance* SlotOf(tarsk::Element* Placeholder)
	{
		tarsk::Instance* Instance = Placeholder ? Placeholder->GetInstance() : nullptr;
		return Instance && Instance->GetType() <= 1 ? static_cast<tarsk::AreaInstance*>(Instance) : nullptr;
	}
}

bool CReticle::Init(tarsk::Package* InPackage, tarsk::Area* HudPage)
{
	if (!InPackage || !HudPage) return false;
	Package = InPackage;
	Placeholder = FindChild(HudPage, "A_reticules");
	tarsk::AreaInstance* Slot = SlotOf(Placeholder);
	if (!Slot) return false;
	// Drops whatever area an earlier reticle linked here, so the slot stays empty until ShowArea
	// succeeds.
	Slot->GetAreaLink().SetTarget(nullptr, nullptr);
	Shown = nullptr;
	HelpLabel = nullptr;
	return true;
}

bool CReticle::ShowArea(const char* AreaName)
{
	// The lookup comes before the link is touched: an unknown name leaves the area shown so far in
	// place.
	tarsk::Area* Area = Package->FindDefinitionById(tarsk::NameCrc(AreaName));
	if (!Area) return false;
	// The slot is not tested again here; Init has already refused a placeholder without one.
	SlotOf(Placeholder)->GetAreaLink().SetTarget(Package, Area);
	Shown = Area;
	HelpLabel = FindChild(Area, "L_Help");
	SetElementText(HelpLabel, std::u16string());
	return true;
}

bool CReticle::Update(const FHudPlayer* Player, FLOAT Seconds)
{
	(void)Seconds;
	if (!Player) return false;
	const bool Wanted = Player->IsActiveView(1) || Player->IsActiveView(4);
	// Only the visibility changes here. The area stays linked while hidden, so it can reappear
	// without another ShowArea.
	if (Placeholder) Placeholder->SetVisible(Wanted && !Player->IsHudSuppressed());
	return true;
}

bool CReticle::IsAreaActive() const { return Placeholder && Shown && Placeholder->IsVisible(); }

bool CReticleGrenade::Init(tarsk::Package* InPackage, tarsk::Area* HudPage)
{
	return CReticle::Init(InPackage, HudPage) && ShowArea("A_reticule_grenades");
}

bool CReticleSpread::InitMarks(tarsk::Package* InPackage, tarsk::Area* HudPage, const char* AreaName)
{
	if (!CReticle::Init(InPackage, HudPage)) return false;
	tarsk::Area* Area = Package->FindDefinitionById(tarsk::NameCrc(AreaName));
	if (!Area) return false;
	for (int i = 0; i < MARK_Count; ++i)
	{
		Marks[i] = FindChild(Area, GMarkNames[i]);
		// The rest position is read from the mark as it stands now. Marks still spread by an
		// earlier reticle on the same area would make that spread the new rest, so Reset has to
		// come first. A mark without a position becomes null and is skipped from then on.
		if (!GetElementPosition(Marks[i], Rest[i])) Marks[i] = nullptr;
	}
	return ShowArea(AreaName);
}

bool CReticleSpread::Update(const FHudPlayer* Player, FLOAT Seconds)
{
	CReticle::Update(Player, Seconds);
	if (!Player || !IsAreaActive()) return false;
	if (Player->GetWeapon() == FHudPlayer::WEAPON_None || !Player->HasSpread()) return true;
	// The offset is truncated to whole units: a spread of 1.5 gives 10.5 and then 10. A mark
	// resting at (100, 80) with direction (-1, -1) goes to (90, 70). Positions start from Rest and
	// not from the current place, so updates do not add up.
	const INT Spread = appTruncToInt(Player->GetSpread() * 7.0);
	const tarsk::Point* Way = Directions();
	for (int i = MARK_Centre + 1; i < MARK_Count; ++i)
		if (Marks[i])
			SetElementPosition(Marks[i], tarsk::Point{appWrapCoord(Rest[i].x, appWrapMul(Way[i].x, Spread)), appWrapCoord(Rest[i].y, appWrapMul(Way[i].y, Spread))});
	return true;
}

bool CReticleSpread::Reset()
{
	for (int i = MARK_Centre + 1; i < MARK_Count; ++i)
		if (Marks[i]) SetElementPosition(Marks[i], Rest[i]);
	return true;
}

const tarsk::Point* CReticleMainGun::Directions() const { return GMainGunDirections; }
const tarsk::Point* CReticleHandGun::Directions() const { return GHandGunDirections; }

bool CReticleTomoeNage::Init(tarsk::Package* InPackage, tarsk::Area* HudPage)
{
	if (!CReticle::Init(InPackage, HudPage)) return false;
	tarsk::Area* Area = Package->FindDefinitionById(tarsk::NameCrc(GTomoeNageArea));
	if (!Area) return false;
	for (tarsk::Element* Child : Area->GetChildren())
	{
		// Images without a readable colour are left out. Both lists grow together, so one index
		// serves an image and its saved colour.
		const std::optional<uint32_t> Colour = Child && Child->GetType() == GImageType ? GetElementColour(Child) : std::nullopt;
		if (!Colour) continue;
		Images.push_back(Child);
		SavedColours.push_back(*Colour);
	}
	return ShowArea(GTomoeNageArea);
}

// Keeps the top eight bits and replaces the rest with 0x0000FF when the move is not possible:
// 0x80C0A040 becomes 0x800000FF.
uint32_t CReticleTomoeNage::FilteredColour(uint32_t Saved, bool bPossible) { return bPossible ? Saved : (Saved & 0xFF000000u) | 0xFFu; }

bool CReticleTomoeNage::Update(const FHudPlayer* Player, FLOAT Seconds)
{
	LastPlayer = Player;
	// The base sets the visibility from views 1 and 4, so it has to run before the line that
	// overrides it.
	CReticle::Update(Player, Seconds);
	// Only the throw move's own view shows it, whatever else is active.
	if (Placeholder) Placeholder->SetVisible(Player && Player->IsActiveView(FHudPlayer::VIEW_TomoeNage));
	bMovePossible = Player && Player->CanStartThrowMove();
	// The colour is worked out from the saved one and not from the current one, so the change can
	// be undone on any later update.
	for (size_t i = 0; i < Images.size(); ++i) SetElementColour(Images[i], FilteredColour(SavedColours[i], bMovePossible));
	return true;
}

bool CReticleTomoeNage::Reset()
{
	// The colours go back before the lists are emptied. After that Update has no images to colour
	// until Init collects them again.
	for (size_t i = 0; i < Images.size(); ++i) SetElementColour(Images[i], SavedColours[i]);
	Images.clear();
	SavedColours.clear();
	LastPlayer = nullptr;
	Shown = nullptr;
	return true;
}

CReticle* appMakeReticle(const FHudPlayer* Player, INT Kind)
{
	// Tested before the player, so this kind works without one. Further down, throwing takes
	// precedence over the weapon in hand.
	if (Kind == 5) return new CReticleTomoeNage;
	if (!Player) return nullptr;
	if (Player->IsThrowing()) return new CReticleGrenade;
	switch (Player->GetWeapon())
	{
	case FHudPlayer::WEAPON_HandGun: return new CReticleHandGun;
	case FHudPlayer::WEAPON_MainGun: return new CReticleMainGun;
	default: return nullptr;
	}
}
