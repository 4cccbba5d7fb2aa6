// The frame of a rotation (x forward, y right, z up) and the moves between it
// and the world that the camera's placement and orbit view make.
#pragma once

#include "core/Math/GlobalMath.h"
#include "core/Math/Rotator.h"
#include "core/Math/Vector.h"

struct FCameraFrame
{
	FVector X, Y, Z;

	explicit FCameraFrame(const FRotator& R)
	{
		const FLOAT CP = GMath.CosTab(R.Pitch), SP = GMath.SinTab(R.Pitch);
		const FLOAT CY = GMath.CosTab(R.Yaw), SY = GMath.SinTab(R.Yaw);
		const FLOAT CR = GMath.CosTab(R.Roll), SR = GMath.SinTab(R.Roll);
		X = FVector(CP * CY, CP * SY, SP);
		Y = FVector(SR * SP * CY - CR * SY, SR * SP * SY + CR * CY, -SR * CP);
		Z = FVector(-(CR * SP * CY + SR * SY), CY * SR - CR * SP * SY, CR * CP);
	}
	FVector ToWorld(const FVector& V) const { return X * V.X + Y * V.Y + Z * V.Z; }
	FVector ToLocal(const FVector& V) const { return FVector(V | X, V | Y, V | Z); }
};
