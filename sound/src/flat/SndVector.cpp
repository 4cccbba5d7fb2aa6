/*
 * Computes norms, dot products and the cross product on integer reals, with sums that wrap on
 * overflow.
 */
#include "sound/SndMath.h"

#include "SndArith.h"

namespace
{
SndReal Abs(SndReal A) { return SND_fn_rAbsRealSnd(A); }
} // namespace

SndReal SND_fn_rNormVectorSnd(const SndVector* V)
{
	// Dropping 8 bits from each factor takes 16 off the square: 0x20000 becomes 0x200, whose
	// square is 0x40000. The result is the squared length; no root is taken.
	const SndReal X = V->x >> 8, Y = V->y >> 8, Z = V->z >> 8;
	return appWrapAdd(appWrapAdd(appWrapMul(X, X), appWrapMul(Y, Y)), appWrapMul(Z, Z));
}

SndReal SND_fn_rPseudoNormVectorSnd(const SndVector* V)
{
	const SndReal A = Abs(V->x), B = Abs(V->y), Z = Abs(V->z);
	// Estimates length as the larger value plus half the smaller. For (3, 4, 12), D is 4 + 1 = 5
	// and the result 12 + 2 = 14, against an exact 13.
	const SndReal D = appWrapAdd(A > B ? A : B, (A > B ? B : A) >> 1);
	// Magnitudes beyond 2^31 wrap negative; compare them as unsigned.
	const bool DBigger = static_cast<uint32_t>(D) > static_cast<uint32_t>(Z);
	return appWrapAdd(DBigger ? D : Z, (DBigger ? Z : D) >> 1);
}

SndReal SND_fn_rScalarVectorSnd(const SndVector* A, const SndVector* B)
{
	return appWrapAdd(appWrapAdd(SND_fn_rMulRealRealSnd(A->z, B->z), SND_fn_rMulRealRealSnd(A->y, B->y)),
		SND_fn_rMulRealRealSnd(A->x, B->x));
}

SndReal SND_fn_rPseudoScalarNormVectorSnd(const SndVector* A, const SndVector* B)
{
	return appWrapAdd(appWrapAdd(SND_fn_rMulRealRealQuickSnd(A->z, B->z), SND_fn_rMulRealRealQuickSnd(A->y, B->y)),
		SND_fn_rMulRealRealQuickSnd(A->x, B->x));
}

void SND_fn_vProductVectorSnd(const SndVector* A, const SndVector* B, SndVector* Out)
{
	// Built in full before it is stored, so Out may be the same vector as A or B.
	const SndVector R = {
		appWrapSub(SND_fn_rMulRealRealSnd(A->y, B->z), SND_fn_rMulRealRealSnd(A->z, B->y)),
		appWrapSub(SND_fn_rMulRealRealSnd(A->z, B->x), SND_fn_rMulRealRealSnd(A->x, B->z)),
		appWrapSub(SND_fn_rMulRealRealSnd(A->x, B->y), SND_fn_rMulRealRealSnd(A->y, B->x)),
	};
	*Out = R;
}
