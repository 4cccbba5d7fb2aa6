// A level for the civilian tests: thin walls standing on the ground plane, as
// high as anything, whose hits say where they were met; and lit boxes, the
// light anywhere else being a dark level.
#pragma once

#include "engine/Level/Level.h"

#include <vector>

class UCivilianWallLevel : public ULevel
{
	DECLARE_CLASS(UCivilianWallLevel, ULevel, 0, PatternTest)

public:
	struct FWall
	{
		FLOAT X0, Y0, X1, Y1;
	};
	struct FLitBox
	{
		FVector Min, Max;
		FLOAT Light;
	};
	std::vector<FWall> Walls;
	std::vector<FLitBox> Lights;
	FLOAT DarkLight = 0.f;
	// The actor a wall's hit names; a hit needs one to count as a hit.
	AActor* WallActor = nullptr;
	INT Traces = 0;
	// Where the last line check started.
	FVector LastStart{0.f, 0.f, 0.f};

	static FLOAT Cross(FLOAT AX, FLOAT AY, FLOAT BX, FLOAT BY) { return AX * BY - AY * BX; }
	// Where along A..B (0..1) the line meets the wall; -1 when it does not.
	static FLOAT Meets(const FWall& W, const FVector& A, const FVector& B)
	{
		const FLOAT DX = B.X - A.X, DY = B.Y - A.Y, EX = W.X1 - W.X0, EY = W.Y1 - W.Y0;
		const FLOAT Det = Cross(DX, DY, EX, EY);
		if (Det == 0.f) return -1.f;
		const FLOAT S = Cross(W.X0 - A.X, W.Y0 - A.Y, EX, EY) / Det;
		const FLOAT T = Cross(W.X0 - A.X, W.Y0 - A.Y, DX, DY) / Det;
		return S >= 0.f && S <= 1.f && T >= 0.f && T <= 1.f ? S : -1.f;
	}
	UBOOL SingleLineCheck(FCheckResult& Hit, AActor* Source, const FVector& End, const FVector& Start, DWORD Flags, FVector Extent, UBOOL,
		UBOOL) override
	{
		(void)Source;
		(void)Flags;
		(void)Extent;
		++Traces;
		LastStart = Start;
		Hit = FreshCheckResult();
		FLOAT Nearest = 2.f;
		for (const FWall& W : Walls)
		{
			const FLOAT S = Meets(W, Start, End);
			if (S >= 0.f && S < Nearest) Nearest = S;
		}
		if (Nearest > 1.f) return 1;
		Hit.Actor = WallActor;
		Hit.Location = Start + (End - Start) * Nearest;
		Hit.Time = Nearest;
		return 0;
	}
	// A box is free anywhere unless told otherwise.
	UBOOL bPointsFree = 1;
	UBOOL SinglePointCheck(const FVector&, const FVector&, DWORD, AActor*, FCheckResult*) override { return bPointsFree; }
	FLOAT GetLightingAtPoint(const FVector& Point, AActor*, AActor*) override
	{
		for (const FLitBox& B : Lights)
			if (Point.X >= B.Min.X && Point.X <= B.Max.X && Point.Y >= B.Min.Y && Point.Y <= B.Max.Y && Point.Z >= B.Min.Z && Point.Z <= B.Max.Z)
				return B.Light;
		return DarkLight;
	}
};
