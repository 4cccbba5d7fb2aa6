// The rain sheets of a volume for one view: slanted quads that span the box,
// stepped out from the viewer along x and along y, faded with distance and
// leaned by the wind.
#include "engine/Level/RainVolume.h"

#include "engine/Level/WindEmitter.h"
#include "core/Math/MathFunctions.h"

#include <algorithm>
#include <cmath>

namespace
{
	constexpr FLOAT TexelScale = 2048.f;

	// One axis of a box or point, the sheet's axis (Along) or the one across it.
	struct FSheetAxes
	{
		// When set, the sheets step along y and extend over x. Make undoes Along and Across, so
		// BuildSheets can work in one set of axes for both directions.
		UBOOL AcrossY;
		FLOAT Along(const FVector& V) const { return AcrossY ? V.Y : V.X; }
		FLOAT Across(const FVector& V) const { return AcrossY ? V.X : V.Y; }
		FVector Make(FLOAT AlongValue, FLOAT AcrossValue, FLOAT Z) const
		{
			return AcrossY ? FVector(AcrossValue, AlongValue, Z) : FVector(AlongValue, AcrossValue, Z);
		}
	};
}

// Fills the primitive's vertex list for this view and returns its length, where 0 means nothing to
// draw. The returns ahead of Empty leave the last view's vertices in the list, so a caller must go
// by the result and not by the list.
INT AERainVolume::BuildRainSheets(const FVector& ViewOrigin, const FVector& Forward, INT PassMode)
{
	if (PassMode != 0 && PassMode != 2) return 0;
	FRainPreset* Preset = CurrentPreset();
	// The negated comparison also turns away a scale that is not a number. The scale is a divisor
	// below and in BuildSheets, so it must be above zero.
	if (!Preset || !Preset->Material || !(SheetTextureScale > 0.f)) return 0;
	if (Preset->Spacing == 0.f) Preset->Spacing = static_cast<FLOAT>(RAIN_DefaultPresetSpacing);
	UERainPrimitive* Prim = GetRainPrimitive();
	if (!Prim) return 0;
	Prim->Vertices.Vertices.Empty();

	const FMatrix LocalToWorld = FMatrix::MakeRotation(Rotation) * FMatrix::MakeTranslation(Location.X, Location.Y, Location.Z);
	const FMatrix WorldToLocal = LocalToWorld.Inverse();
	const FVector Scale = DrawScale3D * DrawScale;
	// The box is scaled here, while the matrices above carry rotation and translation only.
	// Camera, box and vertices therefore share one unrotated space in world units.
	const FBox B(LocalBox.Min * Scale, LocalBox.Max * Scale);
	const FVector F = WorldToLocal.TransformNormal(Forward);
	const FVector C = WorldToLocal.TransformFVector(ViewOrigin);
	// With a box ending at x = 500 and a ViewRange of 1000, a viewer at x = 1501 gets no sheets.
	if (C.X < B.Min.X - ViewRange || C.X > B.Max.X + ViewRange || C.Y < B.Min.Y - ViewRange || C.Y > B.Max.Y + ViewRange ||
		C.Z < B.Min.Z - ViewRange || C.Z > B.Max.Z + ViewRange)
		return 0;

	// At most one of the two is above zero. A local F.Z of 0.8 gives Up 0.4 and Down 0, and
	// BuildSheets then pulls the top edges towards the viewer by 0.4 of the near gap.
	const FLOAT Up = std::max(F.Z, 0.f) * 0.5f;
	const FLOAT Down = std::max(-F.Z, 0.f) * 0.5f;
	const FLOAT TextureHeight = (B.Max.Z - B.Min.Z) / SheetTextureScale;
	FLOAT WindX = 0.f, WindY = 0.f;
	if (WindObject)
	{
		// The lean grows with the height of the rain: a wind of 100 and a height of 1000 give 5 *
		// 2 = 10 units.
		WindX = 0.05f * WindObject->Wind.X * (0.002f * RainHeight);
		WindY = 0.05f * WindObject->Wind.Y * (0.002f * RainHeight);
	}
	INT Sheets = 0;
	// Both calls add to the same Sheets count, so sheets made by the first use up the cap of the
	// second. The wind components swap places because along and across do.
	if (RainFlags & RAIN_SheetsAcrossX) BuildSheets(0, B, C, Up, Down, TextureHeight, WindX, WindY, Sheets);
	if (RainFlags & RAIN_SheetsAcrossY) BuildSheets(1, B, C, Up, Down, TextureHeight, WindY, WindX, Sheets);
	Prim->Vertices.AdvanceRevision(Prim->Vertices.Revision);
	return Prim->Vertices.Vertices.Num();
}

