// The system's colour dialog as the property editor opens it: fully open,
// starting from the current colour, over sixteen custom colours that each
// dialog keeps for the program's run. The in-process window model has no
// dialog of its own to show; the front end that has one (or a test) installs
// the chooser, and without one the dialog answers as cancelled, so nothing
// is changed behind the user's back.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Math/Color.h"

struct FColorDialogRequest
{
	enum { NumCustomColors = 16 };
	FColor Initial;
	UBOOL FullOpen = 1;
	// The dialog's own custom colours, which the chooser may change.
	FColor* CustomColors = nullptr;
};

// Answers 1 with the chosen colour, 0 when the user cancels.
typedef UBOOL (*FColorChooser)(FColorDialogRequest& Request, FColor& Chosen);
// Returns the previous chooser; null leaves the dialog cancelling.
FColorChooser appSetColorChooser(FColorChooser Chooser);

class FColorDialog
{
public:
	FColorDialog();
	UBOOL Choose(const FColor& Initial, FColor& Chosen);
	const FColor& GetCustomColor(INT Index) const { return CustomColors[Index]; }

private:
	FColor CustomColors[FColorDialogRequest::NumCustomColors];
};
