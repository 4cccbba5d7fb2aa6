/*
 * Computes two-row texture transforms from the time, with scale and rotation in the first two
 * columns and the offset in the last. UpdateTransform fills Transform and LastTime; GetState then
 * reports from those, so it must follow an update to give current values. The basic kind scrolls,
 * turns and steps, and the oscillator swings scale and offset on sine waves.
 */
#include "engine/Render/TexTransforms.h"

#include "core/Base/OutputDevice.h"
#include "core/Package/StaticClassRegistry.h"
#include "RenderProperties.h"

#include <cmath>

IMPLEMENT_CLASS(UTexTransform)
IMPLEMENT_CLASS(UTexTransformBasic)
IMPLEMENT_CLASS(UTexTransformOscillator)
IMPLEMENT_CLASS(URotationComponent)

namespace
{
	// The & evaluates each call, so one failure does not keep the later classes from being
	// registered.
	const UBOOL InstalledTexTransforms =
		appInstallStaticClassAccessor(TEXT("UTexTransform"), &UTexTransform::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UTexTransformBasic"), &UTexTransformBasic::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UTexTransformOscillator"), &UTexTransformOscillator::StaticClass) &
		appInstallStaticClassAccessor(TEXT("URotationComponent"), &URotationComponent::StaticClass);

	// Scales are stored in units of 2048 per repeat.
	const DOUBLE ScaleUnits = 2048.0;
	const FLOAT TwoPiF = 6.283185f;

	// Rounds down to a whole step: 0.6 with 4 steps gives floor(2.4) / 4 = 0.5. Steps is a
	// divisor, so callers must test it for 0 first.
	DOUBLE Quantise(DOUBLE Offset, FLOAT Steps) { return std::floor(Steps * Offset) / Steps; }
}

// Starts as scale 1 with no rotation and no offset, which is valid to use before the first update.
UTexTransform::UTexTransform(EInternal X) : UObject(X)
{
	for (INT Row = 0; Row < 2; ++Row)
		for (INT Col = 0; Col < 4; ++Col)
			Transform[Row][Col] = 0.0f;
	Transform[0][0] = static_cast<FLOAT>(1.0 / ScaleUnits);
	Transform[1][1] = static_cast<FLOAT>(1.0 / ScaleUnits);
	LastTime = 0.0f;
}

void UTexTransformBasic::StaticConstructor()
{
	RENDER_FLOAT(VSteps);
	RENDER_FLOAT(USteps);
	RENDER_FLOAT(AngularSpeed);
	RENDER_FLOAT(VSpeed);
	RENDER_FLOAT(USpeed);
	RENDER_FLOAT(Angle);
	RENDER_FLOAT(VOffset);
	RENDER_FLOAT(UOffset);
	RENDER_FLOAT(VScale);
	RENDER_FLOAT(UScale);
}

void UTexTransformBasic::UpdateTransform(DOUBLE Time)
{
	// Angle and AngularSpeed are in radians, as they go straight to cos and sin.
	const DOUBLE A = AngularSpeed * Time + Angle;
	const DOUBLE C = std::cos(A), S = std::sin(A);
	// The first row yields U and is scaled by UScale, the second yields V and is scaled by VScale.
	Transform[0][0] = static_cast<FLOAT>(C * UScale / ScaleUnits);
	Transform[0][1] = static_cast<FLOAT>(S * UScale / ScaleUnits);
	Transform[1][0] = static_cast<FLOAT>(-S * VScale / ScaleUnits);
	Transform[1][1] = static_cast<FLOAT>(C * VScale / ScaleUnits);
	// Only the scrolled part is wrapped, so it stays small as time grows; the fixed offset is
	// added after. A speed of 0.5 at time 5 scrolls 2.5, which leaves 0.5.
	DOUBLE U = std::fmod(static_cast<DOUBLE>(USpeed) * Time, 1.0) + UOffset;
	DOUBLE V = std::fmod(static_cast<DOUBLE>(VSpeed) * Time, 1.0) + VOffset;
	// Steps apply to the sum of scroll and offset. A step count of 0 means smooth scrolling.
	if (USteps != 0.0f) U = Quantise(U, USteps);
	if (VSteps != 0.0f) V = Quantise(V, VSteps);
	Transform[0][3] = static_cast<FLOAT>(U);
	Transform[1][3] = static_cast<FLOAT>(V);
	LastTime = static_cast<FLOAT>(Time);
}

void UTexTransformBasic::GetState(FTexTransformState& Out)
{
	Out.USteps = USteps;
	Out.VSteps = VSteps;
	// The offset is reported only for a stepped axis. A smooth axis reports 0 along with its
	// speed.
	Out.UOffset = USteps != 0.0f ? Transform[0][3] : 0.0f;
	Out.VOffset = VSteps != 0.0f ? Transform[1][3] : 0.0f;
	Out.USpeed = USpeed;
	Out.VSpeed = VSpeed;
	Out.LastTime = LastTime;
}

void UTexTransformOscillator::StaticConstructor()
{
	RENDER_FLOAT(OffsetPhase);
	RENDER_FLOAT(VOffsetFrequency);
	RENDER_FLOAT(UOffsetFrequency);
	RENDER_FLOAT(VOffsetAmplitude);
	RENDER_FLOAT(UOffsetAmplitude);
	RENDER_FLOAT(VScaleFrequency);
	RENDER_FLOAT(UScaleFrequency);
	RENDER_FLOAT(VScaleAmplitude);
	RENDER_FLOAT(UScaleAmplitude);
	RENDER_FLOAT(VOffsetBase);
	RENDER_FLOAT(UOffsetBase);
	RENDER_FLOAT(VScaleBase);
	RENDER_FLOAT(UScaleBase);
}

// Frequencies are in cycles per second and OffsetPhase is a fraction of a cycle, which applies to
// the offsets but not to the scales. The cross terms [0][1] and [1][0] are not written here and
// stay as the constructor set them, at zero.
void UTexTransformOscillator::UpdateTransform(DOUBLE Time)
{
	const DOUBLE W = TwoPiF * Time;
	const DOUBLE Phase = static_cast<DOUBLE>(OffsetPhase) * TwoPiF;
	// The wave swings round the base: base 1 with amplitude 0.5 peaks at 1.5 / 2048.
	Transform[0][0] = static_cast<FLOAT>((std::sin(W * UScaleFrequency) * UScaleAmplitude + UScaleBase) / ScaleUnits);
	Transform[0][3] = static_cast<FLOAT>(std::sin(Phase + W * UOffsetFrequency) * UOffsetAmplitude + UOffsetBase);
	Transform[1][1] = static_cast<FLOAT>((std::sin(W * VScaleFrequency) * VScaleAmplitude + VScaleBase) / ScaleUnits);
	Transform[1][3] = static_cast<FLOAT>(std::sin(Phase + W * VOffsetFrequency) * VOffsetAmplitude + VOffsetBase);
	LastTime = static_cast<FLOAT>(Time);
}

void UTexTransformOscillator::GetState(FTexTransformState& Out)
{
	// Everything but the time is reported at its default, whatever the oscillator is doing.
	Out = FTexTransformState();
	Out.LastTime = LastTime;
}
