// Shared pieces of the world tests: stand-in owner actors served through the
// world hooks, a hand-built box room model with hulls, and memory round trips.
#pragma once

#include "engine/World/Model.h"
#include "engine/World/Polys.h"
#include "engine/World/WorldHooks.h"

#include "core/Base/MemoryArchives.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "../EngineTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

namespace worldtest
{
	// Owners are plain records; their addresses stand for actors.
	struct FFakeActor
	{
		FPrimitiveOwner View;
	};
	inline AActor* AsActor(FFakeActor& Fake) { return reinterpret_cast<AActor*>(&Fake); }

	class FFakeHooks : public FWorldHooks
	{
	public:
		UBOOL DescribeOwner(AActor* Owner, FPrimitiveOwner& Out) override
		{
			Out = reinterpret_cast<FFakeActor*>(Owner)->View;
			return 1;
		}
		void AttachBrushModel(AActor* Brush, UModel* Model) override { AttachedBrush = Brush; AttachedModel = Model; }
		UBOOL GetMaterialSize(UMaterial* Material, FLOAT& Width, FLOAT& Height) override
		{
			(void)Material;
			Width = 64.f;
			Height = 32.f;
			return 1;
		}
		AActor* AttachedBrush = nullptr;
		UModel* AttachedModel = nullptr;
	};

	// Installs fake hooks for the test's lifetime.
	struct FHooksScope
	{
		FHooksScope() { Saved = appGetWorldHooks(); appSetWorldHooks(&Hooks); }
		~FHooksScope() { appSetWorldHooks(Saved); }
		FFakeHooks Hooks;
		FWorldHooks* Saved;
	};

	template <class T> T* NewObject()
	{
		enginetest::StartObjectSystem();
		return static_cast<T*>(UObject::ConstructObject(T::StaticClass(), GTransientPackage));
	}
	inline void DeleteObject(UObject* Object) { delete Object; }

	inline TArray<BYTE> Save(UObject* Object, INT LicenseeVersion = FArchive::CURRENT_LICENSEE_VERSION)
	{
		TArray<BYTE> Bytes;
		FMemoryWriter Writer(Bytes);
		Writer.ArIsSaving = 1;
		Writer.LicenseeVersion = LicenseeVersion;
		Object->Serialize(Writer);
		return Bytes;
	}
	// 1 when the load ended without error.
	inline UBOOL Load(UObject* Object, const TArray<BYTE>& Bytes, INT LicenseeVersion = FArchive::CURRENT_LICENSEE_VERSION)
	{
		FMemoryReader Reader(Bytes);
		Reader.ArIsLoading = 1;
		Reader.LicenseeVersion = LicenseeVersion;
		Object->Serialize(Reader);
		return !Reader.IsError();
	}

	// Every prefix of Bytes from First on is refused by a fresh T; Check looks at what is left.
	template <class T, class F>
	void ExpectEveryCutRefused(const TArray<BYTE>& Bytes, INT First, F Check)
	{
		for (INT Cut = First; Cut < Bytes.Num(); ++Cut)
		{
			TArray<BYTE> Short = Bytes;
			Short.Remove(Cut, Bytes.Num() - Cut);
			T* Object = NewObject<T>();
			EXPECT_FALSE(Load(Object, Short)) << "cut at " << Cut;
			Check(*Object);
			DeleteObject(Object);
		}
	}

	inline void ExpectVector(const FVector& Actual, const FVector& Expected, FLOAT Tolerance = 1e-3f)
	{
		EXPECT_NEAR(Actual.X, Expected.X, Tolerance);
		EXPECT_NEAR(Actual.Y, Expected.Y, Tolerance);
		EXPECT_NEAR(Actual.Z, Expected.Z, Tolerance);
	}

	inline INT FloatWord(FLOAT F) { return std::bit_cast<INT>(F); }

