/*
 * Pins the numeric behaviour of the math types and helpers: vectors, rotators, coordinate systems,
 * planes, matrices, quaternions, colours, boxes and noise. Most tests run a table of inputs with
 * hand-worked results, or apply an operation and its inverse and compare with the start. Exact
 * comparisons mark results that must not drift by a bit, while tolerances cover table lookups,
 * truncation and float rounding. Angles are integers with 65536 units to a full turn, so 16384 is
 * a quarter turn. Trigonometry and the standard frames come from the shared GMath object, which
 * the tests only read.
 */
#include "core/Math/MathTypes.h"
#include "CoreTestSupport.h"

#include <gtest/gtest.h>
#include <limits>
#include <climits>
#include <cmath>
#include <cstring>

using coretest::ExpectNear;

TEST(MathVector, NormalizeThresholdLeavesShortVectorsAlone)
{
	// 0.99e-8 squared length: below the threshold.
	const FLOAT Tiny = std::sqrt(0.99e-8f);
	// Normalize reports failure and keeps the short vector, SafeNormal returns zero for it, and
	// ScaleToLength leaves it as it was. Callers that need a unit vector must therefore test the
	// result of Normalize.
	FVector V(Tiny, 0.f, 0.f);
	EXPECT_FALSE(V.Normalize());
	EXPECT_EQ(V, FVector(Tiny, 0.f, 0.f));
	EXPECT_EQ(V.SafeNormal(), FVector(0, 0, 0));
	V.ScaleToLength(5.f);
	EXPECT_EQ(V, FVector(Tiny, 0.f, 0.f));

	// The length is 5, so the unit vector is (3/5, 0, 4/5).
	FVector Long(3.f, 0.f, 4.f);
	EXPECT_TRUE(Long.Normalize());
	ExpectNear(Long, FVector(0.6f, 0.f, 0.8f), 1e-6f, "normalised");
	FVector Scaled(0.f, 2.f, 0.f);
	Scaled.ScaleToLength(7.f);
	ExpectNear(Scaled, FVector(0, 7, 0), 1e-5f, "scaled");
	EXPECT_TRUE(FVector(1, 2, 3).Equals(FVector(1.05f, 1.95f, 3.f), 0.1f));
	EXPECT_FALSE(FVector(1, 2, 3).Equals(FVector(1.f, 2.f, 3.5f), 0.5f)); // strictly below
}

TEST(MathRotator, VectorOfQuarterTurnsAndNegativeYaw)
{
	struct Case { FRotator R; FVector V; };
	// Adding or removing full turns must not change the direction: -49152 + 65536 = 16384, the
	// same quarter turn as the row above it.
	const Case Cases[] = {
		{ FRotator(0, 0, 0), FVector(1, 0, 0) },
		{ FRotator(16384, 0, 0), FVector(0, 0, 1) },
		{ FRotator(-16384, 0, 0), FVector(0, 0, -1) },
		{ FRotator(0, 16384, 0), FVector(0, 1, 0) },
		{ FRotator(0, -49152, 0), FVector(0, 1, 0) }, // wraps through the table
		{ FRotator(0, 32768, 0), FVector(-1, 0, 0) },
		{ FRotator(0, -16384, 0), FVector(0, -1, 0) },
		{ FRotator(0, 16384 + 65536 * 3, 12345), FVector(0, 1, 0) }, // roll does not move the direction
	};
	for (const Case& C : Cases)
	{
		const FVector V = C.R.Vector();
		ExpectNear(V, C.V, 1e-4f, "rotator to vector");
		EXPECT_NEAR(V.Size(), 1.f, 1e-5f);
	}
}

TEST(MathRotator, RotationOfDirectionsTruncatesWithTheVectorFactor)
{
	struct Case { FVector V; FRotator R; };
	// Truncation goes toward zero, so a negative quarter turn gives -16383 and not -16384. Half a
	// turn is 32767.5 and becomes 32767. The zero vector has no direction and yields the zero
	// rotator.
	const Case Cases[] = {
		{ FVector(1, 0, 0), FRotator(0, 0, 0) },
		// pi/2 * 65535/(2 pi) = 16383.75, truncated.
		{ FVector(0, 0, 1), FRotator(16383, 0, 0) },
		{ FVector(0, 1, 0), FRotator(0, 16383, 0) },
		{ FVector(0, -1, 0), FRotator(0, -16383, 0) },
		{ FVector(-1, 0, 0), FRotator(0, 32767, 0) },
		{ FVector(0, 0, -5), FRotator(-16383, 0, 0) },
		{ FVector(0, 0, 0), FRotator(0, 0, 0) },
	};
	for (const Case& C : Cases)
		EXPECT_EQ(C.V.Rotation(), C.R) << C.V.X << "," << C.V.Y << "," << C.V.Z;

	// There and back for the quarter turns stays within a unit.
	const FRotator Turns[] = { FRotator(0, 16384, 0), FRotator(0, -16384, 0), FRotator(8192, 0, 0), FRotator(-8192, 24576, 0) };
	// The way back scales by 65535 and truncates, while the way out uses 65536 units to a turn. A
	// yaw of 24576 thus returns as about 24575.6, cut to 24575, which is why the checks allow a
	// small difference instead of asking for equality.
	for (const FRotator& R : Turns)
	{
		const FRotator Back = R.Vector().Rotation();
		EXPECT_LE(std::abs(Back.Pitch - R.Pitch), 2) << R.Pitch;
		EXPECT_LE(std::abs(Back.Yaw - R.Yaw), 2) << R.Yaw;
	}
}

