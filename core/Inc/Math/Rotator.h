// FRotator: a rotation as three integer angles, 65536 units per turn (16384 a quarter turn).
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/SafeArith.h"

struct FVector;

struct FRotator
{
	INT Pitch = 0, Yaw = 0, Roll = 0;

	FRotator() = default;
	FRotator(INT InPitch, INT InYaw, INT InRoll) : Pitch(InPitch), Yaw(InYaw), Roll(InRoll) {}

	// Angles are not kept reduced; sums wrap like the 32-bit integers they are.
	FRotator operator+(const FRotator& R) const
	{
		return FRotator(appWrapAdd(Pitch, R.Pitch), appWrapAdd(Yaw, R.Yaw), appWrapAdd(Roll, R.Roll));
	}
	FRotator operator-(const FRotator& R) const
	{
		return FRotator(appWrapSub(Pitch, R.Pitch), appWrapSub(Yaw, R.Yaw), appWrapSub(Roll, R.Roll));
	}
	FRotator& operator+=(const FRotator& R) { return *this = *this + R; }
	FRotator& operator-=(const FRotator& R) { return *this = *this - R; }
	FRotator operator-() const { return FRotator(appWrapNeg(Pitch), appWrapNeg(Yaw), appWrapNeg(Roll)); }
	bool operator==(const FRotator& R) const { return Pitch == R.Pitch && Yaw == R.Yaw && Roll == R.Roll; }
	bool operator!=(const FRotator& R) const { return !(*this == R); }
	bool IsZero() const { return Pitch == 0 && Yaw == 0 && Roll == 0; }

	// Each component as a signed 16-bit angle (-32768..32767).
	FRotator Normalized() const
	{
		return FRotator(static_cast<SWORD>(Pitch & 0xFFFF), static_cast<SWORD>(Yaw & 0xFFFF), static_cast<SWORD>(Roll & 0xFFFF));
	}
	// The unit direction the rotation points along.
	FVector Vector() const;
};
