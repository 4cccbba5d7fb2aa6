// Stored forms of the math types.
#include "core/Math/MathSerialization.h"

void FBox::Serialize(FArchive& Ar)
{
	Ar << Min << Max << IsValid;
}

FArchive& operator<<(FArchive& Ar, FMatrix& M)
{
	for (INT i = 0; i < 4; i++)
		for (INT j = 0; j < 4; j++)
			Ar << M.M[i][j];
	return Ar;
}