// Steps outwards from the viewer in pairs, P towards larger and Q towards smaller positions, and
// appends up to two sheets a step. The caller must have created Primitive and emptied its
// vertices.
void AERainVolume::BuildSheets(UBOOL AcrossY, const FBox& B, const FVector& Camera, FLOAT Up, FLOAT Down, FLOAT TextureHeight, FLOAT WindAlong,
	FLOAT WindAcross, INT& Sheets)
{
	const FSheetAxes Axes{AcrossY};
	TArray<FRainVertex>& Out = Primitive->Vertices.Vertices;
	const FLOAT Min = Axes.Along(B.Min), Max = Axes.Along(B.Max);
	const FLOAT CrossMin = Axes.Across(B.Min), CrossMax = Axes.Across(B.Max);
	const FLOAT Cam = Axes.Along(Camera);
	const FLOAT HalfGap = NearSheetGap / 2.f;
	// A viewer outside the box starts at its nearest face. With a box from -500 to 500, a gap of
	// 100 and a viewer at 800, R is 550, so Q begins on the face at 500 and P at 600 is skipped.
	const FLOAT R = appClamp(Cam, Min - HalfGap, Max + HalfGap);
	const FLOAT Depth = CrossMax - CrossMin;
	const FLOAT Width = Depth / SheetTextureScale;
	// A fade passing through spacings near 0 would step forever: the step
	// never falls below the minimum, and the sheets of a view are capped.
	const FLOAT Spacing = SheetSpacing >= static_cast<FLOAT>(RAIN_MinSpacing) ? SheetSpacing : static_cast<FLOAT>(RAIN_MinSpacing);

	FLOAT P = R + HalfGap, Q = R - HalfGap;
	for (INT K = 0; Sheets < RAIN_MaxSheets; ++K)
	{
		// With a FadeDistance of 1000 and a FadeScale of 2, a step 400 from R gives 1.2, clamped
		// to 1. At 750 it gives 0.5, which still makes a sheet but with Level 0, and at 1000 it
		// gives 0 and no sheet.
		const FLOAT A = FadeDistance == 0.f ? 1.f : appClamp((FadeDistance - (P - R)) / FadeDistance * FadeScale, 0.f, 1.f);
		// The colour is the fade truncated, not scaled: 1 only at full strength.
		const BYTE Level = A >= 1.f ? 1 : 0;
		const FColor Colour(Level, Level, Level, 255);
		UBOOL Counted = 0;
		for (INT Side = 0; Side < 2 && Sheets < RAIN_MaxSheets; ++Side)
		{
			const FLOAT Pos = Side == 0 ? P : Q;
			if (Pos < Min || Pos > Max || A == 0.f || std::fabs(Pos - Cam) > ViewRange) continue;
			FLOAT Top, Bottom;
			if (Side == 0)
			{
				Top = std::max(Pos - Up * NearSheetGap, Min);
				Bottom = std::max(Pos - Down * NearSheetGap, Min);
			}
			else
			{
				Top = std::min(Pos + Up * NearSheetGap, Max);
				Bottom = std::min(Pos + Down * NearSheetGap, Max);
			}
			// Set before the wind test, so a sheet dropped for its lean does not end the walk. The
			// walk ends at the first step where both sides are outside the box, out of range or
			// fully faded.
			Counted = 1;
			FLOAT W = WindAlong;
			if (RainFlags & RAIN_ClipWind)
			{
				// The lean is shortened until the top edge meets the box. For Top 480, W -50 and
				// Max 500 the edge would land on 530, so W becomes -20 and the top ends at 500.
				// Without the flag such a sheet is left out.
				if (Top - W < Min) W = Top - Min;
				if (Top - W > Max) W = Top - Max;
			}
			else if (Top - W < Min || Top - W > Max)
				continue;
			Top -= W;

			const FLOAT Slant = std::fabs(WindAcross) > Depth ? Depth : WindAcross;
			// Sheets along y take the third triangle only strictly inside the width.
			const UBOOL Extra = Slant != 0.f && (AcrossY ? std::fabs(Slant) < Depth : std::fabs(Slant) <= Depth);
			// Each step shifts u by 0.7, so neighbouring sheets do not start at the same texture
			// column.
			const FLOAT U0 = 0.7f * static_cast<FLOAT>(K);
			auto Add = [&](FLOAT Along, FLOAT Cross, FLOAT Z, FLOAT U, FLOAT V)
			{
				FRainVertex Vx;
				const FVector Pt = Axes.Make(Along, Cross, Z);
				Vx.X = Pt.X;
				Vx.Y = Pt.Y;
				Vx.Z = Pt.Z;
				Vx.Color = Colour;
				Vx.U = U * TexelScale;
				Vx.V = V * TexelScale;
				Out.AddItem(Vx);
			};
			const FLOAT H = TextureHeight;
			// Slanting narrows both edges to stay inside the box. Over a width of 0 to 1000 with a
			// slant of 200, the top runs from 0 to 800 and the bottom from 200 to 1000.
			Add(Top, CrossMin + std::max(-Slant, 0.f), B.Max.Z, U0, 0.f);
			Add(Top, CrossMax - std::max(Slant, 0.f), B.Max.Z, U0 + Width, 0.f);
			Add(Bottom, CrossMin + std::max(Slant, 0.f), B.Min.Z, U0, H);
			Add(Bottom, CrossMax + std::min(Slant, 0.f), B.Min.Z, U0 + Width, H);
			// The second triangle reuses the third and second vertices of the quad. The
			// temporaries are copies because adding may move the array's storage.
			Out.AddItem(FRainVertex(Out(Out.Num() - 2)));
			Out.AddItem(FRainVertex(Out(Out.Num() - 4)));
			if (Extra)
			{
				// The added triangle fills the top corner that the slant leaves open: in the case
				// of 0 to 1000 with slant 200, the top from 800 to 1000 down to the bottom at
				// 1000.
				const FLOAT S = std::fabs(Slant) / SheetTextureScale;
				if (Slant < 0.f)
				{
					Add(Top, CrossMin, B.Max.Z, U0, 0.f);
					Add(Top, CrossMin - Slant, B.Max.Z, U0 + S, 0.f);
					Add(Bottom, CrossMin, B.Min.Z, U0 + S, H);
				}
				else
				{
					Add(Top, CrossMax - Slant, B.Max.Z, U0 + S, 0.f);
					Add(Top, CrossMax, B.Max.Z, U0, 0.f);
					Add(Bottom, CrossMax, B.Min.Z, U0 + S, H);
				}
			}
			++Sheets;
		}
		if (!Counted) break;
		P += Spacing;
		Q -= Spacing;
	}
}
