// Scalar helpers, random directions, rotator interpolation and 1-D noise.
#include "core/Math/MathTypes.h"
#include "core/Base/Hashes.h"

#include <cmath>

// Moves angles, numbers and vectors toward a target by a bounded step, shapes random draws, blends
// rotators and evaluates 1-D gradient noise. The stepping helpers keep no state: the caller passes
// the current value in and keeps the result. FNoise1D does hold state, and its Init must fill the
// tables before Evaluate reads them. Rotator angles count 65536 units to the turn, so masking with
// 65535 wraps them.
INT appTurnToward(FLOAT Rate, INT Current, INT Desired)
{
	Current &= 65535;
	Desired &= 65535;
	if (Current == Desired) return Current;
	const DOUBLE Step = Rate;
	const auto Down = [&]() { return appTruncToInt(static_cast<DOUBLE>(Current) - Step) & 65535; };
	const auto Up = [&]() { return appTruncToInt(static_cast<DOUBLE>(Current) + Step) & 65535; };
	if (Current > Desired)
	{
		// From 65000 to 500 at Rate 100, D is 64500, so the short way is the 1036 units across the
		// wrap and Up gives 65100.
		const INT D = Current - Desired;
		if (D < 32768) return D <= Rate ? Desired : Down();
		// At exactly half a turn the angle moves across the wrap.
		return 65536 - D <= Rate ? Desired : Up();
	}
	const INT D = Desired - Current;
	if (D < 32768) return D <= Rate ? Desired : Up();
	return 65536 - D <= Rate ? Desired : Down();
}

FLOAT appStepToward(FLOAT Current, FLOAT Target, FLOAT Rate, FLOAT DeltaTime)
{
	// Every comparison with a target that is no number fails, which would step away by L.
	if (!(Target == Target)) return Current;
	const FLOAT L = Rate * DeltaTime;
	const FLOAT D = Target - Current;
	if (D < -L) return Current - L;
	if (D < L) return Target;
	return Current + L;
}

INT appStepTowardInt(INT Current, INT Target, FLOAT Rate, FLOAT DeltaTime)
{
	// DOUBLE holds the difference of two far-apart values that an INT subtraction would overflow.
	// The step is truncated, so a Rate * DeltaTime from 0 up to just below 1 moves nothing in that
	// call.
	const DOUBLE D = static_cast<DOUBLE>(Target) - static_cast<DOUBLE>(Current);
	const DOUBLE L = static_cast<DOUBLE>(Rate * DeltaTime);
	if (D < -L) return appWrapAdd(Current, appTruncToInt(-L));
	return appWrapAdd(Current, appTruncToInt(D < L ? D : L));
}

FVector appStepTowardVector(const FVector& Current, const FVector& Target, FLOAT Rate, FLOAT DeltaTime)
{
	const FVector Delta = Target - Current;
	const FLOAT Distance = Delta.Size();
	const FLOAT Step = Rate * DeltaTime;
	// For a Step of 0 or more, passing this test means Distance is above 0, so the division is
	// defined.
	if (Distance > Step) return Current + Delta * (Step / Distance);
	return Target;
}

void appVerletStep(FVector& Current, FVector& Previous, const FVector& Acceleration, FLOAT Scale)
{
	// Velocity is implied by Current - Previous: positions 0 then 1 without acceleration give 2.
	// New must be formed before Previous is overwritten.
	const FVector New = Current * 2.f - Previous + Acceleration * Scale;
	Previous = Current;
	Current = New;
}

FLOAT appBias(FLOAT Bias, FLOAT Value)
{
	// A Value of 0.5 maps to Bias itself, and a Bias of 0.5 changes nothing. Bias 0.25 gives
	// exponent 2, so 0.5 becomes 0.25.
	return static_cast<FLOAT>(std::pow(static_cast<DOUBLE>(Value), std::log(static_cast<DOUBLE>(Bias)) / std::log(0.5)));
}

FLOAT appBiasedRand(FLOAT Median, FLOAT MaxValue)
{
	// Same curve as appBias, with Median / MaxValue as the bias; that ratio must be above 0.
	// Median 25 of 100 turns a draw of 0.5 into 25.
	const DOUBLE Exponent = std::log(static_cast<DOUBLE>(Median) / MaxValue) / std::log(0.5);
	return static_cast<FLOAT>(MaxValue * std::pow(static_cast<DOUBLE>(appFrand()), Exponent));
}

FVector appRandomUnitVector()
{
	for (;;)
	{
		// Points of the cube outside the unit ball are rejected; normalising them too would crowd
		// directions toward the cube's corners.
		const FVector V(appFrand() * 2.f - 1.f, appFrand() * 2.f - 1.f, appFrand() * 2.f - 1.f);
		const FLOAT SquareSum = V.SizeSquared();
		// The zero vector has no direction; draw again (a redirected generator can give it).
		if (SquareSum <= 1.f && SquareSum > 0.f) return V.UnsafeNormal();
	}
}