TEST(MathRotator, NormalizedWrapsToSigned16Bits)
{
	// Only the low 16 bits count, read as a signed number: 65535 becomes -1, 32768 becomes -32768,
	// and -32769 comes round to 32767.
	EXPECT_EQ(FRotator(65535, 32768, -32769).Normalized(), FRotator(-1, -32768, 32767));
	EXPECT_EQ(FRotator(65536 + 5, -65536, 32767).Normalized(), FRotator(5, 0, 32767));
	// Sums wrap instead of overflowing.
	EXPECT_EQ((FRotator(INT_MAX, 0, 0) + FRotator(1, 0, 0)).Pitch, INT_MIN);
}

TEST(MathCoords, RotateThenUnrotateAndToRotator)
{
	// The angles are multiples of 4, the step of the sine table, so the lookups add no index error
	// of their own.
	const FRotator R(4000, 8000, 1000);
	const FCoords C = GMath.IdentityCoords / R;
	// The X axis of the un-rotated identity is the rotator's direction.
	ExpectNear(C.XAxis, R.Vector(), 1e-5f, "x axis");
	// The three angles can be compared directly because they lie well inside a half turn, where no
	// wrap can occur.
	const FRotator Back = C.ToRotator();
	EXPECT_LE(std::abs(Back.Pitch - 4000), 3);
	EXPECT_LE(std::abs(Back.Yaw - 8000), 3);
	EXPECT_LE(std::abs(Back.Roll - 1000), 3);

	// Rotating by R undoes un-rotating by R.
	const FCoords Round = (GMath.IdentityCoords / R) * R;
	ExpectNear(Round.XAxis, FVector(1, 0, 0), 1e-5f, "round x");
	ExpectNear(Round.YAxis, FVector(0, 1, 0), 1e-5f, "round y");
	ExpectNear(Round.ZAxis, FVector(0, 0, 1), 1e-5f, "round z");

	// The transpose inverts an orthonormal system with an origin.
	const FCoords Placed = (GMath.IdentityCoords / R) + FVector(10, -20, 30);
	// TransformPointBy subtracts the origin and projects on the axes. The transposed system has to
	// carry a matching origin as well as swapped axes, or World would miss P by the placement.
	const FVector P(3, 4, 5);
	const FVector Local = P.TransformPointBy(Placed);
	const FVector World = Local.TransformPointBy(Placed.Transpose());
	ExpectNear(World, P, 1e-3f, "transpose");
	// The matrix form agrees with the point transform.
	ExpectNear(Placed.ToMatrix().TransformFVector(P), Local, 1e-3f, "matrix form");
	// So does the general inverse, and a zero determinant is survivable.
	ExpectNear(Local.TransformPointBy(Placed.Inverse()), P, 1e-3f, "inverse");
	// With a zero Z axis the determinant is 0 and no true inverse exists. The test asks only for
	// finite numbers in the result, not for particular values.
	const FCoords Flat(FVector(0, 0, 0), FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 0));
	const FCoords FlatInverse = Flat.Inverse();
	EXPECT_TRUE(std::isfinite(FlatInverse.XAxis.X) && std::isfinite(FlatInverse.ZAxis.Z));
}

