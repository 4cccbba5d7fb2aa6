#pragma once
// The compass of the screens that have one: the "A_Ruler" area of the HUD
// package, whose "direction" text names the eighth of the turn the view faces
// and slides along the screen's ruler as the view turns, and whose "I_ruler"
// strip scrolls with the heading.
#include "core/Base/CoreTypes.h"

#include "ui/Geometry.h"

class CInGameMenusManager;

namespace tarsk {
class Area;
class Element;
class PackageVortan;
} // namespace tarsk

class COrientationRuler
{
public:
	explicit COrientationRuler(CInGameMenusManager* InManager) : Manager(InManager) {}
	virtual ~COrientationRuler() = default;

	// False when the package lacks "A_Ruler" or either of its elements.
	bool Init(tarsk::PackageVortan* Package);
	void Release();
	// A frame of a screen with a compass: Rect is the screen's ruler, Fraction
	// the heading as a share of a whole turn, Width the screen's width.
	void Update(const tarsk::Rect& Rect, FLOAT Fraction, INT Width);
	// The eighth of the turn (0 north, then clockwise) a heading falls into on a screen that wide.
	static INT EighthOf(FLOAT Fraction, FLOAT Width);

	CInGameMenusManager* Manager;
	tarsk::Area* Area = nullptr;
	tarsk::Element* Direction = nullptr;
	tarsk::Element* Strip = nullptr;
	// The eighth whose name the text holds; -1 before the first update.
	INT ShownEighth = -1;
};
