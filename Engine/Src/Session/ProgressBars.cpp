#include "engine/Session/ProgressBars.h"

#include "core/Base/SafeArith.h"

FProgressBarRect appProgressBarRect(const FProgressBarLayout& Bar, FLOAT Fraction, INT ViewX, INT ViewY)
{
	// A NaN or out-of-range step never draws past the bar's full width.
	const FLOAT F = Fraction > 0.0f ? (Fraction < 1.0f ? Fraction : 1.0f) : 0.0f;
	const FLOAT SX = ViewX > 0 ? ViewX / 640.0f : 0.0f;
	const FLOAT SY = ViewY > 0 ? ViewY / 480.0f : 0.0f;
	FProgressBarRect R;
	R.X = appTruncToInt(Bar.Left * SX);
	R.Y = appTruncToInt(Bar.Top * SY);
	R.Width = appTruncToInt(Bar.FullWidth * F * SX);
	R.Height = appTruncToInt(Bar.Height * SY);
	return R;
}