TEST(MathCoords, AxisAngleRoundTrip)
{
	// The length of (1, 2, 2) is 3, so the axis is (1/3, 2/3, 2/3). The axis must be unit length
	// for the dot products below to compare with 1.
	const FVector Axis = FVector(1, 2, 2).SafeNormal();
	const FCoords C = GMath.IdentityCoords * FCoords::FromAxisAngle(Axis, 1.0f);
	FLOAT Angle = 0.f;
	const FVector Found = C.ToAxisAngle(Angle);
	EXPECT_NEAR(Angle, 1.0f, 1e-4f);
	// The axis comes back up to the sign convention of the system.
	EXPECT_NEAR(std::fabs(Found | Axis), 1.f, 1e-4f);
	FLOAT Zero = -1.f;
	EXPECT_EQ(GMath.IdentityCoords.ToAxisAngle(Zero), FVector(0, 0, 1));
	EXPECT_EQ(Zero, 0.f);
	// A vector turned about the axis keeps its length and its component along the axis.
	const FVector V(3, -1, 2);
	const FVector Turned = V.RotateAroundAxis(0.7f, Axis);
	EXPECT_NEAR(Turned.Size(), V.Size(), 1e-4f);
	EXPECT_NEAR(Turned | Axis, V | Axis, 1e-4f);
}

// A plane moved into a frame holds exactly the moved points of the old plane,
// and keeps each point's signed distance.
TEST(MathPlanes, TransformByAFrameCarriesPointsAndDistances)
{
	struct FCase
	{
		const char* What;
		FCoords Frame;
		FPlane Plane;
	};
	const FCase Cases[] = {
		{"a move only", GMath.IdentityCoords + FVector(40, -25, 7), FPlane(FVector(0, 0, 1), 12.f)},
		{"a turn only", GMath.IdentityCoords / FRotator(0, 16384, 0), FPlane(FVector(1, 0, 0), -30.f)},
		{"a turn and a move", (GMath.IdentityCoords / FRotator(3000, -9000, 5000)) + FVector(-120, 64, 300),
			FPlane(FVector(2, -1, 2).SafeNormal(), 55.f)},
		{"the transpose of a placed frame", ((GMath.IdentityCoords / FRotator(-7000, 2000, 12000)) + FVector(9, 9, -90)).Transpose(),
			FPlane(FVector(-1, 3, 0.5f).SafeNormal(), -8.f)},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		// Comparing the moved plane's coefficients with fixed numbers would be fragile, so it is
		// checked through points: each one goes through the same frame and must keep its height
		// over the plane.
		const FPlane Moved = C.Plane.TransformBy(C.Frame);
		EXPECT_NEAR(Moved.Size(), 1.f, 1e-5f) << "the normal stays unit";
		// Two directions along the plane, and points on, before and behind it.
		const FVector N(C.Plane.X, C.Plane.Y, C.Plane.Z);
		// U and V span the plane. The helper axis switches from Z to X when the normal is nearly
		// along Z, because the cross product of near-parallel vectors is close to zero and could
		// not be normalised.
		const FVector U = (N ^ (std::fabs(N.Z) < 0.9f ? FVector(0, 0, 1) : FVector(1, 0, 0))).SafeNormal();
		const FVector V = N ^ U;
		// A plane holds the points whose dot product with the normal equals W, so for a unit
		// normal N * W is a point on it.
		const FVector OnPlane = N * C.Plane.W;
		const FLOAT Offsets[] = {0.f, 17.f, -40.f};
		for (FLOAT Along : {0.f, 33.f, -250.f})
			for (FLOAT Height : Offsets)
			{
				// U and V are perpendicular to N, so Height alone sets the signed distance. With
				// Along 33 the point slides 33 along U and 13.5 along V, and its distance does not
				// change.
				const FVector P = OnPlane + U * Along + V * (Along * 0.5f - 3.f) + N * Height;
				EXPECT_NEAR(Moved.PlaneDot(P.TransformPointBy(C.Frame)), Height, 2e-3f) << "along " << Along << ", height " << Height;
			}
	}
}

TEST(MathPlanes, TransformByKeepsADegeneratePlaneFinite)
{
	const FCoords Frame = (GMath.IdentityCoords / FRotator(1000, 2000, 3000)) + FVector(500, -500, 50);
	const FPlane Moved = FPlane(0.f, 0.f, 0.f, 6.f).TransformBy(Frame);
	EXPECT_EQ(FPlane(0.f, 0.f, 0.f, 6.f), Moved) << "no normal to carry: W stays, nothing becomes a NaN";
}

