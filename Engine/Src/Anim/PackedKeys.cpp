#include "engine/Anim/PackedKeys.h"

#include "core/Base/SafeArith.h"

#include <cmath>
#include <cstring>

namespace
{
	const FLOAT HALF_SQRT2 = 0.70710677f;

	// One description of both key sizes, so that packing and unpacking
	// cannot disagree: the field width, the scale of a packed field and the
	// step of one field unit back to a component.
	struct FKeyLayout
	{
		INT Bits;
		FLOAT PackScale;
		FLOAT UnpackStep;
	};
	const FKeyLayout Layout32 = { 10, 724.07733f, 0.0013810679f };
	const FKeyLayout Layout48 = { 15, 23170.475f, 0.000043158372f };

	// The three kept components of a quaternion, in X, Y, Z, W order without the dropped one.
	void KeptIndices(INT Dropped, INT Out[3])
	{
		INT n = 0;
		for (INT c = 0; c < 4; ++c)
			if (c != Dropped) Out[n++] = c;
	}

	FLOAT& Component(FQuaternion& Q, INT i) { return (&Q.X)[i]; }
	FLOAT Component(const FQuaternion& Q, INT i) { return (&Q.X)[i]; }

	// Ties fall to the later component.
	INT DroppedComponent(const FQuaternion& Q)
	{
		const FLOAT A[4] = { std::fabs(Q.X), std::fabs(Q.Y), std::fabs(Q.Z), std::fabs(Q.W) };
		for (INT c = 0; c < 3; ++c)
		{
			bool Largest = true;
			for (INT o = 0; o < 4; ++o)
				if (o != c && !(A[c] > A[o])) Largest = false;
			if (Largest) return c;
		}
		return 3;
	}

	void PackFields(const FQuaternion& Q, const FKeyLayout& L, INT& Dropped, DWORD Fields[3])
	{
		FQuaternion N = Q;
		N.Normalize();
		Dropped = DroppedComponent(Q);
		const bool Negate = Component(Q, Dropped) < 0.f;
		INT Kept[3];
		KeptIndices(Dropped, Kept);
		const DWORD Mask = (1u << L.Bits) - 1u;
		for (INT k = 0; k < 3; ++k)
		{
			const FLOAT C = Negate ? -Component(N, Kept[k]) : Component(N, Kept[k]);
			Fields[k] = static_cast<DWORD>(appTruncToInt((C + HALF_SQRT2) * L.PackScale)) & Mask;
		}
	}

	FQuaternion UnpackFields(INT Dropped, const DWORD Fields[3], const FKeyLayout& L)
	{
		FQuaternion Q;
		INT Kept[3];
		KeptIndices(Dropped, Kept);
		FLOAT Sum = 0.f;
		for (INT k = 0; k < 3; ++k)
		{
			const FLOAT C = static_cast<FLOAT>(Fields[k]) * L.UnpackStep - HALF_SQRT2;
			Component(Q, Kept[k]) = C;
			Sum += C * C;
		}
		// Rounding can leave the sum a hair above one: the left-out part is then 0.
		Component(Q, Dropped) = Sum < 1.f ? std::sqrt(1.f - Sum) : 0.f;
		return Q;
	}
}

FQuatPacked32 FQuatPacked32::Pack(const FQuaternion& Q)
{
	INT Dropped;
	DWORD F[3];
	PackFields(Q, Layout32, Dropped, F);
	FQuatPacked32 P;
	P.Word = (static_cast<DWORD>(Dropped) << 30) | (F[0] << 20) | (F[1] << 10) | F[2];
	return P;
}

FQuaternion FQuatPacked32::Unpack() const
{
	const DWORD F[3] = { (Word >> 20) & 0x3FF, (Word >> 10) & 0x3FF, Word & 0x3FF };
	return UnpackFields(static_cast<INT>(Word >> 30), F, Layout32);
}

FQuatPacked48 FQuatPacked48::Pack(const FQuaternion& Q)
{
	INT Dropped;
	DWORD F[3];
	PackFields(Q, Layout48, Dropped, F);
	FQuatPacked48 P;
	P.Words[0] = static_cast<_WORD>(F[0] | ((Dropped & 1) << 15));
	P.Words[1] = static_cast<_WORD>(F[1] | ((Dropped >> 1) << 15));
	P.Words[2] = static_cast<_WORD>(F[2]);
	return P;
}

FQuaternion FQuatPacked48::Unpack() const
{
	const INT Dropped = ((Words[0] >> 15) & 1) + 2 * ((Words[1] >> 15) & 1);
	const DWORD F[3] = { Words[0] & 0x7FFFu, Words[1] & 0x7FFFu, Words[2] & 0x7FFFu };
	return UnpackFields(Dropped, F, Layout48);
}

FQuaternion DecodeQuat32(const BYTE* Key)
{
	FQuatPacked32 P;
	P.Word = static_cast<DWORD>(Key[0]) | (static_cast<DWORD>(Key[1]) << 8) | (static_cast<DWORD>(Key[2]) << 16) | (static_cast<DWORD>(Key[3]) << 24);
	return P.Unpack();
}

FQuaternion DecodeQuat48(const BYTE* Key)
{
	FQuatPacked48 P;
	for (INT i = 0; i < 3; ++i) P.Words[i] = static_cast<_WORD>(Key[2 * i] | (Key[2 * i + 1] << 8));
	return P.Unpack();
}
