// The cover table build: how well every ordered pair of triangles sees each
// other, from line checks at two heights between points near their corners.
#include "ai/NavMesh/NavMesh.h"
#include "ai/NavMesh/NavWorld.h"

#include "core/Base/Strings.h"
#include "engine/Level/Actor.h"

namespace
{
	constexpr DWORD COVER_TRACE = 0x40028;
	constexpr FLOAT COVER_HIGH = 175.f, COVER_LOW = 110.f, CORNER_IN = 60.f;
}

// Stores 0 when no corner pair has a clear line at the upper height, 1 when one is clear only
// there, and 2 when the same pair is clear at the lower height too. A triangle sees itself with 2.
void UENavMesh::BuildCoverInfos(FNavWorld& Level)
{
	const INT N = Triangles.Num();
	// The text grows with the owner's name (at most 63 characters), so it needs no fixed buffer.
	const FString Text = Owner ? FString::Printf(TEXT("Building Cover Infos : %s"), *Owner->GetFName()) : FString(TEXT("Building Cover Infos"));
	const INT Total = N * N;
	Level.Progress(Text, 0, Total);
	INT Counter = -1;
	UBOOL Marks[3] = {0, 0, 0};

	auto Corner = [&](INT Triangle, INT k) {
		const FVector& P = Vertices(Triangles(Triangle).V[k]);
		return P + (Triangles(Triangle).Centroid - P).SafeNormal() * CORNER_IN;
	};
	auto Clear = [&](const FVector& S, const FVector& T, FLOAT Height, const FVector& Extent) {
		FNavLineHit Hit;
		const FVector Up(0.f, 0.f, Height);
		return !Level.LineBlocked(Hit, S + Up, T + Up, Extent, COVER_TRACE, Owner);
	};

	for (INT i = 0; i < N; ++i)
		for (INT j = 0; j < N; ++j)
		{
			++Counter;
			if (i == j)
			{
				SetCoverValue(i, i, 2);
				continue;
			}
			// 3 is the unset value left by the 0xFF fill. Rows run in order, so (1,0) finds the
			// answer already stored for (0,1) and copies it instead of tracing again.
			const INT Transposed = GetCoverValue(j, i);
			if (Transposed != 3) SetCoverValue(i, j, Transposed);
			else if (!InSameArea(i, j))
			{
				SetCoverValue(i, j, 0);
				continue;
			}
			else
			{
				INT Value = 0;
				// Value never falls: a blocked pair leaves it alone, and the first 2 ends both
				// loops.
				for (INT a = 0; a < 3 && Value < 2; ++a)
				{
					const FVector S = Corner(i, a);
					for (INT b = 0; b < 3 && Value < 2; ++b)
					{
						const FVector T = Corner(j, b);
						if (!Clear(S, T, COVER_HIGH, FVector(10.f, 10.f, 20.f))) continue;
						Value = Clear(S, T, COVER_LOW, FVector(10.f, 10.f, 10.f)) ? 2 : 1;
					}
				}
				SetCoverValue(i, j, Value);
			}
			const FLOAT F = static_cast<FLOAT>(Counter) / static_cast<FLOAT>(Total);
			INT Mark = -1;
			// Pairs that took a continue above skip this, so a quarter mark is reported by the
			// next pair that gets here.
			if (F > 0.25f && !Marks[0]) Mark = 0;
			else if (F > 0.5f && !Marks[1]) Mark = 1;
			else if (F > 0.75f && !Marks[2]) Mark = 2;
			if (Mark >= 0)
			{
				Marks[Mark] = 1;
				Level.Progress(Text, Counter, Total);
			}
		}
	Level.Progress(Text, Total, Total);
}
