// Projecting a decal: a box along the projection's direction, sized by the
// decal entry, whose static meshes each get a record of the decal in the ring.
#include "gameplay/Rules/TesseraLevelInfo.h"

#include "core/Base/ChunkStack.h"
#include "engine/Level/LevelStacks.h"
#include "engine/Level/CollisionHash.h"
#include "engine/Level/Level.h"
#include "engine/Scene/DynamicActor.h"
#include "engine/Session/UnEngine.h"

#include <cmath>

namespace
{
	constexpr FLOAT Sin30 = 0.5f;
	constexpr FLOAT Sin60 = 0.8660254f;

	FVector Unit(const FVector& V)
	{
		const FLOAT L = std::sqrt(V.X * V.X + V.Y * V.Y + V.Z * V.Z);
		return L > 0.f ? FVector(V.X / L, V.Y / L, V.Z / L) : FVector(0.f, 0.f, 0.f);
	}
}

FDecalFrame appMakeDecalFrame(const FVector& Location, const FRotator& Rotation, FLOAT HalfWidth, FLOAT HalfHeight)
{
	FDecalFrame Frame;
	const FMatrix R = FMatrix::MakeRotation(Rotation);
	const FVector X = Unit(FVector(R.M[0][0], R.M[0][1], R.M[0][2]));
	FVector Y(R.M[1][0], R.M[1][1], R.M[1][2]);
	FVector Z(R.M[2][0], R.M[2][1], R.M[2][2]);
	// Measured against the world's up: a decal thrown at a wall stays upright
	// on it, while one thrown at a floor or ceiling keeps the rotation's own turn.
	const FVector Up(0.f, 0.f, 1.f);
	const FLOAT Cos = X | Up;
	const FLOAT Sine = std::sqrt(std::fmax(0.f, 1.f - Cos * Cos));
	if (Sine < Sin30)
		Frame.ClassByte = 0;
	else
	{
		Y = Unit(Up ^ X);
		Z = X ^ Y;
		Frame.ClassByte = Sine < Sin60 ? 1 : 2;
	}
	const FLOAT W = HalfWidth, H = HalfHeight;
	const FLOAT Depth = 2.f * std::sqrt(W * W + H * H);
	Frame.Bounds = FBox();
	for (INT i = 0; i < 8; ++i)
	{
		const FVector Corner = Location + X * ((i & 1) ? Depth : -Depth) + Y * ((i & 2) ? W : -W) + Z * ((i & 4) ? H : -H);
		Frame.Bounds += Corner;
	}
	// World positions to texture space: u and v 0..1 across the decal, the third 0..1 through its depth.
	auto Column = [&](INT C, const FVector& Axis, FLOAT Extent) {
		const FLOAT S = Extent > 0.f ? 0.5f / Extent : 0.f;
		Frame.Matrix.M[0][C] = Axis.X * S;
		Frame.Matrix.M[1][C] = Axis.Y * S;
		Frame.Matrix.M[2][C] = Axis.Z * S;
		Frame.Matrix.M[3][C] = 0.5f - (Location | Axis) * S;
	};
	Column(0, Y, W);
	Column(1, Z, H);
	Column(2, X, Depth);
	Frame.Matrix.M[3][3] = 1.f;
	return Frame;
}

void ATesseraLevelInfo::ProjectDecal(const FVector& Location, const FRotator& Rotation, FLOAT Size, INT DecalIndex)
{
	const INT Count = DecalEntries.Num();
	if (Count == 0 || !Level) return;
	const INT Index = ((DecalIndex % Count) + Count) % Count;
	const FDecalEntry& Entry = DecalEntries(Index);
	const FLOAT Scale = Size > 0.f ? Size : 1.f;
	const FDecalFrame Frame = appMakeDecalFrame(Location, Rotation, 0.5f * Entry.Width * Scale, 0.5f * Entry.Height * Scale);
	if (!Level->CollisionHash || !Frame.Bounds.IsValid) return;
	const DOUBLE Now = appFrameSeconds();
	const FVector Center = (Frame.Bounds.Min + Frame.Bounds.Max) * 0.5f;
	const FVector Extent = (Frame.Bounds.Max - Frame.Bounds.Min) * 0.5f;
	FScopedStackMark Mark(GMem);
	for (FActorLink* L = Level->CollisionHash->ActorOverlapCheck(GMem, Center, Extent); L; L = L->Next)
	{
		AActor* A = L->Actor;
		if (!A || A->DrawType != ADT_StaticMesh || !A->StaticMesh) continue;
		const FMatrix M = A->GetLocalToWorldMatrix() * Frame.Matrix;
		DWORD* Head = DecalHeads.Find(A);
		const DWORD Handle = Decals().Push(Head ? *Head : DECAL_None, static_cast<BYTE>(Index), Frame.ClassByte, M, Now);
		DecalHeads.Set(A, Handle);
	}
}

INT ATesseraLevelInfo::FindDecalEntry(const UMaterial* Material) const
{
	if (!Material) return -1;
	for (INT i = 0; i < DecalEntries.Num(); ++i)
		if (DecalEntries(i).Material == Material) return i;
	return -1;
}

DWORD ATesseraLevelInfo::DecalHeadOf(const AActor* Actor) const
{
	const DWORD* Head = DecalHeads.Find(Actor);
	return Head ? *Head : DECAL_None;
}

FDecalRing& ATesseraLevelInfo::Decals()
{
	return appDecalRing();
}
