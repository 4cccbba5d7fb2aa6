// A casting projector throwing the quadrant picture onto a wall (the front
// face of a large static-mesh box) on the OpenGL device under Mesa: the
// footprint against a reference picture, and, for parallel and perspective
// projections blended in by adding and by multiplying, every pixel of the
// wall checked against the texel the projector's own matrix puts there (the
// wall as it was outside the picture, ahead of the projector only); the same
// for a wall of the level's own model, whose node takes its part of the
// projection when the projector attaches.
#include "D3DDeviceFixture.h"

#include "engine/Scene/DynamicActor.h"
#include "engine/Scene/SceneNode.h"
#include "engine/Level/Actor.h"
#include "engine/Level/PlayerController.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Mesh/StaticMeshBox.h"
#include "engine/Render/CastingProjector.h"
#include "engine/Render/ProjectorRenderInfo.h"
#include "engine/Render/Texture.h"
#include "engine/Session/UnEngine.h"
#include "engine/Scene/BspSurfaceDraw.h"
#include "engine/Scene/SceneVisit.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/World/Model.h"

#include "PngImage.h"

#include "core/Math/GlobalMath.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

// A namespace of its own: the unity build puts other GL tests' file-local names beside these.
namespace projectorpass
{
	using d3dtest::GLDeviceTest;

	constexpr INT W = 64, H = 64;
	// The wall's face stands at x = -WallHalf, 120 - WallHalf ahead of the camera.
	constexpr FLOAT WallHalf = 40.f;
	constexpr BYTE WallGrey = 100;

	struct FRgb
	{
		INT R, G, B;
	};
	FRgb RgbOf(DWORD P) { return { static_cast<INT>((P >> 16) & 0xFF), static_cast<INT>((P >> 8) & 0xFF), static_cast<INT>(P & 0xFF) }; }

	// The quadrant picture's texel at (U, V): red top left, blue top right, green bottom left, white bottom right.
	FRgb QuadrantAt(FLOAT U, FLOAT V)
	{
		if (V < 0.5f) return U < 0.5f ? FRgb{ 200, 30, 30 } : FRgb{ 30, 30, 200 };
		return U < 0.5f ? FRgb{ 30, 200, 30 } : FRgb{ 240, 240, 240 };
	}

	// Pixels near an edge of the picture or between its quadrants (where the eight texels' filtering
	// mixes two of them) are left out of the comparison.
	constexpr FLOAT Margin = 0.1f;
	UBOOL Near(FLOAT A, FLOAT B) { return std::abs(A - B) < Margin; }

	struct FBlendCase
	{
		const char* What;
		FVector At;
		FRotator Facing;
		INT FieldOfView;
		BYTE FrameBlend;
		// What the picture's texel makes of the wall's grey.
		INT (*Mix)(INT Wall, INT Texel);
		// Pixels inside the footprint the case expects at least.
		INT MinInside;
	};
	// A frame against its reference picture of that name.
	void ExpectReference(const std::vector<DWORD>& Pixels, const char* Name)
	{
		std::vector<uint32_t> Picture(Pixels.begin(), Pixels.end());
		for (uint32_t& P : Picture) P |= 0xFF000000u;
		const std::string Mismatch = test::CompareWithReference(GH_TEST_DATA_DIR, Name, W, H, Picture);
		EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	}
	INT Added(INT Wall, INT Texel) { return std::min(255, Wall + Texel); }
	INT Multiplied(INT Wall, INT Texel) { return Wall * Texel / 255; }

	class GLProjectorPassTest : public GLDeviceTest
	{
	protected:
		void TearDown() override
		{
			if (Wall) appReleaseProjectorList(Wall->Projectors);
			if (Projector) Projector->Detach(1);
			if (Model) Model->DetachProjections([](const FNodeProjection&) { return 1; });
			// The level's actors go after its model: they find none to leave.
			if (Level) Level->Model = nullptr;
			GLDeviceTest::TearDown();
		}

		AActor* Wall = nullptr;
		ACastingProjector* Projector = nullptr;
		ULevel* Level = nullptr;
		UModel* Model = nullptr;