FVector appRandomConeDirection(const FRotator& Rotator, INT ConeAngleDegrees)
{
	FCoords C = GMath.IdentityCoords / Rotator;
	C.RotateAboutAxis(C.XAxis, appDegToRad((appFrand() - 0.5f) * 360.f));
	// The spin about X has already turned YAxis, so this tilt goes to a random side. The angle is
	// the full opening: 30 tilts by at most 15 degrees.
	C.RotateAboutAxis(C.YAxis, appDegToRad((appFrand() - 0.5f) * static_cast<FLOAT>(ConeAngleDegrees)));
	return C.ToRotator().Vector();
}

FRotator appSlerpRotator(FLOAT Alpha, const FRotator& EndRotation, const FRotator& StartRotation)
{
	FQuaternion A = FQuaternion::FromRotator(StartRotation);
	const FQuaternion B = FQuaternion::FromRotator(EndRotation);
	// A quaternion and its negative are the same rotation; aligning picks the sign that gives
	// Slerp the shorter arc.
	A.AlignTo(B);
	FQuaternion Result;
	FQuaternion::Slerp(Result, A, B, Alpha);
	return Result.ToRotator();
}

/*----------------------------------------------------------------------------
	FNoise1D.
----------------------------------------------------------------------------*/

namespace
{
	// A random value in -1..1 in steps of 1/256.
	FLOAT RandomGradient()
	{
		// The remainder is taken unsigned so it can't be negative, then made signed before 256
		// comes off. Results run from -1 to 255/256.
		return static_cast<FLOAT>(static_cast<INT>(static_cast<DWORD>(appRand()) % 512u) - 256) / 256.f;
	}
}

void FNoise1D::Init()
{
	for (INT i = 0; i < TABLE_SIZE; i++)
	{
		Permutation[i] = i;
		Gradient1D[i] = RandomGradient();

		FLOAT* G2 = Gradient2D[i];
		G2[0] = RandomGradient();
		G2[1] = RandomGradient();
		const FLOAT Len2 = std::sqrt(G2[0] * G2[0] + G2[1] * G2[1]);
		if (Len2 == 0.f) { G2[0] = 0.707f; G2[1] = 0.707f; }
		else { G2[0] /= Len2; G2[1] /= Len2; }

		FLOAT* G3 = Gradient3D[i];
		G3[0] = RandomGradient();
		G3[1] = RandomGradient();
		G3[2] = RandomGradient();
		const FLOAT Len3 = std::sqrt(G3[0] * G3[0] + G3[1] * G3[1] + G3[2] * G3[2]);
		if (Len3 == 0.f) { G3[0] = 0.577f; G3[1] = 0.577f; G3[2] = 0.577f; }
		else { G3[0] /= Len3; G3[1] /= Len3; G3[2] /= Len3; }
	}
	// Swapping entries keeps each index in the table exactly once.
	for (INT i = 0; i < TABLE_SIZE; i++)
	{
		const INT j = static_cast<INT>(static_cast<DWORD>(appRand()) % static_cast<DWORD>(TABLE_SIZE));
		const INT Swap = Permutation[i];
		Permutation[i] = Permutation[j];
		Permutation[j] = Swap;
	}
	// The last two passes read entries TABLE_SIZE and TABLE_SIZE + 1, which the first two passes
	// wrote, so the loop must run upward.
	for (INT i = 0; i < TABLE_SIZE + 2; i++)
	{
		Permutation[TABLE_SIZE + i] = Permutation[i];
		Gradient1D[TABLE_SIZE + i] = Gradient1D[i];
		Gradient2D[TABLE_SIZE + i][0] = Gradient2D[i][0];
		Gradient2D[TABLE_SIZE + i][1] = Gradient2D[i][1];
		for (INT k = 0; k < 3; k++) Gradient3D[TABLE_SIZE + i][k] = Gradient3D[i][k];
	}
}

FLOAT appGradientNoise1D(const INT* Permutation, const FLOAT* Gradient, FLOAT X)
{
	// Adding 4096, a multiple of 256, makes T positive without changing the cell, so truncation
	// rounds down. X = -0.25 gives T = 4095.75, cell 255 and F = 0.75.
	const FLOAT T = std::fmod(X, 256.f) + 4096.f;
	const INT I = appTruncToInt(T);
	const FLOAT F = T - static_cast<FLOAT>(I);
	const FLOAT U = F * Gradient[Permutation[I & 255] & 255];
	const FLOAT V = (F - 1.f) * Gradient[Permutation[(I + 1) & 255] & 255];
	// The weight 3F² - 2F³ has zero slope at both ends, so neighbouring cells join smoothly. At a
	// whole X, F is 0 and so is the noise.
	return U + (V - U) * F * F * (3.f - 2.f * F);
}

FLOAT FNoise1D::Evaluate(FLOAT X) const { return appGradientNoise1D(Permutation, Gradient1D, X); }
