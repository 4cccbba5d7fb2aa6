// 4x4 matrices of row vectors.
#include "core/Math/Matrix.h"
#include "core/Math/Rotator.h"

#include <cmath>

// Builds, combines, applies and inverts 4x4 matrices that act on row vectors. Translation
// therefore sits in the bottom row, and in a product the left matrix acts first. Points and
// directions share one four-component transform and differ only in the W they feed it. Inversion
// divides signed 3x3 minors by the determinant.
const FMatrix FMatrix::Identity(
	1, 0, 0, 0,
	0, 1, 0, 0,
	0, 0, 1, 0,
	0, 0, 0, 1);

FMatrix::FMatrix(const FPlane& Row0, const FPlane& Row1, const FPlane& Row2, const FPlane& Row3)
	: FMatrix(Row0.X, Row0.Y, Row0.Z, Row0.W, Row1.X, Row1.Y, Row1.Z, Row1.W,
		Row2.X, Row2.Y, Row2.Z, Row2.W, Row3.X, Row3.Y, Row3.Z, Row3.W)
{
}

FMatrix FMatrix::MakeTranslation(FLOAT X, FLOAT Y, FLOAT Z)
{
	FMatrix Result = Identity;
	// A point's W of 1 adds this row to the result, while a direction's W of 0 leaves it out.
	Result.M[3][0] = X;
	Result.M[3][1] = Y;
	Result.M[3][2] = Z;
	return Result;
}

FMatrix FMatrix::MakeScale(FLOAT X, FLOAT Y, FLOAT Z)
{
	return FMatrix(X, 0, 0, 0, 0, Y, 0, 0, 0, 0, Z, 0, 0, 0, 0, 1);
}

FMatrix FMatrix::MakeRotation(const FRotator& R)
{
	// Library sine and cosine here, not the table.
	const FLOAT UnitsToRadians = static_cast<FLOAT>(3.14159265358979323846 / 32768.0);
	// 32768 units are half a turn, so a Pitch of 16384 becomes a quarter turn, pi / 2.
	const FLOAT P = static_cast<FLOAT>(R.Pitch) * UnitsToRadians;
	const FLOAT Y = static_cast<FLOAT>(R.Yaw) * UnitsToRadians;
	const FLOAT Ro = static_cast<FLOAT>(R.Roll) * UnitsToRadians;
	const FLOAT SP = std::sin(P), CP = std::cos(P);
	const FLOAT SY = std::sin(Y), CY = std::cos(Y);
	const FLOAT SR = std::sin(Ro), CR = std::cos(Ro);
	// Each row is where one axis ends up. The first row is the same direction as
	// FRotator::Vector(), apart from the table's rounding.
	return FMatrix(
		CP * CY, CP * SY, SP, 0.f,
		SR * SP * CY - CR * SY, SR * SP * SY + CR * CY, -SR * CP, 0.f,
		-(CR * SP * CY + SR * SY), CY * SR - CR * SP * SY, CR * CP, 0.f,
		0.f, 0.f, 0.f, 1.f);
}

FMatrix FMatrix::operator*(const FMatrix& B) const
{
	// Scaling by 2 times a translation of 1 along X takes (1,0,0) to (3,0,0); in the opposite
	// order it goes to (4,0,0).
	FMatrix Result;
	for (INT i = 0; i < 4; i++)
		for (INT j = 0; j < 4; j++)
			Result.M[i][j] = M[i][0] * B.M[0][j] + M[i][1] * B.M[1][j] + M[i][2] * B.M[2][j] + M[i][3] * B.M[3][j];
	return Result;
}

bool FMatrix::operator==(const FMatrix& B) const
{
	// The comparison is exact, with no tolerance, so matrices that differ only by rounding are
	// unequal, and so is one holding a NaN compared with itself.
	for (INT i = 0; i < 4; i++)
		for (INT j = 0; j < 4; j++)
			if (M[i][j] != B.M[i][j]) return false;
	return true;
}

FPlane FMatrix::TransformPlane(const FPlane& V) const
{
	return FPlane(
		V.X * M[0][0] + V.Y * M[1][0] + V.Z * M[2][0] + V.W * M[3][0],
		V.X * M[0][1] + V.Y * M[1][1] + V.Z * M[2][1] + V.W * M[3][1],
		V.X * M[0][2] + V.Y * M[1][2] + V.Z * M[2][2] + V.W * M[3][2],
		V.X * M[0][3] + V.Y * M[1][3] + V.Z * M[2][3] + V.W * M[3][3]);
}