		UTexture* FlatGrey()
		{
			UTexture* Texture = Make<UTexture>();
			Texture->Format = TEXFMT_RGBA8;
			Texture->Init(4, 4);
			TArray<BYTE>& Bytes = Texture->Mips(0).Data.Bytes;
			for (INT i = 0; i < 16; ++i)
			{
				BYTE* P = &Bytes(i * 4);
				P[0] = P[1] = P[2] = WallGrey;
				P[3] = 255;
			}
			return Texture;
		}
		void MakeWall()
		{
			UMaterial* Material = FlatGrey();
			UStaticMesh* Mesh = Make<UStaticMesh>();
			TArray<FStaticMeshTriangle> Tris;
			appAddStaticMeshBox(Tris, WallHalf, &Material, 1);
			Mesh->Rebuild(Tris);
			Wall = Make<AActor>();
			Wall->StaticMesh = Mesh;
			Wall->DrawType = ADT_StaticMesh;
		}
		// The projector at At looking along Facing through the quadrant picture drawn DrawScale times its size.
		void MakeProjector(const FVector& At, const FRotator& Facing, INT FieldOfView, BYTE FrameBlend)
		{
			Projector = Make<ACastingProjector>();
			Projector->Level = Level;
			Projector->Location = At;
			Projector->Rotation = Facing;
			Projector->DrawScale = 6.f;
			Projector->ProjectedMaterial = QuadrantTexture();
			Made.push_back(Projector->ProjectedMaterial);
			Projector->FieldOfView = FieldOfView;
			Projector->TraceDistance = 400;
			Projector->FrameBlendMode = FrameBlend;
			Projector->Attach();
			ASSERT_NE(Projector->RenderInfo, nullptr);
			if (Wall) Projector->AttachActor(Wall);
		}

		// The same face as one node of the level's model: a grey square across x = -WallHalf facing the
		// camera, wound counter-clockwise seen from its front.
		void MakeLevelWall()
		{
			Level = Make<ULevel>();
			ALevelInfo* Info = Make<ALevelInfo>();
			Info->Level = Level;
			Info->AmbientBrightness = 100;
			Info->AmbientSaturation = 0;
			Level->Actors.AddItem(Info);
			Model = Make<UModel>();
			Level->Model = Model;
			Model->Zones.AddZeroed();
			Model->Vectors.AddItem(FVector(0.f, 1.f, 0.f));
			Model->Vectors.AddItem(FVector(0.f, 0.f, 1.f));
			Model->Vectors.AddItem(FVector(-1.f, 0.f, 0.f));
			FBspSurface S;
			S.Material = FlatGrey();
			S.TextureU = 0;
			S.TextureV = 1;
			S.Normal = 2;
			S.Plane = FPlane(-1.f, 0.f, 0.f, WallHalf);
			S.Base = Model->Points.AddItem(FVector(-WallHalf, -WallHalf, -WallHalf));
			Model->Surfaces.AddItem(S);
			FBspNode N;
			N.Plane = S.Plane;
			N.Surface = 0;
			N.FirstVertex = 0;
			N.VertexCount = 4;
			const FVector Corners[] = { FVector(-WallHalf, -WallHalf, -WallHalf), FVector(-WallHalf, -WallHalf, WallHalf), FVector(-WallHalf, WallHalf, WallHalf),
				FVector(-WallHalf, WallHalf, -WallHalf) };
			for (const FVector& P : Corners)
			{
				FBspVertex V;
				V.Point = Model->Points.AddItem(P);
				Model->Vertices.AddItem(V);
			}
			Model->Nodes.AddItem(N);
		}
		// One frame of the level's wall, as a player in the lit mode sees it.
		std::vector<DWORD> DrawLevelWall()
		{
			APlayerController* Player = Make<APlayerController>();
			Player->RenderMode = 5;
			Viewport->Actor = Player;
			const std::vector<DWORD> Pixels = DrawViewFrame(W, H, Level, [&](FLevelSceneNode& Node, FRenderInterface* RI) {
				Node.Model = Model;
				FNodeLink Link;
				Link.Node = 0;
				RI->SetTransform(TT_World, FMatrix::Identity, 1.f, 1.f);
				FBspSectionDrawer Drawer;
				Drawer.DrawSection(&Node, 0, 0, &Link, RI);
			});
			Viewport->Actor = nullptr;
			return Pixels;
		}

		// One frame of the wall drawn by its render record, as a player in the lit mode sees it.
		std::vector<DWORD> DrawWall()
		{
			APlayerController* Player = Make<APlayerController>();
			Player->RenderMode = 5;
			Viewport->Actor = Player;
			FShadowLightLists None;
			const std::vector<DWORD> Pixels = DrawRecordFrame(Wall, W, H, None);
			Viewport->Actor = nullptr;
			return Pixels;
		}

