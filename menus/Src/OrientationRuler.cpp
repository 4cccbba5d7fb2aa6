#include "menus/OrientationRuler.h"

#include "menus/ElementGeometry.h"
#include "menus/InGameMenusManager.h"
#include "menus/PageUtilities.h"

#include "ui/Area.h"
#include "ui/Element.h"
#include "ui/Engine/PackageVortan.h"
#include "ui/Names.h"

#include "core/System/Localization.h"

#include <cmath>

namespace
{
	// A whole turn spans eight screen widths of the strip.
	constexpr INT RULER_Eighths = 8;

	// Where on the strip the view's middle lies: half a width in, so that a heading of 0 sits in the middle of the first eighth.
	FLOAT StripPosition(FLOAT Fraction, FLOAT Width)
	{
		const FLOAT Length = Width * RULER_Eighths;
		FLOAT Position = std::fmod(Width * 0.5f + Length * Fraction, Length);
		if (Position < 0.0f) Position += Length;
		return Position;
	}
}

bool COrientationRuler::Init(tarsk::PackageVortan* Package)
{
	Area = Package ? dynamic_cast<tarsk::Area*>(Package->FindDefinitionById(tarsk::NameCrc("A_Ruler"))) : nullptr;
	Direction = Area ? FindChild(Area, "direction") : nullptr;
	Strip = Area ? FindChild(Area, "I_ruler") : nullptr;
	ShownEighth = -1;
	return Area && Direction && Strip;
}

void COrientationRuler::Release()
{
	Area = nullptr;
	Direction = Strip = nullptr;
	ShownEighth = -1;
}

INT COrientationRuler::EighthOf(FLOAT Fraction, FLOAT Width)
{
	if (!(Width > 0.0f)) return 0;
	const INT Eighth = static_cast<INT>(StripPosition(Fraction, Width) / Width);
	// A position a rounding short of the strip's end belongs to the last eighth.
	return Eighth < 0 ? 0 : (Eighth >= RULER_Eighths ? RULER_Eighths - 1 : Eighth);
}

void COrientationRuler::Update(const tarsk::Rect& Rect, FLOAT Fraction, INT Width)
{
	// Half a split window still turns through the whole screen's compass.
	const FLOAT Visible = static_cast<FLOAT>(Width) * (Manager && Manager->IsSplitScreenGame() ? 2.0f : 1.0f);
	if (!(Visible > 0.0f)) return;
	const FLOAT Position = StripPosition(Fraction, Visible);
	const INT Eighth = EighthOf(Fraction, Visible);
	if (Direction && Eighth != ShownEighth)
	{
		SetElementText(Direction, std::u16string(Localize(TEXT("COMMON"), *FString::Printf(TEXT("Orientation[%i]"), Eighth), MENU_InGameFile)));
		ShownEighth = Eighth;
	}
	tarsk::Rect Text;
	if (Direction && GetElementLayoutRect(Direction, Text))
	{
		// The name sits at the middle of its eighth, which the view's middle has passed by so much.
		const INT Size = Text.right - Text.left;
		const INT Centre = (Rect.left + Rect.right) / 2 + static_cast<INT>(std::floor((static_cast<FLOAT>(Eighth) + 0.5f) * Visible - Position));
		const INT Left = Centre - Size / 2;
		Direction->SetVisible(Left >= Rect.left && Left + Size <= Rect.right);
		SetElementPosition(Direction, tarsk::Point{appWrapCoord(Left, 0), Text.top});
	}
	SetImageOffsetU(Strip, Visible * 0.5f * Fraction);
}
