// The core's script operators and functions on vectors and rotators, the
// step-toward and curve functions, and the conversions of vectors and rotators.
#include "Script/CoreNativeForms.h"
#include "core/Script/ScriptTokens.h"
#include "core/Base/SafeArith.h"
#include "core/System/PlatformTables.h"
#include "core/Base/Hashes.h"
#include "core/Base/Strings.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/Parse.h"
#include "core/Base/Format.h"
#include "core/Math/Vector.h"
#include "core/Math/Rotator.h"
#include "core/Math/Coords.h"
#include "core/Math/GlobalMath.h"
#include "core/Math/MathFunctions.h"

#include <cmath>


namespace
{
	// The zero test comes before the reciprocal, so 1 / 0 is not formed; -0 compares equal to 0
	// and takes the same way out. Multiplying by one reciprocal may differ in the last bit from
	// dividing each component.
	FVector DivideVector(const FVector& V, FLOAT B) { return B == 0.f ? FVector() : V * (1.f / B); }
	// The product is made in FLOAT and then cut toward zero: 5 * 0.5 gives 2 and -5 * 0.5 gives
	// -2. A component beyond 16777216 may lose its low bits in the conversion to FLOAT.
	INT TruncComponent(INT Value, FLOAT Factor) { return appTruncToInt(static_cast<DOUBLE>(static_cast<FLOAT>(Value) * Factor)); }
	FRotator ScaleRotator(const FRotator& R, FLOAT F)
	{
		// Components are scaled as they stand, without reducing them to one turn first. A yaw of
		// 65536 halves to 32768, a half turn, although its low 16 bits are 0.
		return FRotator(TruncComponent(R.Pitch, F), TruncComponent(R.Yaw, F), TruncComponent(R.Roll, F));
	}
	// Divides through the reciprocal, so results are truncated just as in ScaleRotator.
	FRotator DivideRotator(const FRotator& R, FLOAT B) { return B == 0.f ? FRotator() : ScaleRotator(R, 1.f / B); }
	// The unit coordinates un-rotated (rotated) by R.
	FCoords UnRotated(const FRotator& R) { return GMath.IdentityCoords / R; }
	// The opposite direction to UnRotated. The >> operator and execGetUnAxes use this one; <<,
	// execGetAxes and the rotator-to-vector cast use the other, so exchanging them would reverse
	// those rotations.
	FCoords Rotated(const FRotator& R) { return GMath.IdentityCoords * R; }
	FVector MirrorByNormal(const FVector& V, const FVector& N)
	{
		// The formula below needs a unit normal, so N may come in at other lengths.
		const FVector Unit = N.SafeNormal();
		// Takes away twice the part of V that lies along the normal. For V = (1,0,-1) and N =
		// (0,0,2), Unit is (0,0,1), the dot product is -1, and the result is (1,0,1).
		return V - Unit * (2.f * (V | Unit));
	}
	FLOAT Gain(FLOAT A, FLOAT B)
	{
		const DOUBLE Exponent = std::log(1.0 - A) / std::log(0.5);
		if (A > 0.5f) return static_cast<FLOAT>(0.5 * appPow(2.0 * B, Exponent));
		return static_cast<FLOAT>(0.5 * (1.0 - appPow(2.0 - 2.0 * B, Exponent)));
	}
}