		// The point of the wall's face seen at the middle of pixel (X, Y).
		static FVector WallPointAt(INT X, INT Y)
		{
			const FLOAT Distance = 120.f - WallHalf;
			const FLOAT Nx = (X + 0.5f) / W * 2.f - 1.f, Ny = 1.f - (Y + 0.5f) / H * 2.f;
			return FVector(-WallHalf, Nx * Distance, Ny * Distance);
		}
		// Where the projector's matrix puts P in its picture; false when P lies behind it.
		UBOOL PictureAt(const FVector& P, FLOAT& U, FLOAT& V) const
		{
			const FPlane T = Projector->ProjectionMatrix.TransformPlane(FPlane(P.X, P.Y, P.Z, 1.f));
			if (T.Z < 0.f || T.W <= 0.f) return 0;
			// Nor before the near face or past the far face of the volume.
			const FLOAT Along = (P - Projector->Location) | (GMath.IdentityCoords / Projector->Rotation).XAxis;
			if (Along < 0.f || Along > static_cast<FLOAT>(Projector->TraceDistance)) return 0;
			// Nor where the wall's face (its normal -X) does not face the projection.
			if (!((GMath.IdentityCoords / Projector->Rotation).XAxis.X > 0.05f)) return 0;
			U = T.X / T.W;
			V = T.Y / T.W;
			return 1;
		}
		// Every pixel of the wall's face (of Face's red and green in Bare) in Lit against what the case's projection
		// puts there, and both the footprint and the wall around it seen.
		void ExpectFootprint(const FBlendCase& C, const std::vector<DWORD>& Bare, const std::vector<DWORD>& Lit, const FRgb& Face) const
		{
			INT Inside = 0, Outside = 0, Wrong = 0;
			for (INT Y = 0; Y < H; ++Y)
				for (INT X = 0; X < W; ++X)
				{
					const FRgb Before = RgbOf(Bare[static_cast<size_t>(Y) * W + X]);
					const FRgb After = RgbOf(Lit[static_cast<size_t>(Y) * W + X]);
					// Only the wall's face: the clear colour around it never takes the picture either.
					if (Before.R != Face.R || Before.G != Face.G) continue;
					FLOAT U = 0.f, V = 0.f;
					const UBOOL Ahead = PictureAt(WallPointAt(X, Y), U, V);
					const UBOOL In = Ahead && U > 0.f && U < 1.f && V > 0.f && V < 1.f;
					if (Ahead && (Near(U, 0.f) || Near(U, 1.f) || Near(V, 0.f) || Near(V, 1.f) || (In && (Near(U, 0.5f) || Near(V, 0.5f))))) continue;
					FRgb Want = Before;
					if (In)
					{
						const FRgb Texel = QuadrantAt(U, V);
						Want = { C.Mix(Before.R, Texel.R), C.Mix(Before.G, Texel.G), C.Mix(Before.B, Texel.B) };
						++Inside;
					}
					else
						++Outside;
					if (std::abs(After.R - Want.R) > 6 || std::abs(After.G - Want.G) > 6 || std::abs(After.B - Want.B) > 6)
					{
						if (Wrong++ < 3)
							ADD_FAILURE() << C.What << ": pixel " << X << "," << Y << (In ? " inside" : " outside") << " is " << After.R << " " << After.G << " "
										  << After.B << ", wants " << Want.R << " " << Want.G << " " << Want.B;
					}
				}
			EXPECT_EQ(Wrong, 0) << C.What;
			EXPECT_GE(Inside, C.MinInside) << C.What << ": the footprint falls on the wall";
			EXPECT_GT(Outside, 50) << C.What << ": and the wall around it is seen";
		}
	};

