/*
 * Converts vectors, rotations and placements between the engine's types and the kit's. The rows of
 * a kit rotation are taken as the engine's axes in both directions, so the conversions agree with
 * each other.
 */
#include "physics/World/HkTransforms.h"

#include "core/Math/GlobalMath.h"

KitVector HkToKit(const FVector& V, FLOAT Scale)
{
	return KitVector(V.X * Scale, V.Y * Scale, V.Z * Scale);
}

FVector HkToEngine(const KitVector& V, FLOAT Scale)
{
	return FVector(V.X * Scale, V.Y * Scale, V.Z * Scale);
}

KitQuaternion HkRotatorToKit(const FRotator& Rotation)
{
	const FCoords C = GMath.IdentityCoords / Rotation;
	KitMatrix3 R;
	const FVector* Rows[3] = {&C.XAxis, &C.YAxis, &C.ZAxis};
	for (int i = 0; i < 3; ++i)
	{
		R(i, 0) = Rows[i]->X;
		R(i, 1) = Rows[i]->Y;
		R(i, 2) = Rows[i]->Z;
	}
	return R.ToQuaternion();
}

FCoords HkKitToCoords(const KitTransform& T)
{
	const KitMatrix3& R = T.Rotation;
	// Scale 1 leaves the position in the kit's units.
	return FCoords(HkToEngine(T.Translation, 1.f), FVector(R(0, 0), R(0, 1), R(0, 2)), FVector(R(1, 0), R(1, 1), R(1, 2)),
		FVector(R(2, 0), R(2, 1), R(2, 2)));
}

FMatrix HkKitToMatrix(const KitTransform& T, FLOAT Scale)
{
	FMatrix M;
	for (int i = 0; i < 3; ++i)
		for (int j = 0; j < 3; ++j) M.M[i][j] = T.Rotation(i, j);
	// The engine's matrix holds its translation in the fourth row. Scale applies to that row only,
	// never to the rotation.
	M.M[3][0] = T.Translation.X * Scale;
	M.M[3][1] = T.Translation.Y * Scale;
	M.M[3][2] = T.Translation.Z * Scale;
	M.M[3][3] = 1.f;
	return M;
}
