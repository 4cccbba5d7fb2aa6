/*
 * Computes the matrices that move, scale, turn or bend texture coordinates. Each GetMatrix works
 * from the given time alone, not from the previous result, fills the object's own Matrix and
 * returns its address, so the next call on the same object overwrites it. The environment map
 * modifier is the exception: it picks a coordinate source and returns no matrix.
 */
#include "engine/Render/TexModifiers.h"

#include "engine/Session/UnEngine.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/SafeArith.h"
#include "core/Math/Coords.h"
#include "core/Package/StaticClassRegistry.h"
#include "RenderProperties.h"

#include <cmath>

IMPLEMENT_CLASS(UTexModifier)
IMPLEMENT_CLASS(UTexPanner)
IMPLEMENT_CLASS(UTexScaler)
IMPLEMENT_CLASS(UTexRotator)
IMPLEMENT_CLASS(UTexOscillator)
IMPLEMENT_CLASS(UTexEnvMap)
IMPLEMENT_CLASS(UTexMatrix)

namespace
{
	// Joined with & rather than &&, so each accessor is installed even if an earlier one returns
	// 0.
	const UBOOL InstalledTexModifiers =
		appInstallStaticClassAccessor(TEXT("UTexModifier"), &UTexModifier::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UTexPanner"), &UTexPanner::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UTexScaler"), &UTexScaler::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UTexRotator"), &UTexRotator::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UTexOscillator"), &UTexOscillator::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UTexEnvMap"), &UTexEnvMap::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UTexMatrix"), &UTexMatrix::StaticClass);

	// x minus x truncated toward zero: negative for negative x.
	DOUBLE Frac(DOUBLE X) { return X - std::trunc(X); }

	const DOUBLE TwoPi = 6.283185307179586;

	// Angle units of a continuous rotation at time T, wrapped to one turn.
	INT RotationAt(INT Rate, DOUBLE T) { return appTruncToInt(static_cast<DOUBLE>(Rate) * T) & 0xFFFF; }
}

void UTexModifier::StaticConstructor()
{
	RENDER_INT(TexModifierFlags);
	RENDER_BYTE(TexCoordCount);
	RENDER_BYTE(TexCoordSource);
}

// Uses the time of the current frame.
FMatrix* UTexModifier::GetMatrix() { return GetMatrix(appFrameSeconds()); }

void UTexPanner::StaticConstructor()
{
	RENDER_FLOAT(PanRate);
	RENDER_ROTATOR(PanDirection);
}

FMatrix* UTexPanner::GetMatrix(DOUBLE Time)
{
	// Turns the axes by PanDirection; the X and Y parts of the turned X axis are the pan direction
	// in U and V.
	FCoords Axes(FVector(0, 0, 0));
	Axes /= PanDirection;
	const FVector D = Axes.XAxis;
	// Only the fraction is kept, so a long running time does not eat up the precision of a FLOAT.
	// At time 10.25 with D.X and PanRate 1, the shift is 0.25.
	const FLOAT U = static_cast<FLOAT>(Frac(Time * D.X * PanRate));
	const FLOAT V = static_cast<FLOAT>(Frac(Time * D.Y * PanRate));
	// The shift sits in the third row, where the oscillator puts its pan as well.
	Matrix = FMatrix(1, 0, 0, 0, 0, 1, 0, 0, U, V, 1, 0, 0, 0, 0, 1);
	return &Matrix;
}

void UTexScaler::StaticConstructor()
{
	RENDER_FLOAT(VOffset);
	RENDER_FLOAT(UOffset);
	RENDER_FLOAT(VScale);
	RENDER_FLOAT(UScale);
}