	// Parallel and perspective projections thrown onto the wall and blended in two ways, and three that
	// must leave it as it was.
	const FBlendCase BlendCases[] = {
		{ "parallel, added", FVector(-100.f, 10.f, 5.f), FRotator(0, 0, 0), 0, PFB_Add, &Added, 100 },
		{ "parallel, multiplied", FVector(-100.f, -12.f, -6.f), FRotator(0, 0, 0), 0, PFB_Modulate, &Multiplied, 100 },
		{ "perspective, added", FVector(-60.f, 0.f, 8.f), FRotator(0, 0, 0), 20, PFB_Add, &Added, 100 },
		// Turned a little to the right and down: the footprint is no longer centred below the projector.
		{ "perspective, turned", FVector(-80.f, -5.f, 0.f), FRotator(-1200, 1500, 0), 20, PFB_Add, &Added, 100 },
		// Looking away from the wall, it throws nothing onto it, though the wall lies ahead of the apex of its
		// perspective; nor onto a wall past the depth of its volume.
		{ "turned away", FVector(-100.f, 0.f, 0.f), FRotator(0, 32768, 0), 40, PFB_Add, &Added, 0 },
		{ "too far away", FVector(-500.f, 0.f, 0.f), FRotator(0, 0, 0), 0, PFB_Add, &Added, 0 },
		// Looking along the wall's face from its side, the picture would smear along the face: it falls on
		// the box's side, which the camera sees edge-on, and not on the face.
		{ "along the face", FVector(-40.f, -100.f, 0.f), FRotator(0, 16384, 0), 0, PFB_Add, &Added, 0 },
	};

TEST_F(GLProjectorPassTest, TheFootprintOnTheWallMatchesItsReferencePicture)
{
	ASSERT_TRUE(OpenToDraw(W, H));
	MakeWall();
	MakeProjector(FVector(-100.f, 10.f, 5.f), FRotator(0, 0, 0), 0, PFB_Add);
	ExpectReference(DrawWall(), "projector-footprint-on-a-wall");
}

TEST_F(GLProjectorPassTest, EachWallPixelTakesTheTexelTheProjectionPutsThereAndNoneOutsideIt)
{
	ASSERT_TRUE(OpenToDraw(W, H));
	MakeWall();
	const std::vector<DWORD> Bare = DrawWall();
	for (const FBlendCase& C : BlendCases)
	{
		MakeProjector(C.At, C.Facing, C.FieldOfView, C.FrameBlend);
		ExpectFootprint(C, Bare, DrawWall(), FRgb{ WallGrey, WallGrey, WallGrey });
		appReleaseProjectorList(Wall->Projectors);
		Projector->Detach(1);
	}
}

TEST_F(GLProjectorPassTest, AnExpiredOrPicturelessProjectionLeavesTheWallAsItWas)
{
	ASSERT_TRUE(OpenToDraw(W, H));
	MakeWall();
	const std::vector<DWORD> Bare = DrawWall();
	struct FCase
	{
		const char* What;
		void (*Spoil)(UProjectorRenderInfo& Info);
	};
	const FCase Cases[] = {
		{ "expired a moment ago", [](UProjectorRenderInfo& Info) { Info.ExpireTime = appFrameSeconds(); } },
		{ "without a material", [](UProjectorRenderInfo& Info) { Info.Material = nullptr; } },
		{ "with a frame blend past the known ones", [](UProjectorRenderInfo& Info) { Info.FrameBlendMode = PFB_Add + 1; } },
	};
	for (const FCase& C : Cases)
	{
		MakeProjector(FVector(-100.f, 10.f, 5.f), FRotator(0, 0, 0), 0, PFB_Add);
		// The same projection unspoilt does change the wall, so the comparison below can fail.
		EXPECT_NE(DrawWall(), Bare) << C.What;
		C.Spoil(*Projector->RenderInfo);
		EXPECT_EQ(DrawWall(), Bare) << C.What;
		appReleaseProjectorList(Wall->Projectors);
		Projector->Detach(1);
	}
}

TEST_F(GLProjectorPassTest, TheFootprintOnALevelWallMatchesItsReferencePicture)
{
	ASSERT_TRUE(OpenToDraw(W, H));
	MakeLevelWall();
	MakeProjector(FVector(-100.f, 10.f, 5.f), FRotator(0, 0, 0), 0, PFB_Add);
	ASSERT_EQ(Model->Nodes(0).Projections.Num(), 1) << "the wall's node takes the projection as the projector attaches";
	ExpectReference(DrawLevelWall(), "projector-footprint-on-a-level-wall");
}

TEST_F(GLProjectorPassTest, EachLevelWallPixelTakesTheTexelTheProjectionPutsThereAndNoneOutsideIt)
{
	ASSERT_TRUE(OpenToDraw(W, H));
	MakeLevelWall();
	const std::vector<DWORD> Bare = DrawLevelWall();
	const FRgb Face = RgbOf(Bare[static_cast<size_t>(H / 2) * W + W / 2]);
	ASSERT_GT(Face.R + Face.G, 20) << "the wall is seen lit by its zone";
	for (const FBlendCase& C : BlendCases)
	{
		MakeProjector(C.At, C.Facing, C.FieldOfView, C.FrameBlend);
		ExpectFootprint(C, Bare, DrawLevelWall(), Face);
		Projector->Detach(1);
	}
}
}