TEST(MathMatrix, DeterminantOfATableOfMatrices)
{
	const FMatrix Rotated = FMatrix::MakeRotation(FRotator(3000, -12000, 7000)) * FMatrix::MakeTranslation(50, -60, 70);
	struct FCase { const char* Name; FMatrix M; FLOAT Det; FLOAT Tolerance; };
	// A tolerance of 0 asks for the exact value. Only the rotation gets some slack, since its
	// sines are rounded. In the scale row the translation must not matter: 0.5 * 2 * -4 = -4.
	const FCase Cases[] = {
		{"identity", FMatrix::Identity, 1.f, 0.f},
		{"two equal rows", FMatrix(1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 9, 1, 2, 3), 0.f, 0.f},
		{"general", FMatrix(2, -1, 0, 3, 1, 4, 2, -2, 0, 3, -1, 1, 5, 0, 2, 1), 69.f, 0.f},
		{"general, rows 0 and 3 swapped", FMatrix(5, 0, 2, 1, 1, 4, 2, -2, 0, 3, -1, 1, 2, -1, 0, 3), -69.f, 0.f},
		{"general, rows 1 and 2 swapped", FMatrix(2, -1, 0, 3, 0, 3, -1, 1, 1, 4, 2, -2, 5, 0, 2, 1), -69.f, 0.f},
		{"scale with translation", FMatrix(0.5f, 0, 0, 0, 0, 2, 0, 0, 0, 0, -4, 0, 7, 8, 9, 1), -4.f, 0.f},
		{"rotation with translation", Rotated, 1.f, 1e-5f},
		{"zero first column", FMatrix(0, 1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 1, 1, 1), 0.f, 0.f},
	};
	for (const FCase& C : Cases)
	{
		// The copy shows that computing the determinant leaves the matrix as it was.
		const FMatrix Before = C.M;
		EXPECT_NEAR(C.Det, C.M.Determinant(), C.Tolerance) << C.Name;
		EXPECT_EQ(Before, C.M) << C.Name;
	}
}

