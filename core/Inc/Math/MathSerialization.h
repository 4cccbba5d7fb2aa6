// Stored forms of the math types: their members in order, little-endian, never the
// in-memory block (an FBox is 25 bytes; an FColor travels as R, G, B, A).
#pragma once

#include "core/Base/Archive.h"
#include "core/Math/MathTypes.h"

inline FArchive& operator<<(FArchive& Ar, FVector& V) { return Ar << V.X << V.Y << V.Z; }
inline FArchive& operator<<(FArchive& Ar, FRotator& R) { return Ar << R.Pitch << R.Yaw << R.Roll; }
inline FArchive& operator<<(FArchive& Ar, FPlane& P) { return Ar << static_cast<FVector&>(P) << P.W; }
inline FArchive& operator<<(FArchive& Ar, FSphere& S) { return Ar << S.Center << S.W; }
inline FArchive& operator<<(FArchive& Ar, FCoords& C) { return Ar << C.Origin << C.XAxis << C.YAxis << C.ZAxis; }
inline FArchive& operator<<(FArchive& Ar, FQuaternion& Q) { return Ar << Q.X << Q.Y << Q.Z << Q.W; }
inline FArchive& operator<<(FArchive& Ar, FColor& C) { return Ar << C.R << C.G << C.B << C.A; }
inline FArchive& operator<<(FArchive& Ar, FScale& S) { return Ar << S.Scale << S.ShearRate << S.ShearAxis; }
inline FArchive& operator<<(FArchive& Ar, FBox& B) { B.Serialize(Ar); return Ar; }
FArchive& operator<<(FArchive& Ar, FMatrix& M);