FVector FMatrix::TransformFVector(const FVector& P) const
{
	// The resulting W is dropped without dividing by it, which suits matrices whose last column is
	// 0, 0, 0, 1. For a perspective matrix, use TransformPlane and divide afterwards.
	const FPlane R = TransformPlane(FPlane(P.X, P.Y, P.Z, 1.f));
	return FVector(R.X, R.Y, R.Z);
}

FVector FMatrix::TransformNormal(const FVector& V) const
{
	// The result keeps whatever scale the matrix has; nothing here brings it back to unit length.
	const FPlane R = TransformPlane(FPlane(V.X, V.Y, V.Z, 0.f));
	return FVector(R.X, R.Y, R.Z);
}

FMatrix FMatrix::Transpose() const
{
	FMatrix Result;
	for (INT i = 0; i < 4; i++)
		for (INT j = 0; j < 4; j++)
			Result.M[i][j] = M[j][i];
	return Result;
}

namespace
{
	// Determinant of the 3x3 minor of M without row Row and column Col.
	FLOAT Minor(const FMatrix& Mat, INT Row, INT Col)
	{
		// R and C list the three rows and columns that remain: leaving out row 1 gives R = 0, 2,
		// 3. Keeping them in ascending order keeps the sign of the minor right.
		INT R[3], C[3];
		for (INT i = 0, n = 0; i < 4; i++) if (i != Row) R[n++] = i;
		for (INT j = 0, n = 0; j < 4; j++) if (j != Col) C[n++] = j;
		const auto& M = Mat.M;
		return M[R[0]][C[0]] * (M[R[1]][C[1]] * M[R[2]][C[2]] - M[R[1]][C[2]] * M[R[2]][C[1]])
			- M[R[0]][C[1]] * (M[R[1]][C[0]] * M[R[2]][C[2]] - M[R[1]][C[2]] * M[R[2]][C[0]])
			+ M[R[0]][C[2]] * (M[R[1]][C[0]] * M[R[2]][C[1]] - M[R[1]][C[1]] * M[R[2]][C[0]]);
	}
}

FLOAT FMatrix::Determinant() const
{
	// Cofactor expansion along the first column; the four 3x3 cofactors share the
	// six 2x2 minors of the last two columns, each formed once.
	auto Minor2 = [this](INT A, INT B) { return M[A][2] * M[B][3] - M[B][2] * M[A][3]; };
	const FLOAT M01 = Minor2(0, 1), M02 = Minor2(0, 2), M03 = Minor2(0, 3);
	const FLOAT M12 = Minor2(1, 2), M13 = Minor2(1, 3), M23 = Minor2(2, 3);
	const FLOAT C0 = M[1][1] * M23 - M[2][1] * M13 + M[3][1] * M12;
	const FLOAT C1 = M[0][1] * M23 - M[2][1] * M03 + M[3][1] * M02;
	const FLOAT C2 = M[0][1] * M13 - M[1][1] * M03 + M[3][1] * M01;
	const FLOAT C3 = M[0][1] * M12 - M[1][1] * M02 + M[2][1] * M01;
	// The signs alternate down the first column, so C0 to C3 are plain minors without signs of
	// their own.
	return M[0][0] * C0 - M[1][0] * C1 + M[2][0] * C2 - M[3][0] * C3;
}

FMatrix FMatrix::Inverse() const
{
	const FLOAT Det = Determinant();
	// Only an exact zero is caught. The caller gets Identity for a singular matrix and can't tell
	// it from a real inverse, so test Determinant() first where that matters.
	if (Det == 0.f) return Identity;
	const FLOAT RDet = 1.f / Det;
	FMatrix Result;
	for (INT i = 0; i < 4; i++)
		for (INT j = 0; j < 4; j++)
		{
			// The adjugate is the transposed cofactor matrix.
			const FLOAT Cofactor = ((i + j) & 1) ? -Minor(*this, j, i) : Minor(*this, j, i);
			Result.M[i][j] = Cofactor * RDet;
		}
	return Result;
}