FMatrix* UTexScaler::GetMatrix(DOUBLE Time)
{
	(void)Time;
	// A zero scale or size would give non-finite entries: such an axis keeps the identity's value.
	const INT USizeNow = MaterialUSize(), VSizeNow = MaterialVSize();
	// Coordinates are divided by the scale: a UScale of 2 gives 0.5, which makes the picture twice
	// as large.
	const FLOAT US = UScale != 0.0f ? 1.0f / UScale : 1.0f;
	const FLOAT VS = VScale != 0.0f ? 1.0f / VScale : 1.0f;
	// Offsets are given in texels: 64 on a material 256 wide becomes 0.25.
	const FLOAT UO = USizeNow ? UOffset / static_cast<FLOAT>(USizeNow) : 0.0f;
	const FLOAT VO = VSizeNow ? VOffset / static_cast<FLOAT>(VSizeNow) : 0.0f;
	Matrix = FMatrix(US, 0, 0, 0, 0, VS, 0, 0, UO, VO, 1, 0, 0, 0, 0, 1);
	return &Matrix;
}

void UTexRotator::StaticConstructor()
{
	RENDER_INT(RotatorFlags);
	RENDER_ROTATOR(Rotation);
}

FMatrix* UTexRotator::GetMatrix(DOUBLE Time)
{
	FRotator R = Rotation;
	// In continuous mode the stored angles are rates per second. A Yaw of 16384 at time 5 gives
	// 81920, which wraps to 16384, a quarter turn.
	if (RotatorFlags & ROTATOR_Continuous)
		R = FRotator(RotationAt(Rotation.Pitch, Time), RotationAt(Rotation.Yaw, Time), RotationAt(Rotation.Roll, Time));
	Matrix = FMatrix::MakeRotation(R);
	return &Matrix;
}

UBOOL UTexRotator::IsAnimated()
{
	return (RotatorFlags & ROTATOR_Continuous) &&
		((Rotation.Pitch & 0xFFFF) || (Rotation.Yaw & 0xFFFF) || (Rotation.Roll & 0xFFFF));
}

void UTexOscillator::StaticConstructor()
{
	RENDER_BYTE(VOscillationType);
	RENDER_BYTE(UOscillationType);
	RENDER_FLOAT(VOscillationAmplitude);
	RENDER_FLOAT(UOscillationAmplitude);
	RENDER_FLOAT(VOscillationPhase);
	RENDER_FLOAT(UOscillationPhase);
	RENDER_FLOAT(VOscillationRate);
	RENDER_FLOAT(UOscillationRate);
}

FMatrix* UTexOscillator::GetMatrix(DOUBLE Time)
{
	// Starting from the identity clears the last result, so an axis whose type is neither pan nor
	// stretch is left unchanged.
	Matrix = FMatrix::Identity;
	// Phase is a fraction of a turn. With rate 1, phase 0 and time 0.25 the sine is 1, so the
	// result is the full amplitude.
	const FLOAT U = static_cast<FLOAT>(std::sin((Frac(Time * UOscillationRate) + UOscillationPhase) * TwoPi) * UOscillationAmplitude);
	const FLOAT V = static_cast<FLOAT>(std::sin((Frac(Time * VOscillationRate) + VOscillationPhase) * TwoPi) * VOscillationAmplitude);
	// Pan uses the wave as a shift. Stretch swings round 1, so a wave value of 0.5 gives a scale
	// of 1.5.
	if (UOscillationType == OT_Pan) Matrix.M[2][0] = U;
	else if (UOscillationType == OT_Stretch) Matrix.M[0][0] = U + 1.0f;
	if (VOscillationType == OT_Pan) Matrix.M[2][1] = V;
	else if (VOscillationType == OT_Stretch) Matrix.M[1][1] = V + 1.0f;
	return &Matrix;
}

void UTexEnvMap::StaticConstructor() { RENDER_BYTE(EnvMapType); }

FMatrix* UTexEnvMap::GetMatrix(DOUBLE Time)
{
	(void)Time;
	// Other values of EnvMapType leave TexCoordSource as it was.
	if (EnvMapType == 0) TexCoordSource = 10;
	else if (EnvMapType == 1) TexCoordSource = 11;
	return nullptr;
}