// Vector.
UNARY_NATIVE(execSubtract_PreVector, 211, FVector, FVector, -A)
BINARY_NATIVE2(execMultiply_VectorFloat, 212, FVector, FLOAT, FVector, A * B)
BINARY_NATIVE2(execMultiply_FloatVector, 213, FLOAT, FVector, FVector, B * A)
BINARY_NATIVE2(execMultiply_VectorVector, 296, FVector, FVector, FVector, A * B)
BINARY_NATIVE2(execDivide_VectorFloat, 214, FVector, FLOAT, FVector, DivideVector(A, B))
BINARY_NATIVE2(execAdd_VectorVector, 215, FVector, FVector, FVector, A + B)
BINARY_NATIVE2(execSubtract_VectorVector, 216, FVector, FVector, FVector, A - B)
BINARY_NATIVE2(execLessLess_VectorRotator, 275, FVector, FRotator, FVector, appTransformVector(UnRotated(B), A))
BINARY_NATIVE2(execGreaterGreater_VectorRotator, 276, FVector, FRotator, FVector, appTransformVector(Rotated(B), A))
BINARY_NATIVE2(execEqualEqual_VectorVector, 217, FVector, FVector, INT, A == B)
BINARY_NATIVE2(execNotEqual_VectorVector, 218, FVector, FVector, INT, A != B)
BINARY_NATIVE2(execDot_VectorVector, 219, FVector, FVector, FLOAT, A | B)
BINARY_NATIVE2(execCross_VectorVector, 220, FVector, FVector, FVector, A ^ B)
ASSIGN_NATIVE(execMultiplyEqual_VectorFloat, 221, FVector, FLOAT, A *= B)
ASSIGN_NATIVE(execMultiplyEqual_VectorVector, 297, FVector, FVector, A *= B)
ASSIGN_NATIVE(execDivideEqual_VectorFloat, 222, FVector, FLOAT, if (B != 0.f) A *= 1.f / B; else if (Result) { *static_cast<FVector*>(Result) = FVector(); return; })
ASSIGN_NATIVE(execAddEqual_VectorVector, 223, FVector, FVector, A += B)
ASSIGN_NATIVE(execSubtractEqual_VectorVector, 224, FVector, FVector, A -= B)
UNARY_NATIVE(execVSize, 225, FVector, FLOAT, A.Size())
UNARY_NATIVE(execVSize2D, 228, FVector, FLOAT, A.Size2D())
UNARY_NATIVE(execNormal, 226, FVector, FVector, A.SafeNormal())
BINARY_NATIVE2(execMirrorVectorByNormal, 300, FVector, FVector, FVector, MirrorByNormal(A, B))
CORE_NATIVE(execVRand)
{
	UNUSED_SELF P_FINISH P_RESULT(FVector, appRandomUnitVector())
}
IMPLEMENT_NATIVE_FUNCTION(execVRand, 252)
CORE_NATIVE(execInvert)
{
	UNUSED_SELF (void)Result;
	// The three vectors are both input and output, so script has to pass variables, and the answer
	// goes back through them rather than through Result.
	P_GET_REF(FVector, X) P_GET_REF(FVector, Y) P_GET_REF(FVector, Z) P_FINISH
	const FCoords Inverse = FCoords(FVector(), X, Y, Z).Inverse();
	// The inverse is complete in its own local before the first write. Computing it axis by axis
	// into X, Y and Z would feed changed vectors into the later ones.
	X = Inverse.XAxis;
	Y = Inverse.YAxis;
	Z = Inverse.ZAxis;
}
IMPLEMENT_NATIVE_FUNCTION(execInvert, 227)

