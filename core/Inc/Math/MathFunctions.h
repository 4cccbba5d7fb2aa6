// Scalar and random helpers of the math code: clamping, angle conversion, stepping
// toward a target, turning integer angles, bias curves and random directions.
#pragma once

#include "core/Math/Vector.h"
#include "core/Math/Rotator.h"

inline FLOAT Abs(FLOAT A) { return A >= 0.f ? A : -A; }
inline INT Abs(INT A) { return A >= 0 ? A : appWrapNeg(A); }
// On a tie the first argument wins.
inline FLOAT Min(FLOAT A, FLOAT B) { return A <= B ? A : B; }
inline FLOAT Max(FLOAT A, FLOAT B) { return A >= B ? A : B; }
inline INT Min(INT A, INT B) { return A <= B ? A : B; }
inline INT Max(INT A, INT B) { return A >= B ? A : B; }
inline FLOAT Square(FLOAT A) { return A * A; }

// The low bound is tested first.
inline FLOAT appClamp(FLOAT X, FLOAT Low, FLOAT High) { return X < Low ? Low : X < High ? X : High; }
inline INT appClamp(INT X, INT Low, INT High) { return X < Low ? Low : X < High ? X : High; }

// The game's constants, not pi/180 and its inverse.
inline FLOAT appDegToRad(FLOAT Degrees) { return Degrees * 0.017453f; }
inline FLOAT appRadToDeg(FLOAT Radians) { return Radians * 57.29578f; }

// The 16-bit angle Current turned toward Desired by at most Rate, the short way round.
INT appTurnToward(FLOAT Rate, INT Current, INT Desired);
// Current moved toward Target by at most Rate * DeltaTime; a Target that is no number moves nothing.
FLOAT appStepToward(FLOAT Current, FLOAT Target, FLOAT Rate, FLOAT DeltaTime);
INT appStepTowardInt(INT Current, INT Target, FLOAT Rate, FLOAT DeltaTime);
FVector appStepTowardVector(const FVector& Current, const FVector& Target, FLOAT Rate, FLOAT DeltaTime);
// New = 2 Current - Previous + Acceleration * Scale; Previous takes the old Current.
void appVerletStep(FVector& Current, FVector& Previous, const FVector& Acceleration, FLOAT Scale);

// Value ^ (ln Bias / ln 0.5).
FLOAT appBias(FLOAT Bias, FLOAT Value);
// A random number in 0..Max whose median is Median.
FLOAT appBiasedRand(FLOAT Median, FLOAT Max);
FVector appRandomUnitVector();
FVector appRandomConeDirection(const FRotator& Rotator, INT ConeAngleDegrees);
// Alpha 0 gives StartRotation, 1 EndRotation (through quaternions).
FRotator appSlerpRotator(FLOAT Alpha, const FRotator& EndRotation, const FRotator& StartRotation);
