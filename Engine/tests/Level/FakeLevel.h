// A level that stands in for the real collision: a list of solid boxes (the
// floor is one) swept by the moving actor's cylinder taken as a box. Moves,
// teleports, line and point checks answer from the boxes and are counted.
#pragma once

#include "EngineTestSupport.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelServices.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Actor.h"

#include <algorithm>
#include <cmath>
#include <vector>

struct FFakeBox
{
	FVector Min, Max;
	AActor* Actor = nullptr; // none: world geometry (hits name the level information)
};

class FFakeServices : public FLevelServices
{
public:
	QWORD Frame = 1;
	QWORD FrameCounter() override { return Frame; }
};

class UFakeLevel : public ULevel
{
	DECLARE_CLASS(UFakeLevel, ULevel, 0, EngineTest)

	std::vector<FFakeBox> Boxes;
	FFakeServices FakeServices;
	ALevelInfo* Info = nullptr;
	INT LineChecks = 0;
	INT PointChecks = 0;
	INT Destroyed = 0;

	void AddBox(const FVector& Min, const FVector& Max, AActor* Actor = nullptr) { Boxes.push_back({Min, Max, Actor}); }
	// A floor whose top is at Z across the given X range.
	void AddFloor(FLOAT Z, FLOAT MinX = -100000.f, FLOAT MaxX = 100000.f)
	{
		AddBox(FVector(MinX, -100000.f, Z - 1000.f), FVector(MaxX, 100000.f, Z));
	}
	void Adopt(AActor* Actor)
	{
		Actor->Level = this;
		Actor->LevelInfo = Info;
		Actor->Region.ZoneNumber = 1;
	}

	// Sweeps a box of half size Extent from Start by Delta; the first face hit.
	UBOOL Sweep(const FVector& Start, const FVector& Delta, const FVector& Extent, const AActor* Ignore, FCheckResult& Hit)
	{
		FLOAT Best = 2.f;
		for (const FFakeBox& B : Boxes)
		{
			if (B.Actor && B.Actor == Ignore) continue;
			const FLOAT S[3] = {Start.X, Start.Y, Start.Z}, D[3] = {Delta.X, Delta.Y, Delta.Z};
			const FLOAT Lo[3] = {B.Min.X - Extent.X, B.Min.Y - Extent.Y, B.Min.Z - Extent.Z};
			const FLOAT Hi[3] = {B.Max.X + Extent.X, B.Max.Y + Extent.Y, B.Max.Z + Extent.Z};
			FLOAT Enter = -1.f, Exit = 2.f;
			INT Axis = -1;
			FLOAT Sign = 0.f;
			UBOOL Miss = 0;
			for (INT i = 0; i < 3 && !Miss; ++i)
			{
				if (std::fabs(D[i]) < 1e-6f)
				{
					if (S[i] <= Lo[i] || S[i] >= Hi[i]) Miss = 1;
					continue;
				}
				FLOAT T0 = (Lo[i] - S[i]) / D[i], T1 = (Hi[i] - S[i]) / D[i];
				FLOAT N = -1.f;
				if (T0 > T1)
				{
					std::swap(T0, T1);
					N = 1.f;
				}
				if (T0 > Enter)
				{
					Enter = T0;
					Axis = i;
					Sign = N;
				}
				Exit = std::min(Exit, T1);
			}
			// Starting inside or touching counts as free, so a resting actor can move off.
			if (Miss || Axis < 0 || Enter < 0.f || Enter > Exit || Enter > 1.f) continue;
			if (Enter < Best)
			{
				Best = Enter;
				Hit.Normal = FVector(Axis == 0 ? Sign : 0.f, Axis == 1 ? Sign : 0.f, Axis == 2 ? Sign : 0.f);
				Hit.Actor = B.Actor ? B.Actor : reinterpret_cast<AActor*>(Info);
			}
		}
		if (Best > 1.f) return 0;
		Hit.Time = Best;
		Hit.Location = Start + Delta * Best;
		return 1;
	}

	UBOOL Overlaps(const FVector& P, const FVector& Extent, const AActor* Ignore)
	{
		for (const FFakeBox& B : Boxes)
		{
			if (B.Actor && B.Actor == Ignore) continue;
			if (P.X + Extent.X > B.Min.X && P.X - Extent.X < B.Max.X && P.Y + Extent.Y > B.Min.Y && P.Y - Extent.Y < B.Max.Y
				&& P.Z + Extent.Z > B.Min.Z + 0.01f && P.Z - Extent.Z < B.Max.Z - 0.01f)
				return 1;
		}
		return 0;
	}

	static FVector ExtentOf(const AActor* A) { return FVector(A->CollisionRadius, A->CollisionRadius, A->CollisionHeight); }

	UBOOL MoveActor(AActor* Actor, const FVector& Delta, const FRotator& NewRotation, FCheckResult& Hit,
		UBOOL, UBOOL, UBOOL, UBOOL) override
	{
		Hit = FCheckResult(1.0f);
		Actor->Rotation = NewRotation;
		if (Sweep(Actor->Location, Delta, ExtentOf(Actor), Actor, Hit))
		{
			const FLOAT Len = Delta.Size();
			const FLOAT Back = Len > 0.f ? std::max(0.f, Hit.Time - 0.1f / Len) : 0.f;
			Actor->Location = Actor->Location + Delta * Back;
		}
		else
			Actor->Location = Actor->Location + Delta;
		return 1;
	}
	UBOOL FarMoveActor(AActor* Actor, const FVector& Dest, UBOOL, UBOOL bNoCheck, UBOOL) override
	{
		if (!bNoCheck && Overlaps(Dest, ExtentOf(Actor), Actor)) return 0;
		Actor->Location = Dest;
		return 1;
	}
	UBOOL SingleLineCheck(FCheckResult& Hit, AActor* Source, const FVector& End, const FVector& Start,
		DWORD, FVector Extent, UBOOL, UBOOL) override
	{
		++LineChecks;
		Hit = FCheckResult(1.0f);
		return !Sweep(Start, End - Start, Extent, Source, Hit);
	}
	UBOOL SinglePointCheck(const FVector& Location, const FVector& Extent, DWORD, AActor* Source, FCheckResult* Hit) override
	{
		++PointChecks;
		(void)Hit;
		return !Overlaps(Location, Extent, Source);
	}
	UBOOL CheckEncroachment(AActor*, FVector, FRotator, UBOOL) override { return 0; }
	UBOOL DestroyActor(AActor* Actor, UBOOL) override
	{
		++Destroyed;
		Actor->ActorFlags1 |= AF1_PendingDestroy;
		return 1;
	}
};
