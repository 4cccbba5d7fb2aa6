// A level for the soldier tests whose only solid things are thin walls,
// segments in the ground plane rising from the floor to their top (as high as
// anything unless given); it keeps its last trace, and a hit names the
// nearest crossing.
#pragma once

#include "engine/Level/Level.h"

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
};
