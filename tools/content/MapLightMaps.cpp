/*
 * Bakes the static light of a level's model by testing, texel by texel, which lights have a clear
 * line to each surface. The old records are dropped first; then each lit surface gets one record,
 * which points to a run of bitmaps, one for each light that sees some of it. A consistency check
 * of the whole model decides the result.
 */
#include "MapLightMaps.h"

#include "engine/Scene/BspSurfaceDraw.h"
#include "engine/Scene/SceneVisit.h"
#include "engine/Level/Level.h"
#include "engine/Level/Light.h"
#include "engine/Render/Texture.h"
#include "engine/World/Model.h"

#include <algorithm>

namespace
{
	// How far a texel's sample is moved toward the light: off its own surface and the walls beside it.
	constexpr FLOAT SampleLift = 4.f;

	// One bit a texel, rows of Stride bytes: set where the light sees the texel.
	bool SeenBits(const UModel& Model, const FLightMapFrame& Frame, const FVector& Light, INT Stride, TArray<BYTE>& Bits)
	{
		Bits.Empty();
		Bits.AddZeroed(Stride * Frame.Height);
		bool Any = false;
		for (INT Y = 0; Y < Frame.Height; ++Y)
			for (INT X = 0; X < Frame.Width; ++X)
			{
				const FVector Centre = Frame.TexelCentre(X, Y);
				const FVector Sample = Centre + (Light - Centre).SafeNormal() * SampleLift;
				if (!Model.FastLineCheck(Light, Sample)) continue;
				// The lowest bit is the leftmost texel: with a stride of 4, texel (10, 2) is bit 2
				// of byte 9.
				Bits(Y * Stride + X / 8) |= static_cast<BYTE>(1 << (X & 7));
				Any = true;
			}
		return Any;
	}
}

bool appBakeMapLightMaps(ULevel* Level, FString& Error)
{
	UModel* Model = Level ? Level->Model : nullptr;
	if (!Model)
	{
		Error = TEXT("the level has no model to light");
		return false;
	}
	Model->LightMaps.Empty();
	Model->LightBitmaps.Empty();
	const std::vector<FLightMapInput> Lights = FBspSectionDrawer::LevelLights(Level);
	const DWORD Skipped = static_cast<DWORD>(SSF_Invisible) | static_cast<DWORD>(BSPDRAW_Hidden) | static_cast<DWORD>(BSPDRAW_NoLightMap);
	for (INT s = 0; s < Model->Surfaces.Num(); ++s)
	{
		FBspSurface& Surface = Model->Surfaces(s);
		// Reset before the skip below, so that a skipped surface keeps no index into the emptied
		// records.
		Surface.LightMap = INDEX_NONE;
		FLightMapFrame Frame;
		if ((Surface.PolyFlags & Skipped) || (Surface.SurfaceMask & BSPDRAW_Passable) || !FBspSectionDrawer::SectionFrame(*Model, s, Frame)) continue;
		const INT First = Model->LightBitmaps.Num();
		// Rounded up to whole bytes: a row of 10 texels takes 2.
		const INT Stride = (Frame.Width + 7) / 8;
		for (const FLightMapInput& In : Lights)
		{
			// A light behind the surface, or out of its reach, is not listed.
			if (!(Frame.Plane.PlaneDot(In.Light.Location) > 0.f) || FSurfaceLighter::LightRect(Frame, In.Light).IsEmpty()) continue;
			FBspLightBitmap Bitmap;
			// A light that is walled off from every texel adds no bitmap.
			if (!SeenBits(*Model, Frame, In.Light.Location, Stride, Bitmap.Bits)) continue;
			Bitmap.Light = In.Actor;
			Bitmap.Values[0] = static_cast<DWORD>(Frame.Width);
			Bitmap.Values[1] = static_cast<DWORD>(Frame.Height);
			Bitmap.Values[2] = static_cast<DWORD>(Stride);
			Model->LightBitmaps.AddItem(Bitmap);
		}
		FBspLightMap Record;
		Record.Values[0] = static_cast<DWORD>(First);
		// This surface's bitmaps were added one after another, so start and count describe them;
		// the count is 0 when no light reaches it.
		Record.Values[1] = static_cast<DWORD>(Model->LightBitmaps.Num() - First);
		Record.Vectors[0] = Frame.Origin;
		Record.Vectors[1] = Frame.AxisU;
		Record.Vectors[2] = Frame.AxisV;
		// Size exponents, rounded up and at least 3: a width of 10 gives 4, a width of 4 gives 3.
		Record.Bytes[0] = std::max<BYTE>(3, appCeilLogTwo(Frame.Width));
		Record.Bytes[1] = std::max<BYTE>(3, appCeilLogTwo(Frame.Height));
		Record.Indices[0] = Record.Indices[2] = Frame.Width;
		Record.Indices[1] = Record.Indices[3] = Frame.Height;
		Surface.LightMap = Model->LightMaps.AddItem(Record);
	}
	FString Why;
	if (!Model->IsConsistent(&Why))
	{
		Error = TEXT("the light maps left the model inconsistent: ");
		Error += Why;
		return false;
	}
	return true;
}