	// A room of 200 units a side around the origin, solid all round. The six
	// nodes chain through their front children (floor, ceiling, -X, +X, -Y,
	// +Y walls, each facing into the room); the last front leaf is the room
	// (leaf 0, zone 1); each back leaf is solid (leaves 1-6, zone 0) and the
	// node there carries a hull of the solid beyond it.
	inline void BuildBoxRoom(UModel& M)
	{
		const FLOAT H = 100.f;
		for (INT i = 0; i < 8; ++i)
			M.Points.AddItem(FVector((i & 1) ? H : -H, (i & 2) ? H : -H, (i & 4) ? H : -H));
		struct FFace { FPlane Plane; INT Corners[4]; };
		const FFace Faces[6] = {
			{FPlane(0, 0, 1, -H), {0, 1, 3, 2}},
			{FPlane(0, 0, -1, -H), {4, 6, 7, 5}},
			{FPlane(1, 0, 0, -H), {0, 2, 6, 4}},
			{FPlane(-1, 0, 0, -H), {1, 5, 7, 3}},
			{FPlane(0, 1, 0, -H), {0, 4, 5, 1}},
			{FPlane(0, -1, 0, -H), {2, 3, 7, 6}},
		};
		const INT F = 0x40000000;
		const std::vector<std::vector<INT>> HullRefs = {{0}, {1}, {2, 0 | F, 1 | F}, {3, 0 | F, 1 | F}, {4, 0 | F, 1 | F, 2 | F, 3 | F}, {5, 0 | F, 1 | F, 2 | F, 3 | F}};
		const FBox HullBoxes[6] = {
			FBox(FVector(-200, -200, -200), FVector(200, 200, -H)),
			FBox(FVector(-200, -200, H), FVector(200, 200, 200)),
			FBox(FVector(-200, -200, -H), FVector(-H, 200, H)),
			FBox(FVector(H, -200, -H), FVector(200, 200, H)),
			FBox(FVector(-H, -200, -H), FVector(H, -H, H)),
			FBox(FVector(-H, H, -H), FVector(H, 200, H)),
		};
		for (INT f = 0; f < 6; ++f)
		{
			M.Vectors.AddItem(FVector(Faces[f].Plane.X, Faces[f].Plane.Y, Faces[f].Plane.Z));
			M.Vectors.AddItem(FVector(0, 0, 0)); // texture axes, unused here
			FBspSurface& S = M.Surfaces(M.Surfaces.Add(1));
			S.Base = Faces[f].Corners[0];
			S.Normal = 2 * f;
			S.TextureU = S.TextureV = 2 * f + 1;
			S.Plane = Faces[f].Plane;

			FBspNode& N = M.Nodes(M.Nodes.Add(1));
			N.Plane = Faces[f].Plane;
			N.Surface = f;
			N.FirstVertex = M.Vertices.Num();
			N.VertexCount = 4;
			for (INT k = 0; k < 4; ++k)
			{
				FBspVertex V;
				V.Point = Faces[f].Corners[k];
				M.Vertices.AddItem(V);
			}
			N.Front = f < 5 ? f + 1 : INDEX_NONE;
			N.FrontLeaf = f < 5 ? INDEX_NONE : 0;
			N.FrontZone = f < 5 ? 0 : 1;
			N.BackLeaf = 1 + f;
			N.AuxIndex0 = M.HullIndices.Num();
			for (INT Ref : HullRefs[f]) M.HullIndices.AddItem(Ref);
			M.HullIndices.AddItem(INDEX_NONE);
			const FBox& B = HullBoxes[f];
			for (FLOAT V : {B.Min.X, B.Min.Y, B.Min.Z, B.Max.X, B.Max.Y, B.Max.Z}) M.HullIndices.AddItem(FloatWord(V));
		}
		for (INT l = 0; l < 7; ++l)
		{
			FBspLeaf Leaf;
			Leaf.Zone = l == 0 ? 1 : 0;
			M.Leaves.AddItem(Leaf);
		}
		M.ZoneCount = 2;
		M.Zones.Add(2);
		M.RootIsOutside = 0;
		M.BoundingBox = FBox(FVector(-H, -H, -H), FVector(H, H, H));
	}
}
