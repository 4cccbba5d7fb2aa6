/*
 * Passes a colour choice to the installed chooser function; when there is none, or it declines,
 * Choose returns 0 and leaves the caller's Chosen as it was.
 */
#include "windows/ColorDialog.h"

namespace
{
	FColorChooser GColorChooser = nullptr;
}

FColorChooser appSetColorChooser(FColorChooser Chooser)
{
	FColorChooser Previous = GColorChooser;
	GColorChooser = Chooser;
	return Previous;
}

FColorDialog::FColorDialog()
{
	for (FColor& C : CustomColors) C = FColor(255, 255, 255);
}

UBOOL FColorDialog::Choose(const FColor& Initial, FColor& Chosen)
{
	if (!GColorChooser) return 0;
	FColorDialogRequest Request;
	Request.Initial = Initial;
	Request.CustomColors = CustomColors;
	FColor Answer = Initial;
	if (!GColorChooser(Request, Answer)) return 0;
	Chosen = Answer;
	return 1;
}
