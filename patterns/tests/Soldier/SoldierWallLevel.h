// A level for the soldier tests whose only solid things are thin walls,
// segments in the ground plane as high as anything; it keeps its last trace.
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
	};
	std::vector<FWall> Walls;
	INT Traces = 0;
	FVector LastStart{0.f, 0.f, 0.f}, LastEnd{0.f, 0.f, 0.f}, LastExtent{0.f, 0.f, 0.f};
	DWORD LastFlags = 0;
	AActor* LastSource = nullptr;
	// The actor a wall's hit names.
	AActor* WallActor = nullptr;

	static FLOAT Cross(FLOAT AX, FLOAT AY, FLOAT BX, FLOAT BY) { return AX * BY - AY * BX; }
	static UBOOL Crosses(const FWall& W, const FVector& A, const FVector& B)
	{
		const FLOAT DX = B.X - A.X, DY = B.Y - A.Y, EX = W.X1 - W.X0, EY = W.Y1 - W.Y0;
		const FLOAT Det = Cross(DX, DY, EX, EY);
		if (Det == 0.f) return 0;
		const FLOAT S = Cross(W.X0 - A.X, W.Y0 - A.Y, EX, EY) / Det;
		const FLOAT T = Cross(W.X0 - A.X, W.Y0 - A.Y, DX, DY) / Det;
		return S >= 0.f && S <= 1.f && T >= 0.f && T <= 1.f;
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
		for (const FWall& W : Walls)
			if (Crosses(W, Start, End))
			{
				Hit.Actor = WallActor;
				return 0;
			}
		return 1;
	}
};
