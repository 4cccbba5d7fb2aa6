/*
 * Provides the 3x3 matrix arithmetic and the conversions between rotation matrices and
 * quaternions. Matrices are stored as three columns and applied to column vectors, so in a product
 * the right-hand factor acts first. The conversions assume a unit quaternion and a pure rotation;
 * neither normalises its input.
 */
#include "platform/physicskit/KitMath.h"

#include <cmath>

KitMatrix3 KitMatrix3::Zero()
{
	KitMatrix3 M;
	for (auto& C : M.Col) C = KitVector();
	return M;
}

KitMatrix3 KitMatrix3::Diagonal(float A, float B, float C)
{
	KitMatrix3 M = Zero();
	M(0, 0) = A;
	M(1, 1) = B;
	M(2, 2) = C;
	return M;
}

KitMatrix3 KitMatrix3::FromQuaternion(const KitQuaternion& Q)
{
	const float X = Q.X, Y = Q.Y, Z = Q.Z, W = Q.W;
	KitMatrix3 M;
	// A quarter turn about z (Z = W = sqrt(0.5)) gives M(1,0) = 1 and M(0,1) = -1, which takes x
	// to y.
	M(0, 0) = 1 - 2 * (Y * Y + Z * Z);
	M(0, 1) = 2 * (X * Y - Z * W);
	M(0, 2) = 2 * (X * Z + Y * W);
	M(1, 0) = 2 * (X * Y + Z * W);
	M(1, 1) = 1 - 2 * (X * X + Z * Z);
	M(1, 2) = 2 * (Y * Z - X * W);
	M(2, 0) = 2 * (X * Z - Y * W);
	M(2, 1) = 2 * (Y * Z + X * W);
	M(2, 2) = 1 - 2 * (X * X + Y * Y);
	return M;
}

KitMatrix3 KitMatrix3::operator*(const KitMatrix3& O) const
{
	KitMatrix3 R = Zero();
	for (int i = 0; i < 3; ++i)
		for (int j = 0; j < 3; ++j)
		{
			float S = 0.f;
			for (int k = 0; k < 3; ++k) S += (*this)(i, k) * O(k, j);
			R(i, j) = S;
		}
	return R;
}

KitMatrix3 KitMatrix3::operator+(const KitMatrix3& O) const
{
	KitMatrix3 R;
	for (int j = 0; j < 3; ++j) R.Col[j] = Col[j] + O.Col[j];
	return R;
}

KitMatrix3 KitMatrix3::operator*(float S) const
{
	KitMatrix3 R;
	for (int j = 0; j < 3; ++j) R.Col[j] = Col[j] * S;
	return R;
}

KitVector KitMatrix3::operator*(const KitVector& V) const
{
	return Col[0] * V.X + Col[1] * V.Y + Col[2] * V.Z;
}

KitMatrix3 KitMatrix3::Transposed() const
{
	KitMatrix3 R;
	// For a pure rotation this is also the inverse.
	for (int i = 0; i < 3; ++i)
		for (int j = 0; j < 3; ++j) R(i, j) = (*this)(j, i);
	return R;
}

KitQuaternion KitMatrix3::ToQuaternion() const
{
	const KitMatrix3& M = *this;
	KitQuaternion Q;
	const float Trace = M(0, 0) + M(1, 1) + M(2, 2);
	// The branches divide by four times one quaternion component, chosen large enough: for a pure
	// rotation S is at least 2 in each of them.
	if (Trace > 0.f)
	{
		const float S = std::sqrt(Trace + 1.f) * 2.f;
		Q.W = 0.25f * S;
		Q.X = (M(2, 1) - M(1, 2)) / S;
		Q.Y = (M(0, 2) - M(2, 0)) / S;
		Q.Z = (M(1, 0) - M(0, 1)) / S;
	}
	else if (M(0, 0) > M(1, 1) && M(0, 0) > M(2, 2))
	{
		// Here S is 4X. A half turn about x, diag(1,-1,-1), has trace -1 and S = 4, giving X = 1
		// and zeros elsewhere.
		const float S = std::sqrt(1.f + M(0, 0) - M(1, 1) - M(2, 2)) * 2.f;
		Q.W = (M(2, 1) - M(1, 2)) / S;
		Q.X = 0.25f * S;
		Q.Y = (M(0, 1) + M(1, 0)) / S;
		Q.Z = (M(0, 2) + M(2, 0)) / S;
	}
	else if (M(1, 1) > M(2, 2))
	{
		const float S = std::sqrt(1.f + M(1, 1) - M(0, 0) - M(2, 2)) * 2.f;
		Q.W = (M(0, 2) - M(2, 0)) / S;
		Q.X = (M(0, 1) + M(1, 0)) / S;
		Q.Y = 0.25f * S;
		Q.Z = (M(1, 2) + M(2, 1)) / S;
	}
	else
	{
		const float S = std::sqrt(1.f + M(2, 2) - M(0, 0) - M(1, 1)) * 2.f;
		Q.W = (M(1, 0) - M(0, 1)) / S;
		Q.X = (M(0, 2) + M(2, 0)) / S;
		Q.Y = (M(1, 2) + M(2, 1)) / S;
		Q.Z = 0.25f * S;
	}
	return Q;
}
