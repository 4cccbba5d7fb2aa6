// FColor: an 8-bit colour, bytes in memory order B, G, R, A.
#pragma once

#include "core/Math/Plane.h"

struct FColor
{
	BYTE B = 0, G = 0, R = 0, A = 0;

	FColor() = default;
	FColor(BYTE InR, BYTE InG, BYTE InB, BYTE InA = 255) : B(InB), G(InG), R(InR), A(InA) {}
	explicit FColor(const FPlane& P) { *this = FromPlane(P); }

	bool operator==(const FColor& C) const { return B == C.B && G == C.G && R == C.R && A == C.A; }
	bool operator!=(const FColor& C) const { return !(*this == C); }
	// The four bytes as one little-endian word (B lowest).
	DWORD DWColor() const { return DWORD(B) | (DWORD(G) << 8) | (DWORD(R) << 16) | (DWORD(A) << 24); }

	// R, G, B, A times 1/255.
	FPlane Plane() const;
	// Nearest integer to channel * 255 - 0.5 (ties to even), clamped: 0.5 gives 127, 1.0 gives 254.
	static FColor FromPlane(const FPlane& P);
};

// Hue, saturation and brightness bytes to a float colour with alpha 1.
FPlane appHSVToPlane(BYTE Hue, BYTE Sat, BYTE Bright);
