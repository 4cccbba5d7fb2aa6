// Shots through what they hit: a surface's penetration kind decides what
// power a shot needs to pass and what it spends, the exit is the hit
// primitive's far face, and the shot leaves scattered by the kind's factor.
// Moves of penetrating actors pass the level's penetrable surfaces they overlap.
#include "engine/Level/Actor.h"

#include "core/Base/Hashes.h"
#include "core/Math/GlobalMath.h"
#include "core/Math/Rotator.h"
#include "engine/Audio/ActorSound.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/World/Model.h"
#include "engine/World/Primitive.h"

#include "LevelChecks.h"
#include "../World/HullList.h"

namespace
{
	// What one penetration kind asks of a shot: power strictly above Needed passes, spending Cost.
	struct FPenetrationRow
	{
		INT Needed;
		INT Cost;
		FLOAT Scatter;
	};
	const FPenetrationRow* RowOf(INT Kind)
	{
		static const FPenetrationRow Rows[] = {{10, 10, 0.2f}, {80, 80, 1.f}, {1000, 1000, 2.f}, {1500, 1500, 3.f}};
		return Kind >= 1 && Kind <= 4 ? &Rows[Kind - 1] : nullptr;
	}

	// How far behind the entry the far face is looked for.
	constexpr FLOAT ExitReach = 20.f;
	// The exit search's trace flags: an NPC's shot also meets what only the AI channel stops.
	constexpr DWORD NpcExitTraceFlags = 0x20180;
	constexpr DWORD ExitTraceFlags = 0x80;
	// Shooters and surfaces of this type sound their passage.
	constexpr INT SoundingSurfaceType = 20;
	constexpr BYTE PenetrationSoundFlags = 8;
	// A penetrating actor's box is taken this much wider than its cylinder.
	constexpr FLOAT PenetrableSlack = 5.f;

	// A sphere round the node's own polygon; false when the node has no valid points.
	UBOOL NodeSphere(const UModel& Model, const FBspNode& Node, FVector& OutCentre, FLOAT& OutRadius)
	{
		if (Node.VertexCount == 0 || Node.FirstVertex < 0 || Node.FirstVertex + Node.VertexCount > Model.Vertices.Num()) return 0;
		FVector Sum(0.f, 0.f, 0.f);
		for (INT i = 0; i < Node.VertexCount; ++i)
		{
			const INT P = Model.Vertices(Node.FirstVertex + i).Point;
			if (!Model.Points.IsValidIndex(P)) return 0;
			Sum += Model.Points(P);
		}
		OutCentre = Sum / static_cast<FLOAT>(Node.VertexCount);
		OutRadius = 0.f;
		for (INT i = 0; i < Node.VertexCount; ++i)
		{
			const FLOAT D = (Model.Points(Model.Vertices(Node.FirstVertex + i).Point) - OutCentre).Size();
			if (D > OutRadius) OutRadius = D;
		}
		return 1;
	}

	INT ScatterAngle(INT Spread, FLOAT Factor)
	{
		// Cut toward zero; a spread beyond the angle's range is a full turn either way.
		const double A = (2.0 * appFrand() - 1.0) * Spread * Factor;
		return A >= 2147483647.0 || A <= -2147483648.0 ? 0 : static_cast<INT>(A);
	}
}

UBOOL AActor::FindPenetrationExit(const FVector& HitLocation, const FVector& ShotDir, UMaterial*& ExitMaterial, FVector& ExitLocation,
	FVector& ExitNormal, UPrimitive* Primitive)
{
	if (!Primitive) return 0;
	const FVector D = ShotDir.SafeNormal();
	const FVector Start = HitLocation + D * ExitReach, End = HitLocation - D;
	FCheckResult Hit = FreshCheckResult();
	const DWORD Flags = HasFlag2(AF2_TracesChannel2) ? NpcExitTraceFlags : ExitTraceFlags;
	// Traced back towards the entry, the first face met is the far one; a start inside the primitive finds none.
	if (Primitive->LineCheck(Hit, this, End, Start, FVector(0, 0, 0), Flags) != 0 || Hit.Time <= 0.f) return 0;
	ExitLocation = Hit.Location + (Start - End).SafeNormal();
	ExitNormal = Hit.Normal;
	ExitMaterial = Hit.Material;
	return 1;
}

UBOOL AActor::ComputePenetration(INT Spread, const FPenetrationSurface* Surface, const FVector& HitLocation, const FVector& ShotDir,
	INT& Power, FVector& ExitLocation, FVector& NewDir, FVector& ExitNormal, UMaterial*& ExitMaterial, UPrimitive* Primitive)
{
	const FPenetrationRow* Row = Surface ? RowOf(Surface->Kind) : nullptr;
	if (!Row || Power <= Row->Needed) return 0;
	FVector Exit, Normal;
	UMaterial* Material = nullptr;
	if (!FindPenetrationExit(HitLocation, ShotDir, Material, Exit, Normal, Primitive)) return 0;
	// A shot that would come out inside solid level geometry stops.
	if (Level && Level->Model)
	{
		FCheckResult Solid = FreshCheckResult();
		if (Level->Model->PointCheck(Solid, nullptr, Exit, FVector(0, 0, 0), 0) == 0) return 0;
	}
	Power -= Row->Cost;
	const FRotator Scatter(ScatterAngle(Spread, Row->Scatter), ScatterAngle(Spread, Row->Scatter), ScatterAngle(Spread, Row->Scatter));
	NewDir = ShotDir.TransformVectorBy(GMath.IdentityCoords / Scatter);
	ExitLocation = Exit;
	ExitNormal = Normal;
	ExitMaterial = Material;
	if ((SurfaceType == SoundingSurfaceType || Surface->SurfaceType == SoundingSurfaceType) && LevelInfo && LevelInfo->PenetrationSound)
		appActorPlaySound(this, LevelInfo->PenetrationSound, PenetrationSoundFlags);
	return 1;
}

UBOOL ULevel::IsPenetrableHit(AActor* Actor, const FVector& AtLocation, const FCheckResult& Hit)
{
	if (!Actor || !Model || Actors.Num() == 0 || Hit.Actor != Actors(0) || Hit.Item == INDEX_NONE || !Actor->HasFlag2(AF2_CanPenetrate)
		|| !appModelSurfaceIsPassable(Model, Hit.Item))
		return 0;
	const FVector Extent(Actor->CollisionRadius, Actor->CollisionRadius, Actor->CollisionHeight);
	const FBox Box = FBox(AtLocation - Extent, AtLocation + Extent).ExpandBy(PenetrableSlack);
	const FBspNode& Node = Model->Nodes(Hit.Item);
	if (Node.AuxIndex1 != INDEX_NONE) return Model->Bounds.IsValidIndex(Node.AuxIndex1) && Model->Bounds(Node.AuxIndex1).Intersect(Box);
	if (Node.CollisionBound() == INDEX_NONE)
	{
		// Only a leaf node without bounds is judged by its sphere.
		if (Node.Back != INDEX_NONE || Node.Front != INDEX_NONE) return 0;
		FVector Centre;
		FLOAT Radius = 0.f;
		return NodeSphere(*Model, Node, Centre, Radius) && (AtLocation - Centre).Size() < Radius + Actor->CollisionRadius;
	}
	if (!FHullList::IsWellFormed(Model->HullIndices, Node.CollisionBound(), Model->Nodes.Num())) return 0;
	FHullPlane Planes[MAX_HULL_PLANES];
	FBox HullBox;
	FHullList::Gather(*Model, Node.CollisionBound(), nullptr, Planes, HullBox);
	return HullBox.Intersect(Box);
}
