#pragma once
// The aiming marks the HUD shows in the middle of the screen: an area of the
// HUD's package shown in the page's "A_reticules" slot. The gun reticles
// spread their four border marks with the weapon's inaccuracy; they move the
// shared package's definitions, so Reset must run before a reticle goes.
#include "core/Base/CoreTypes.h"

#include "ui/Geometry.h"

#include <cstdint>
#include <vector>

class FHudPlayer;

namespace tarsk {
class Area;
class Element;
class Package;
class Page;
} // namespace tarsk

class CReticle
{
public:
	virtual ~CReticle() = default;
	virtual bool Init(tarsk::Package* InPackage, tarsk::Area* HudPage);
	virtual bool Reset() { return false; }
	// Shows the marks while an aiming view is active and the HUD is not suppressed.
	virtual bool Update(const FHudPlayer* Player, FLOAT Seconds);
	// The area in the slot, shown or hidden as the last update chose.
	bool IsAreaActive() const;

	tarsk::Element* HelpLabel = nullptr;
	tarsk::Element* Placeholder = nullptr;
	tarsk::Package* Package = nullptr;

protected:
	// Puts the area into the slot and empties its help text; false when the package lacks it.
	bool ShowArea(const char* AreaName);
	tarsk::Area* Shown = nullptr;
};

class CReticleGrenade : public CReticle
{
public:
	bool Init(tarsk::Package* InPackage, tarsk::Area* HudPage) override;
	bool Reset() override { return true; }
};

// The main gun's corners spread diagonally; the hand gun's marks left, right, down and up.
class CReticleSpread : public CReticle
{
public:
	enum { MARK_Centre = 0, MARK_Count = 5 };
	~CReticleSpread() override { Reset(); }
	bool Reset() override;
	bool Update(const FHudPlayer* Player, FLOAT Seconds) override;

	tarsk::Element* Marks[MARK_Count] = {};
	tarsk::Point Rest[MARK_Count] = {};

protected:
	bool InitMarks(tarsk::Package* InPackage, tarsk::Area* HudPage, const char* AreaName);
	// The direction each border goes for a spread of one pixel.
	virtual const tarsk::Point* Directions() const = 0;
};

class CReticleMainGun : public CReticleSpread
{
public:
	bool Init(tarsk::Package* InPackage, tarsk::Area* HudPage) override { return InitMarks(InPackage, HudPage, "A_reticule_gh-2k"); }

protected:
	const tarsk::Point* Directions() const override;
};

class CReticleHandGun : public CReticleSpread
{
public:
	bool Init(tarsk::Package* InPackage, tarsk::Area* HudPage) override { return InitMarks(InPackage, HudPage, "A_reticule_hg"); }

protected:
	const tarsk::Point* Directions() const override;
};

// The co-operative throw move's marks: shown only in its own view, red while
// the move cannot start. The colours go back to the package's at Reset.
class CReticleTomoeNage : public CReticle
{
public:
	~CReticleTomoeNage() override { Reset(); }
	bool Init(tarsk::Package* InPackage, tarsk::Area* HudPage) override;
	bool Reset() override;
	bool Update(const FHudPlayer* Player, FLOAT Seconds) override;
	// The colour an image of the area has now: its own while the move is possible, else red with its own alpha.
	static uint32_t FilteredColour(uint32_t Saved, bool bPossible);

	const FHudPlayer* LastPlayer = nullptr;
	std::vector<uint32_t> SavedColours;
	std::vector<tarsk::Element*> Images;
	bool bMovePossible = false;
};

// The reticle for the player's situation, none for an empty hand. Kind 5 is
// the co-operative throw move's.
CReticle* appMakeReticle(const FHudPlayer* Player, INT Kind = 0);