// Rotator: exact component arithmetic, no folding into 16 bits.
BINARY_NATIVE2(execEqualEqual_RotatorRotator, 142, FRotator, FRotator, INT, A == B)
BINARY_NATIVE2(execNotEqual_RotatorRotator, 203, FRotator, FRotator, INT, A != B)
BINARY_NATIVE2(execMultiply_RotatorFloat, 287, FRotator, FLOAT, FRotator, ScaleRotator(A, B))
BINARY_NATIVE2(execMultiply_FloatRotator, 288, FLOAT, FRotator, FRotator, ScaleRotator(B, A))
BINARY_NATIVE2(execDivide_RotatorFloat, 289, FRotator, FLOAT, FRotator, DivideRotator(A, B))
ASSIGN_NATIVE(execMultiplyEqual_RotatorFloat, 290, FRotator, FLOAT, A = ScaleRotator(A, B))
ASSIGN_NATIVE(execDivideEqual_RotatorFloat, 291, FRotator, FLOAT, if (B != 0.f) A = ScaleRotator(A, 1.f / B); else if (Result) { *static_cast<FRotator*>(Result) = FRotator(); return; })
BINARY_NATIVE2(execAdd_RotatorRotator, 316, FRotator, FRotator, FRotator, A + B)
BINARY_NATIVE2(execSubtract_RotatorRotator, 317, FRotator, FRotator, FRotator, A - B)
ASSIGN_NATIVE(execAddEqual_RotatorRotator, 318, FRotator, FRotator, A += B)
ASSIGN_NATIVE(execSubtractEqual_RotatorRotator, 319, FRotator, FRotator, A -= B)
namespace
{
	void WriteAxes(FScriptFrame& Stack, const FCoords& Coords)
	{
		// Takes the three output operands and also finishes the parameter list, so a caller reads
		// its own operands first and must not finish the list again.
		P_GET_REF(FVector, X) P_GET_REF(FVector, Y) P_GET_REF(FVector, Z) P_FINISH
		X = Coords.XAxis;
		Y = Coords.YAxis;
		Z = Coords.ZAxis;
	}
}
CORE_NATIVE(execGetAxes)
{
	UNUSED_SELF (void)Result;
	// The rotator comes first in the stream, so it has to be read before WriteAxes takes the
	// vectors.
	P_GET(FRotator, R)
	WriteAxes(Stack, UnRotated(R));
}
IMPLEMENT_NATIVE_FUNCTION(execGetAxes, 229)
CORE_NATIVE(execGetUnAxes)
{
	UNUSED_SELF (void)Result;
	// Differs from execGetAxes only in using the rotated frame.
	P_GET(FRotator, R)
	WriteAxes(Stack, Rotated(R));
}
IMPLEMENT_NATIVE_FUNCTION(execGetUnAxes, 230)
CORE_NATIVE(execRotRand)
{
	UNUSED_SELF P_GET_OPT(INT, bRoll, 0) P_FINISH
	// All three draws happen whatever the roll flag says, so the sequence stays the same.
	FRotator R;
	// Yaw is drawn before pitch; changing the order would give other rotators for the same random
	// sequence. A draw of 20000 gives 40000, and one of 40000 gives 80000 - 65535 = 14465.
	R.Yaw = (2 * appRand()) % 65535;
	R.Pitch = (2 * appRand()) % 65535;
	const INT Roll = (2 * appRand()) % 65535;
	R.Roll = bRoll ? Roll : 0;
	P_RESULT(FRotator, R)
}
IMPLEMENT_NATIVE_FUNCTION(execRotRand, 320)
UNARY_NATIVE(execNormalize, -1, FRotator, FRotator, A.Normalized())
CORE_NATIVE(execOrthoRotation)
{
	// The axes go into the frame as passed; nothing here normalises them or makes them
	// perpendicular.
	UNUSED_SELF P_GET(FVector, X) P_GET(FVector, Y) P_GET(FVector, Z) P_FINISH
	P_RESULT(FRotator, FCoords(FVector(), X, Y, Z).ToRotator())
}
IMPLEMENT_NATIVE_FUNCTION(execOrthoRotation, -1)

// Step-toward and curve functions.
CORE_NATIVE(execDampFloat)
{
	// The operands are read into locals one after another because they must leave the stream in
	// this order, and C++ doesn't fix the order in which function arguments are evaluated.
	UNUSED_SELF P_GET(FLOAT, Current) P_GET(FLOAT, Target) P_GET(FLOAT, Speed) P_GET(FLOAT, Time) P_FINISH
	P_RESULT(FLOAT, appStepToward(Current, Target, Speed, Time))
}
IMPLEMENT_NATIVE_FUNCTION(execDampFloat, 1134)
CORE_NATIVE(execDampInt)
{
	// Current and Target are ints here but Speed and Time stay floats; the operand types have to
	// match what the script call supplies.
	UNUSED_SELF P_GET(INT, Current) P_GET(INT, Target) P_GET(FLOAT, Speed) P_GET(FLOAT, Time) P_FINISH
	P_RESULT(INT, appStepTowardInt(Current, Target, Speed, Time))
}
IMPLEMENT_NATIVE_FUNCTION(execDampInt, 1135)
CORE_NATIVE(execDampVec)
{
	UNUSED_SELF P_GET(FVector, Current) P_GET(FVector, Target) P_GET(FLOAT, Speed) P_GET(FLOAT, Time) P_FINISH
	P_RESULT(FVector, appStepTowardVector(Current, Target, Speed, Time))
}
IMPLEMENT_NATIVE_FUNCTION(execDampVec, 1136)
BINARY_NATIVE2(execBias, 1524, FLOAT, FLOAT, FLOAT, appBias(A, B))
BINARY_NATIVE2(execBiasedRand, 1525, FLOAT, FLOAT, FLOAT, appBiasedRand(A, B))
BINARY_NATIVE2(execGain, 1526, FLOAT, FLOAT, FLOAT, Gain(A, B))

