// A level for the soldier tests whose only solid things are thin walls,
// segments in the ground plane rising from the floor to their top (as high as
// anything unless given); it keeps its last trace, and a hit names the
// nearest crossing.
#pragma once

#include "engine/Level/Level.h"

#include <utility>
#include <vector>

class USoldierWallLevel : public ULevel
{
	DECLARE_CLASS(USoldierWallLevel, ULevel, 0, PatternTest)

public:
	struct FWall
	{
		FLOAT X0, Y0, X1, Y1;
		FLOAT Top = 1.0e9f;
	};
	std::vector<FWall> Walls;
	INT Traces = 0;
	FVector LastStart{0.f, 0.f, 0.f}, LastEnd{0.f, 0.f, 0.f}, LastExtent{0.f, 0.f, 0.f};
	DWORD LastFlags = 0;
	AActor* LastSource = nullptr;
	// The actor a wall's hit names.
	AActor* WallActor = nullptr;

	static FLOAT Cross(FLOAT AX, FLOAT AY, FLOAT BX, FLOAT BY) { return AX * BY - AY * BX; }
	static UBOOL Crosses(const FWall& W, const FVector& A, const FVector& B, FLOAT* At = nullptr)
	{
		const FLOAT DX = B.X - A.X, DY = B.Y - A.Y, EX = W.X1 - W.X0, EY = W.Y1 - W.Y0;
		const FLOAT Det = Cross(DX, DY, EX, EY);
		if (Det == 0.f) return 0;
		const FLOAT S = Cross(W.X0 - A.X, W.Y0 - A.Y, EX, EY) / Det;
		const FLOAT T = Cross(W.X0 - A.X, W.Y0 - A.Y, DX, DY) / Det;
		if (!(S >= 0.f && S <= 1.f && T >= 0.f && T <= 1.f) || A.Z + S * (B.Z - A.Z) >= W.Top) return 0;
		if (At) *At = S;
		return 1;
	}
	UBOOL SingleLineCheck(FCheckResult& Hit, AActor* Source, const FVector& End, const FVector& Start, DWORD Flags, FVector Extent, UBOOL,
		UBOOL) override
	{
		++Traces;
		LastStart = Start;
		LastEnd = End;
		LastExtent = Extent;
		LastFlags = Flags;
		LastSource = Source;
		Hit = FreshCheckResult();
		FLOAT Nearest = 2.f;
		for (const FWall& W : Walls)
		{
			FLOAT At = 0.f;
			if (Crosses(W, Start, End, &At) && At < Nearest) Nearest = At;
		}
		if (Nearest > 1.f) return 1;
		Hit.Actor = WallActor;
		Hit.Time = Nearest;
		Hit.Location = Start + (End - Start) * Nearest;
		return 0;
	}
	// A box is free when no wall passes through it (in the ground plane, below the wall's top).
	UBOOL SinglePointCheck(const FVector& Location, const FVector& Extent, DWORD Flags, AActor* Source, FCheckResult* Hit) override
	{
		++Traces;
		LastStart = LastEnd = Location;
		LastExtent = Extent;
		LastFlags = Flags;
		LastSource = Source;
		for (const FWall& W : Walls)
		{
			if (Location.Z - Extent.Z >= W.Top) continue;
			// Clip the wall to the box's X and Y slabs.
			FLOAT T0 = 0.f, T1 = 1.f;
			const FLOAT P[2] = {W.X0, W.Y0}, D[2] = {W.X1 - W.X0, W.Y1 - W.Y0};
			const FLOAT Lo[2] = {Location.X - Extent.X, Location.Y - Extent.Y}, Hi[2] = {Location.X + Extent.X, Location.Y + Extent.Y};
			UBOOL bInside = 1;
			for (INT k = 0; k < 2 && bInside; ++k)
			{
				if (D[k] == 0.f)
				{
					bInside = P[k] >= Lo[k] && P[k] <= Hi[k];
					continue;
				}
				FLOAT A = (Lo[k] - P[k]) / D[k], B = (Hi[k] - P[k]) / D[k];
				if (A > B) std::swap(A, B);
				T0 = A > T0 ? A : T0;
				T1 = B < T1 ? B : T1;
				bInside = T0 <= T1;
			}
			if (!bInside) continue;
			if (Hit)
			{
				*Hit = FreshCheckResult();
				Hit->Actor = WallActor;
			}
			return 0;
		}
		return 1;
	}
};