TEST(MathMatrix, InverseDeterminantAndRotation)
{
	EXPECT_FLOAT_EQ(FMatrix::MakeScale(2, 3, 4).Determinant(), 24.f);
	// Swapping two rows flips the sign.
	const FMatrix Swapped(0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
	EXPECT_FLOAT_EQ(Swapped.Determinant(), -1.f);

	// Row 1 is twice row 0, so the determinant is 0. Inverse then returns the identity, which
	// means a caller cannot tell a singular matrix from an identity by the result alone.
	const FMatrix Singular(1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1);
	EXPECT_EQ(Singular.Determinant(), 0.f);
	EXPECT_EQ(Singular.Inverse(), FMatrix::Identity);

	const FRotator R(3000, -12000, 7000);
	// Rotation, translation and uneven scale are combined so that a plain transpose would not pass
	// as the inverse.
	const FMatrix M = FMatrix::MakeRotation(R) * FMatrix::MakeTranslation(5, -6, 7) * FMatrix::MakeScale(2, 2, 0.5f);
	const FMatrix Product = M * M.Inverse();
	for (INT i = 0; i < 4; i++)
		for (INT j = 0; j < 4; j++)
			EXPECT_NEAR(Product.M[i][j], i == j ? 1.f : 0.f, 1e-4f) << i << "," << j;

	// Row 0 of the rotation is the rotator's direction: the X axis maps onto it.
	ExpectNear(FMatrix::MakeRotation(R).TransformNormal(FVector(1, 0, 0)), R.Vector(), 1e-3f, "rotation row 0");
	// A point picks up the translation, a direction does not.
	ExpectNear(FMatrix::MakeTranslation(1, 2, 3).TransformFVector(FVector(1, 1, 1)), FVector(2, 3, 4), 0.f, "translation");
	ExpectNear(FMatrix::MakeTranslation(1, 2, 3).TransformNormal(FVector(1, 1, 1)), FVector(1, 1, 1), 0.f, "direction");
}

TEST(MathQuaternion, RotatorRoundTripsAndSlerpEnds)
{
	// Pitch stays inside a quarter turn and yaw and roll inside a half turn. Within those ranges a
	// rotation has one set of angles, so Back can be compared by plain subtraction.
	const FRotator Cases[] = { FRotator(0, 0, 0), FRotator(4000, 8000, 1000), FRotator(-6000, 30000, -2000), FRotator(0, -16384, 0) };
	for (const FRotator& R : Cases)
	{
		const FRotator Back = FQuaternion::FromRotator(R).ToRotator();
		EXPECT_LE(std::abs(Back.Pitch - R.Pitch), 4) << R.Pitch << "," << R.Yaw << "," << R.Roll;
		EXPECT_LE(std::abs(Back.Yaw - R.Yaw), 4) << R.Pitch << "," << R.Yaw << "," << R.Roll;
		EXPECT_LE(std::abs(Back.Roll - R.Roll), 4) << R.Pitch << "," << R.Yaw << "," << R.Roll;
	}
	const FRotator Start(1000, 2000, 0), End(-3000, 9000, 500);
	// The end comes before the start in the argument list: 0 yields the third argument and 1 the
	// second. The limit of 6 is for the three angle errors added together.
	const FRotator At0 = appSlerpRotator(0.f, End, Start);
	const FRotator At1 = appSlerpRotator(1.f, End, Start);
	EXPECT_LE(std::abs(At0.Pitch - Start.Pitch) + std::abs(At0.Yaw - Start.Yaw) + std::abs(At0.Roll - Start.Roll), 6);
	EXPECT_LE(std::abs(At1.Pitch - End.Pitch) + std::abs(At1.Yaw - End.Yaw) + std::abs(At1.Roll - End.Roll), 6);
	// Halfway between two yaws about the vertical is the middle yaw.
	const FRotator Mid = appSlerpRotator(0.5f, FRotator(0, 10000, 0), FRotator(0, 2000, 0));
	EXPECT_LE(std::abs(Mid.Yaw - 6000), 3);

	// After a failed Normalize the components are not all zero: Z holds 0.1 and W holds 0. This
	// differs from the vector version, which keeps its input.
	FQuaternion Zero;
	EXPECT_FALSE(Zero.Normalize());
	EXPECT_EQ(Zero.Z, 0.1f);
	EXPECT_EQ(Zero.W, 0.f);

	// A quaternion and its negation describe the same rotation. AlignTo picks the sign on the same
	// side as its argument: the dot product here is -1, so W flips from 1 to -1.
	FQuaternion A(0, 0, 0, 1);
	A.AlignTo(FQuaternion(0, 0, 0, -1));
	EXPECT_EQ(A.W, -1.f);

	const FQuaternion Ident = FQuaternion::FromMatrix(FMatrix::Identity);
	EXPECT_FLOAT_EQ(Ident.W, 1.f);
	EXPECT_FLOAT_EQ(Ident.X * Ident.X + Ident.Y * Ident.Y + Ident.Z * Ident.Z, 0.f);
}

TEST(MathColor, FromPlaneRoundsHalfToEvenAfterTheOffset)
{
	struct Case { FPlane P; BYTE R, G, B, A; };
	// Each channel is value * 255 - 0.5, rounded with ties to even and limited to 0..255. So 1
	// gives 254.5 and then 254, and 0.5 gives 127. A channel has to exceed 1 to reach 255, and NaN
	// ends as 0.
	const Case Cases[] = {
		{ FPlane(1, 1, 1, 1), 254, 254, 254, 254 },
		{ FPlane(2, -1, 0.5f, 0), 255, 0, 127, 0 },
		{ FPlane(0.25f, 0.1f, 0.f, 0.75f), 63, 25, 0, 191 }, // 63.25, 25.0, -0.5 -> 0, 190.75
		{ FPlane(NAN, 1e30f, -1e30f, 0.002f), 0, 255, 0, 0 },
	};
	for (const Case& C : Cases)
	{
		const FColor Col = FColor::FromPlane(C.P);
		EXPECT_EQ(Col.R, C.R);
		EXPECT_EQ(Col.G, C.G);
		EXPECT_EQ(Col.B, C.B);
		EXPECT_EQ(Col.A, C.A);
	}
	// Bytes lie blue, green, red, alpha in memory.
	const FColor Col(0x11, 0x22, 0x33, 0x44);
	BYTE Bytes[4];
	std::memcpy(Bytes, &Col, 4);
	EXPECT_EQ(Bytes[0], 0x33);
	EXPECT_EQ(Bytes[1], 0x22);
	EXPECT_EQ(Bytes[2], 0x11);
	EXPECT_EQ(Bytes[3], 0x44);
	EXPECT_EQ(sizeof(FColor), 4u);
	// Plane multiplies by this rounded form of 1/255. It does not undo FromPlane exactly, as 255
	// becomes 1 and 1 goes back to 254.
	EXPECT_FLOAT_EQ(FColor(255, 0, 51, 0).Plane().X, 255 * 0.003921569f);
	EXPECT_FLOAT_EQ(FColor(255, 0, 51, 0).Plane().Z, 51 * 0.003921569f);
}

TEST(MathColor, HSVSectors)
{
	struct Case { BYTE H, S, V; FLOAT R, G, B; };
	// g = (255 - Sat) / 255 mixes in the colour: Sat 0 is the full colour, Sat 255 the grey of V.
	const Case Cases[] = {
		{ 0, 0, 255, 1.f, 0.f, 0.f },
		{ 0, 255, 255, 1.f, 1.f, 1.f },
		{ 128, 0, 255, 0.f, 1.f, 1.f },      // h = 3.0: sector 3 with f = 0
		{ 64, 0, 255, 0.5f, 1.f, 0.f },      // h = 1.5: sector 1, falling half way
		{ 0, 0, 0, 0.f, 0.f, 0.f },
	};
	for (const Case& C : Cases)
	{
		const FPlane P = appHSVToPlane(C.H, C.S, C.V);
		EXPECT_NEAR(P.X, C.R, 1e-6f);
		EXPECT_NEAR(P.Y, C.G, 1e-6f);
		EXPECT_NEAR(P.Z, C.B, 1e-6f);
		EXPECT_EQ(P.W, 1.f);
	}
}

TEST(MathHelpers, TurnTowardAcrossTheWrap)
{
	struct Case { FLOAT Rate; INT Current, Desired, Result; };
	// Results lie in 0..65535. From 100 to 40000 the way up is 39900, more than half a turn, so it
	// steps down: 100 - 200 + 65536 = 65436. Going up, 65500 + 50 - 65536 = 14. At exactly half a
	// turn the step goes down from 0 but up from 32768.
	const Case Cases[] = {
		{ 200.f, 100, 40000, 65436 },   // down across the wrap
		{ 200.f, 100, 250, 250 },       // within reach
		{ 100.f, 100, 400, 200 },       // up the short way
		{ 200.f, 65500, 100, 100 },     // 136 across the wrap: within reach
		{ 50.f, 65500, 100, 14 },       // up across the wrap
		{ 100.f, 5000, 4000, 4900 },    // down the short way
		{ 100.f, 0, 32768, 65436 },     // half a turn always crosses the wrap
		{ 100.f, 32768, 0, 32868 },
		{ 10.f, 65536 + 5, 5, 5 },      // angles are taken as 16-bit
		{ 0.f, 7, 7, 7 },
	};
	for (const Case& C : Cases)
		EXPECT_EQ(appTurnToward(C.Rate, C.Current, C.Desired), C.Result) << C.Current << "->" << C.Desired;
}

TEST(MathHelpers, StepTowardAndClamp)
{
	struct Case { FLOAT Current, Target, Rate, Delta, Result; };
	// The step is Rate * Delta and stops at the target: 9 plus 2 would pass 10, so the result is
	// 10.
	const Case Cases[] = {
		{ 0.f, 10.f, 2.f, 1.f, 2.f },
		{ 0.f, -10.f, 2.f, 1.f, -2.f },
		{ 9.f, 10.f, 2.f, 1.f, 10.f },
		{ 3.f, 10.f, 5.f, 0.f, 3.f },   // no time, no step
		{ 10.f, 10.f, 5.f, 0.f, 10.f },
		// A target that is no number changes nothing.
		{ 0.5f, std::numeric_limits<FLOAT>::quiet_NaN(), 2.f, 1.f, 0.5f },
		{ 0.5f, -std::numeric_limits<FLOAT>::quiet_NaN(), 2.f, 1.f, 0.5f },
	};
	for (const Case& C : Cases)
		EXPECT_EQ(appStepToward(C.Current, C.Target, C.Rate, C.Delta), C.Result);
	// The integer form drops the fraction of the step, so 2.5 moves by 2 in either direction. A
	// rate that gives a step below 1 would not move at all.
	EXPECT_EQ(appStepTowardInt(0, 10, 2.5f, 1.f), 2);
	EXPECT_EQ(appStepTowardInt(0, -10, 2.5f, 1.f), -2);
	EXPECT_EQ(appStepTowardInt(0, 1, 2.5f, 1.f), 1);
	// The step of 1e30 is far outside the integer range and must be limited before it is converted
	// or added.
	EXPECT_EQ(appStepTowardInt(INT_MAX - 1, INT_MAX, 1e30f, 1.f), INT_MAX);
	ExpectNear(appStepTowardVector(FVector(0, 0, 0), FVector(10, 0, 0), 2.f, 1.f), FVector(2, 0, 0), 1e-6f, "vector step");
	EXPECT_EQ(appStepTowardVector(FVector(0, 0, 0), FVector(1, 0, 0), 2.f, 1.f), FVector(1, 0, 0));

	EXPECT_EQ(appClamp(-1.f, 0.f, 1.f), 0.f);
	EXPECT_EQ(appClamp(2.f, 0.f, 1.f), 1.f);
	EXPECT_EQ(appClamp(5.f, 3.f, 1.f), 1.f); // the low bound is tested first, then High wins
	// The factor is this short decimal and not a full-precision pi / 180, and the equality holds
	// callers to it.
	EXPECT_EQ(appDegToRad(180.f), 180.f * 0.017453f);
	// At 0.5 the bias curve returns the bias itself.
	EXPECT_NEAR(appBias(0.5f, 0.3f), 0.3f, 1e-6f);
	ExpectNear(appLerpVector(2.f, FVector(0, 0, 0), FVector(4, 4, 4)), FVector(4, 4, 4), 0.f, "lerp clamps");

	FVector Cur(1, 0, 0), Prev(0, 0, 0);
	// Cur keeps its last displacement (1, 0, 0) and gains 2 along Y from the last two arguments.
	// Prev takes the old Cur, so both must be passed on unchanged to the next step.
	appVerletStep(Cur, Prev, FVector(0, 1, 0), 2.f);
	EXPECT_EQ(Cur, FVector(2, 2, 0));
	EXPECT_EQ(Prev, FVector(1, 0, 0));
}

TEST(MathHelpers, TimedBlendReachesItsEnd)
{
	FTimedBlend Blend;
	// A zero duration is raised to a tiny positive one, so the division by it stays finite and the
	// blend ends almost at once.
	Blend.Init(2.f, 4.f, 0.f, 0.f);
	EXPECT_EQ(Blend.Duration, 1e-8f);
	EXPECT_EQ(Blend.Advance(1e-8f), 4.f);

	// The arguments are start, end, duration and delay, with the delay kept as negative time.
	// Advancing by 0.5 leaves -0.5 and the start value; 1.5 more gives time 1 of 2, hence 5; the
	// last step overshoots and stays at 10.
	Blend.Init(0.f, 10.f, 2.f, 1.f);
	EXPECT_EQ(Blend.Time, -1.f);
	EXPECT_EQ(Blend.Advance(0.5f), 0.f); // still in its delay
	EXPECT_EQ(Blend.Advance(1.5f), 5.f);
	EXPECT_EQ(Blend.Advance(10.f), 10.f);
	const FTimedBlend Fresh;
	EXPECT_EQ(Fresh.GetValue(), 0.f);
}

TEST(MathGlobals, TablesAndDefaults)
{
	EXPECT_EQ(GMath.SinTab(0), 0.f);
	EXPECT_EQ(GMath.SinTab(16384), 1.f);
	// The table has 16384 entries, one for every 4 units. For -16384 the index is -4096 & 16383 =
	// 12288, three quarters of the way round, where the sine is -1.
	EXPECT_EQ(GMath.SinTab(-16384), -1.f);
	EXPECT_EQ(GMath.CosTab(0), 1.f);
	EXPECT_NEAR(GMath.CosTab(32768), -1.f, 1e-7f);
	EXPECT_NEAR(GMath.SinTab(INT_MAX), GMath.SineTable[(INT_MAX >> 2) & 16383], 0.f);
	(void)GMath.CosTab(INT_MAX); // wraps without overflow
	EXPECT_EQ(GMath.WorldHigh, FVector(32700, 32700, 32700));
	EXPECT_EQ(GMath.WorldLow, FVector(-32700, -32700, -32700));
	EXPECT_EQ(GMath.CameraCoords.YAxis, FVector(0, 0, -1));
	EXPECT_EQ(GMath.DefaultScale.ShearAxis, 5);
	EXPECT_EQ(GZeroVector, FVector(0, 0, 0));

	const FCheckResult Hit;
	EXPECT_EQ(Hit.Item, -1);
	EXPECT_EQ(Hit.Time, 0.f);
	EXPECT_EQ(Hit.Next, nullptr);
}

TEST(MathBoxes, EmptyBoxesSpheresAndTransforms)
{
	// The cast gives the null pointer a type so that the points-and-count constructor is chosen.
	// With a count of 0 the result is an invalid box at the origin, and likewise a sphere of
	// radius 0.
	const FBox Empty(static_cast<const FVector*>(nullptr), 0);
	EXPECT_EQ(Empty.IsValid, 0);
	EXPECT_EQ(Empty.Min, FVector(0, 0, 0));
	const FSphere NoSphere(static_cast<const FVector*>(nullptr), 0);
	EXPECT_EQ(NoSphere.W, 0.f);

	const FVector Points[] = { FVector(1, 2, 3), FVector(-1, 0, 5), FVector(3, -2, 4) };
	const FBox Box(Points, 3);
	EXPECT_EQ(Box.IsValid, 1);
	// Corners are taken per component, so neither needs to be one of the points. The centre is
	// their average and the extent half the size: for X, (-1 + 3) / 2 = 1 and (3 + 1) / 2 = 2.
	EXPECT_EQ(Box.Min, FVector(-1, -2, 3));
	EXPECT_EQ(Box.Max, FVector(3, 2, 5));
	EXPECT_EQ(Box.GetCenter(), FVector(1, 0, 4));
	EXPECT_EQ(Box.GetExtent(), FVector(2, 2, 1));
	// The sphere is centred on the box of the points, and the factor 1.001 keeps the farthest one
	// inside despite rounding.
	const FSphere Sphere(Points, 3);
	EXPECT_EQ(Sphere.Center, FVector(1, 0, 4));
	// Farthest point (3,-2,4) or (-1,0,5): sqrt(8) vs sqrt(5): sqrt(8) * 1.001.
	EXPECT_NEAR(Sphere.W, std::sqrt(8.f) * 1.001f, 1e-5f);

	EXPECT_TRUE(FBox(FVector(0, 0, 0), FVector(1, 1, 1)).Intersect(FBox(FVector(1, 0, 0), FVector(2, 1, 1)))); // touching
	EXPECT_FALSE(FBox(FVector(0, 0, 0), FVector(1, 1, 1)).Intersect(FBox(FVector(1.01f, 0, 0), FVector(2, 1, 1))));

	const FBox Moved = Box.TransformBy(FMatrix::MakeTranslation(10, 0, 0));
	EXPECT_EQ(Moved.Min, FVector(9, -2, 3));
	EXPECT_EQ(Moved.Max, FVector(13, 2, 5));
	// Sizes are compared and not corners, because the turn swings the box to another place beside
	// the origin.
	const FBox Turned = FBox(FVector(0, 0, 0), FVector(2, 1, 1)).TransformBy(FMatrix::MakeRotation(FRotator(0, 16384, 0)));
	EXPECT_NEAR(Turned.Max.Y - Turned.Min.Y, 2.f, 1e-5f); // the long side now runs along Y
	EXPECT_NEAR(Turned.Max.X - Turned.Min.X, 1.f, 1e-5f);

	// Expanding an invalid box makes it valid, as a box around the origin.
	const FBox Grown = Empty.ExpandBy(1.f);
	EXPECT_EQ(Grown.IsValid, 1);
	EXPECT_EQ(Grown.Max, FVector(1, 1, 1));
	// Adding to an empty box takes over the other box whole. The final Min.Z of 3 shows this: had
	// a corner at the origin been merged in, it would be 0.
	FBox Union;
	Union += Box;
	EXPECT_EQ(Union.Max, Box.Max);
	Union += FBox(FVector(5, 5, 5), FVector(6, 6, 6));
	EXPECT_EQ(Union.Max, FVector(6, 6, 6));
	EXPECT_EQ(Union.Min, Box.Min);
}

TEST(MathNoise, EvaluateIsSmoothAndZeroAtLatticePoints)
{
	FNoise1D Noise;
	Noise.Init();
	// Every entry of the permutation table appears once.
	INT Seen[256] = {};
	// Counting the values shows that the table is a true permutation. The 258 entries after it
	// repeat its start, so a lookup slightly past 255 reads the wrapped value.
	for (INT i = 0; i < 256; i++) Seen[Noise.Permutation[i]]++;
	for (INT i = 0; i < 256; i++) EXPECT_EQ(Seen[i], 1);
	for (INT i = 0; i < 258; i++) EXPECT_EQ(Noise.Permutation[256 + i], Noise.Permutation[i]);
	for (INT i = 0; i < 256; i++)
		EXPECT_NEAR(Noise.Gradient3D[i][0] * Noise.Gradient3D[i][0] + Noise.Gradient3D[i][1] * Noise.Gradient3D[i][1] + Noise.Gradient3D[i][2] * Noise.Gradient3D[i][2], 1.f, 0.01f);

	// Gradient noise is zero at whole numbers, because the distance to the lattice point is 0
	// there. The range includes negative inputs, where rounding down and truncating differ.
	for (INT i = -3; i < 3; i++) EXPECT_EQ(Noise.Evaluate(static_cast<FLOAT>(i) * 17.f), 0.f);
	for (FLOAT X = 0.f; X < 4.f; X += 0.05f)
	{
		EXPECT_LE(std::fabs(Noise.Evaluate(X)), 1.f);
		EXPECT_NEAR(Noise.Evaluate(X), Noise.Evaluate(X + 0.001f), 0.01f);
	}
	// NaN is unequal to itself, so a false comparison shows that the result is NaN.
	EXPECT_EQ(Noise.Evaluate(NAN) == Noise.Evaluate(NAN), false); // no trap, just no number
}

#include "core/System/PlatformTables.h"

TEST(MathHelpers, FracOfOddIntegersIsOne)
{
	struct Case { FLOAT X, Frac; };
	// The results match a whole part found by rounding X - 0.5 with ties to even. For 3 that is
	// 2.5, rounded to 2, leaving 1; for 2 it is 1.5, rounded to 2, leaving 0. Code that uses
	// appFrac must accept 1 as a result.
	const Case Cases[] = { { 2.25f, 0.25f }, { 3.f, 1.f }, { 1.f, 1.f }, { 2.f, 0.f }, { -0.75f, 0.25f } };
	for (const Case& C : Cases) EXPECT_FLOAT_EQ(appFrac(C.X), C.Frac) << C.X;
}