// Conversions.

namespace
{
	// Reads up to three comma-separated parts; a missing part stays zero.
	template <typename T, typename F> void ReadParts(const FString& Text, T* Parts, F Convert)
	{
		const TCHAR* At = *Text;
		for (INT I = 0; I < 3 && At; ++I)
		{
			// Convert is given all the remaining text, not a cut-out part, and relies on number
			// parsing to stop at the comma.
			Parts[I] = Convert(At);
			// For "1,2" the second search finds no comma, At becomes null and the loop ends with
			// Parts[2] untouched. Text after a third comma is ignored.
			At = appStrchr(At, ',');
			if (At) ++At;
		}
	}
	FVector StringToVector(const FString& Text)
	{
		// The zeros have to be set here, since ReadParts leaves missing parts as they were.
		FLOAT Parts[3] = {0.f, 0.f, 0.f};
		ReadParts(Text, Parts, [](const TCHAR* S) { return appAtof(S); });
		return FVector(Parts[0], Parts[1], Parts[2]);
	}
	FRotator StringToRotator(const FString& Text)
	{
		// Parts are in the order pitch, yaw, roll, the same as RotatorText writes.
		INT Parts[3] = {0, 0, 0};
		ReadParts(Text, Parts, [](const TCHAR* S) { return appAtoi(S); });
		return FRotator(Parts[0], Parts[1], Parts[2]);
	}
	FString VectorText(const FVector& V)
	{
		// Three numbers of at most 43 characters, two commas and the terminator need 132.
		TCHAR Text[160];
		appSprintf(Text, TEXT("%0.2f,%0.2f,%0.2f"), static_cast<DOUBLE>(V.X), static_cast<DOUBLE>(V.Y), static_cast<DOUBLE>(V.Z));
		return FString(Text);
	}
	FString RotatorText(const FRotator& R)
	{
		TCHAR Text[64];
		// Prints the low 16 bits, so -16384 appears as 49152 and 70000 as 4464. Reading the text
		// back gives those values, not the original ones.
		appSprintf(Text, TEXT("%i,%i,%i"), R.Pitch & 0xFFFF, R.Yaw & 0xFFFF, R.Roll & 0xFFFF);
		return FString(Text);
	}
}

// A rotator becomes the X axis of its un-rotated frame, so its roll and length carry no separate
// meaning in the vector. In the bool casts below, a rotator counts as false when the low 16 bits
// of all three components are 0, so a yaw of 65536 is false like 0.
CAST_NATIVE(execRotatorToVector, 57, FRotator, FVector, UnRotated(A).XAxis)
CAST_NATIVE(execStringToVector, 77, FString, FVector, StringToVector(A))
CAST_NATIVE(execStringToRotator, 78, FString, FRotator, StringToRotator(A))
CAST_NATIVE(execVectorToBool, 79, FVector, INT, !A.IsZero())
CAST_NATIVE(execVectorToRotator, 80, FVector, FRotator, A.Rotation())
CAST_NATIVE(execRotatorToBool, 81, FRotator, INT, ((A.Pitch | A.Yaw | A.Roll) & 0xFFFF) != 0)
CAST_NATIVE(execVectorToString, 88, FVector, FString, VectorText(A))
CAST_NATIVE(execRotatorToString, 89, FRotator, FString, RotatorText(A))
