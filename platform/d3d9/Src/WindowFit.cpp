#include "platform/d3d9/WindowFit.h"

namespace d3d9
{
	PresentRect FitPicture(uint32_t PictureWidth, uint32_t PictureHeight, uint32_t WindowWidth, uint32_t WindowHeight)
	{
		PresentRect Fit;
		if (!PictureWidth || !PictureHeight || !WindowWidth || !WindowHeight)
			return Fit;
		// Compared as cross products in 64 bits: no rounding decides which side gets the bars.
		const uint64_t Wide = uint64_t(WindowWidth) * PictureHeight, Tall = uint64_t(WindowHeight) * PictureWidth;
		if (Wide == Tall)
		{
			Fit.Width = WindowWidth;
			Fit.Height = WindowHeight;
		}
		else if (Wide > Tall)
		{
			// The window is wider than the picture: bars left and right.
			Fit.Height = WindowHeight;
			Fit.Width = uint32_t((Tall + PictureHeight / 2) / PictureHeight);
			if (!Fit.Width)
				Fit.Width = 1;
			Fit.X = (WindowWidth - Fit.Width) / 2;
		}
		else
		{
			Fit.Width = WindowWidth;
			Fit.Height = uint32_t((Wide + PictureWidth / 2) / PictureWidth);
			if (!Fit.Height)
				Fit.Height = 1;
			Fit.Y = (WindowHeight - Fit.Height) / 2;
		}
		return Fit;
	}
}
