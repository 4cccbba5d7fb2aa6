// Procedural textures and their shaders: the pass bracket, clearing, tile
// wrapping, the rain drops' life on a fixed seed, and the cleaner's stamps.
#include "engine/Client/RecordingRenderInterface.h"
#include "engine/Client/UnViewport.h"
#include "engine/Level/Actor.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Render/AuxRenderTarget.h"
#include "engine/Render/ProceduralShaders.h"
#include "engine/Render/ProceduralTexture.h"
#include "engine/Render/ScreenLine.h"
#include "engine/Render/Texture.h"
#include "RenderTestSupport.h"

#include "core/Object/UnProperty.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using rendertest::Make;

namespace
{
	// Keeps the tiles drawn into the target as well.
	struct FTileRecorder : FRecordingRenderInterface
	{
		// Batches, Sources and Blends grow together, one entry per DrawScreenLines call, so the
		// same index names the same draw in each of them.
		std::vector<std::vector<FScreenLine>> Batches;
		std::vector<UTexture*> Sources;
		std::vector<INT> Blends;
		// Copies the lines, so a test can read them after the pass has ended. The base version is
		// not called, which means a tile draw is found in Batches and adds nothing to Calls here.
		void DrawScreenLines(const FScreenLine* Lines, INT Count, UTexture* Texture, INT BlendType) override
		{
			Batches.emplace_back(Lines, Lines + Count);
			Sources.push_back(Texture);
			Blends.push_back(BlendType);
		}
	};

	// The size is set before PostLoad, so that the texture is set up for the wanted size. The
	// caller gets it with no pass open and no shader.
	UProceduralTexture* Target(INT W = 256, INT H = 128)
	{
		UProceduralTexture* T = Make<UProceduralTexture>();
		T->TargetWidth = W;
		T->TargetHeight = H;
		T->PostLoad();
		return T;
	}

	// Each corner holds x, y, u, v. The four texture coordinates are fixed and all differ, so a
	// shifted or swapped one shows up in a comparison.
	FScreenLine Tile(FLOAT X0, FLOAT Y0, FLOAT X1, FLOAT Y1) { return FScreenLine{{X0, Y0, 0.25f, 0.5f}, {X1, Y1, 0.75f, 1.0f}}; }
}

TEST(ProceduralTexture, TheTargetFollowsTheSizeAndThePassIsBracketed)
{
	UProceduralTexture* T = Target(256, 100);
	EXPECT_EQ(T->Format, TEXFMT_RGBA8);
	EXPECT_EQ(T->USize, 256);
	EXPECT_EQ(T->USizeLog2, 8);
	EXPECT_EQ(T->VSizeLog2, 12) << "a size that is no power of two gives level bits 12";
	ASSERT_TRUE(T->RenderTarget);
	EXPECT_EQ(T->GetRenderInterface(), T->RenderTarget);
	EXPECT_EQ(T->RenderTarget->Width, 256);
	EXPECT_EQ(T->RenderTarget->Height, 100);
	EXPECT_EQ(static_cast<INT>(T->RenderTarget->CacheId & 0xFF), 52);
	EXPECT_EQ(T->RenderTarget->GetNumMips(), 1);
	EXPECT_EQ(T->RenderTarget->GetUWrapMode(), 0);
	EXPECT_EQ(T->RenderTarget->GetVWrapMode(), 0);

	FTileRecorder RI;
	RI.ViewportRect[2] = 640;
	RI.ViewportRect[3] = 480;
	EXPECT_EQ(T->BeginRender(&RI), 1);
	// The width changes between the two calls so that a refused BeginRender can be caught
	// overwriting the saved size: it must still be 640, not 32.
	RI.ViewportRect[2] = 32;
	EXPECT_EQ(T->BeginRender(&RI), 0) << "a pass is already open";
	EXPECT_EQ(T->SavedViewportWidth, 640);
	EXPECT_EQ(T->SavedViewportHeight, 480);
	// Read while the pass is open. Two EndRender calls follow, and the counter may drop by one
	// only, since the second finds no open pass.
	const INT Before = T->AnimReserved1;
	T->EndRender(&RI);
	T->EndRender(&RI);
	EXPECT_EQ(T->AnimReserved1, Before - 1) << "only an open pass is ended";
	// One call for the whole sequence of two BeginRender and two EndRender calls.
	ASSERT_EQ(RI.CallsOf(FRenderCall::SetRenderTarget).size(), 1u);

	// Without a shader the texture is cleared; the device's new surface asked for that clear.
	T->ClearColor = FColor(10, 20, 30, 40);
	T->RenderTarget->OnTargetCreated();
	EXPECT_TRUE(T->WantsClear());
	RI.Reset();
	// The answer is 0 although a clear took place: without a shader nothing was drawn.
	EXPECT_EQ(T->Render(&RI), 0);
	const auto Clears = RI.CallsOf(FRenderCall::Clear);
	ASSERT_EQ(Clears.size(), 1u);
	EXPECT_EQ(Clears[0]->Args[0], 1);
	EXPECT_EQ(Clears[0]->Args[1], 0) << "depth is not cleared";
	// Render uses up the request for a clear and closes the pass it opened, so the next frame
	// starts from a settled state.
	EXPECT_FALSE(T->WantsClear());
	EXPECT_FALSE(T->IsPassOpen());

	// Nothing is drawn or cleared outside a pass.
	RI.Reset();
	FScreenLine One = Tile(0.1f, 0.1f, 0.2f, 0.2f);
	T->ClearTarget(&RI);
	T->DrawTiles(&RI, &One, 1, nullptr, 1, 1);
	EXPECT_TRUE(RI.Calls.empty());
	// Reset belongs to the base recorder and does not empty Batches. It can be checked here
	// because this test has drawn no tiles before.
	EXPECT_TRUE(RI.Batches.empty());
}

TEST(ProceduralTexture, ADrawnTextureIsQueuedOnceOnTheViewedLevel)
{
	UProceduralTexture* T = Target(64, 64);
	EXPECT_EQ(T->Get(1.0, nullptr, 0), T) << "outside a view it is only itself";

	ULevel* Level = Make<ULevel>();
	ALevelInfo* Info = Make<ALevelInfo>();
	AActor* Viewer = Make<AActor>();
	Level->Actors.AddItem(Info);
	Level->Actors.AddItem(Viewer);
	// Get finds the queue by way of the viewport's actor and that actor's Level. Both links are
	// needed before a texture can be queued.
	Viewer->Level = Level;
	UViewport* Viewport = Make<UViewport>();
	EXPECT_EQ(T->Get(1.0, Viewport, 0), T) << "a viewport without an actor reaches no level";
	EXPECT_EQ(Info->ProceduralTextures.Num(), 0);

	Viewport->Actor = Viewer;
	UProceduralTexture* Other = Target(32, 32);
	// Three draws of two textures at rising times: the repeat of T at 3.0 adds no second entry,
	// and the queue keeps the order of the first draws.
	EXPECT_EQ(T->Get(1.0, Viewport, 0), T);
	EXPECT_EQ(Other->Get(2.0, Viewport, 0), Other);
	EXPECT_EQ(T->Get(3.0, Viewport, 0), T);
	ASSERT_EQ(Info->ProceduralTextures.Num(), 2);
	EXPECT_EQ(Info->ProceduralTextures(0), T);
	EXPECT_EQ(Info->ProceduralTextures(1), Other);
	UProperty* Queue = ALevelInfo::StaticClass()->FindProperty(TEXT("ProceduralTextures"));
	ASSERT_TRUE(Queue);
	EXPECT_TRUE(Queue->PropFlags & CPF_Transient) << "the queue is never stored";
	// Takes the viewport, viewer and level apart again before the test returns. Info keeps its two
	// queue entries.
	Viewport->Actor = nullptr;
	Viewer->Level = nullptr;
	Level->Actors.Empty();
}

TEST(ProceduralTexture, WrappedTilesAreRepeatedAcrossTheEdgesTheyCross)
{
	// Offsets are compared by index, so their order matters: the tile itself, copies moved
	// sideways, copies moved up or down, then the corners. A tile from 0.9 to 1.2 crosses the
	// right edge, and its copy at -1 covers -0.1 to 0.2. Crossing both side edges and one
	// horizontal edge gives 3 x 2 = 6 tiles. A tile that ends exactly on 0 and 1 crosses nothing.
	const struct
	{
		FScreenLine In;
		UBOOL Wrap;
		std::vector<std::pair<FLOAT, FLOAT>> Offsets;
	} Cases[] = {
		{Tile(0.9f, 0.4f, 1.2f, 0.5f), 1, {{0, 0}, {-1, 0}}},
		{Tile(-0.1f, -0.1f, 0.1f, 0.1f), 1, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
		{Tile(-0.1f, 0.4f, 1.1f, 0.5f), 1, {{0, 0}, {1, 0}, {-1, 0}}},
		{Tile(-0.1f, -0.1f, 1.1f, 0.5f), 1, {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {1, 1}, {-1, 1}}},
		{Tile(-0.1f, -0.1f, 1.1f, 1.1f), 1, {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}}},
		{Tile(0.9f, 0.4f, 1.2f, 0.5f), 0, {{0, 0}}},
		{Tile(0.0f, 0.0f, 1.0f, 1.0f), 1, {{0, 0}}},
	};
	UProceduralTexture* T = Target();
	for (const auto& C : Cases)
	{
		FTileRecorder RI;
		// DrawTiles draws only inside a pass. The texture is shared by the cases, so each one must
		// end its pass or the next BeginRender answers 0.
		ASSERT_TRUE(T->BeginRender(&RI));
		T->DrawTiles(&RI, &C.In, 1, nullptr, 3, C.Wrap);
		T->EndRender(&RI);
		ASSERT_EQ(RI.Batches.size(), 1u);
		const std::vector<FScreenLine>& Out = RI.Batches[0];
		ASSERT_EQ(Out.size(), C.Offsets.size()) << C.In.A[0] << "," << C.In.A[1];
		for (size_t i = 0; i < Out.size(); ++i)
		{
			// A[0] shows the sideways move and B[1] the vertical one, so these two are enough to
			// tell the copies apart.
			EXPECT_FLOAT_EQ(Out[i].A[0], C.In.A[0] + C.Offsets[i].first) << i;
			EXPECT_FLOAT_EQ(Out[i].B[1], C.In.B[1] + C.Offsets[i].second) << i;
			EXPECT_EQ(Out[i].A[2], C.In.A[2]) << "texture coordinates are not moved";
			EXPECT_EQ(Out[i].B[3], C.In.B[3]);
		}
		EXPECT_EQ(RI.Blends[0], 3);
	}
}

TEST(ProceduralTexture, RainDropsLiveTheirLifeAndExpireOneByOne)
{
	URainDropShader* Rain = Make<URainDropShader>();
	Rain->MaxDrops = 3;
	Rain->Lifetime = 1.0f;
	Rain->AgeSpread = 0.5f;
	Rain->MinSize = 0.05f;
	Rain->MaxSize = 0.1f;
	Rain->Variants = 4;
	Rain->AnimFrames = 8;
	// Spawning draws random numbers, so the seed is set before the first Tick. The checks below
	// hold for the whole allowed range, not just for this seed.
	std::srand(7);
	Rain->Tick(nullptr, 0.0f);
	EXPECT_EQ(Rain->LiveDrops, 3);
	EXPECT_EQ(Rain->ActiveDrops, 3);
	for (INT i = 0; i < 3; ++i)
	{
		const FRainDrop& D = Rain->Drops(i);
		EXPECT_TRUE(D.Age >= 0.0f && D.Age <= 0.5f) << i;
		EXPECT_TRUE(D.Size >= 0.05f && D.Size <= 0.1f) << i;
		EXPECT_TRUE(D.Variant >= 0 && D.Variant < 4) << i;
	}

	// Lowering the wanted count removes drops as they expire, not at once.
	Rain->MaxDrops = 1;
	// Ages start at 0.5 at most, so after a step of 0.1 none is above 0.6 and no drop reaches the
	// lifetime of 1.
	Rain->Tick(nullptr, 0.1f);
	EXPECT_EQ(Rain->LiveDrops, 3);
	// A step of 4.9 is longer than a lifetime, so the three drops expire together and the count
	// can fall to the wanted 1.
	Rain->Tick(nullptr, 5.0f);
	EXPECT_EQ(Rain->LiveDrops, 1);
	// An earlier time ages nothing.
	const FLOAT Age = Rain->Drops(0).Age;
	// The clock runs back from 5.0 to 2.0. The age stays, yet LastTickTime follows, so the next
	// step is measured from 2.0.
	Rain->Tick(nullptr, 2.0f);
	EXPECT_EQ(Rain->Drops(0).Age, Age);
	EXPECT_EQ(Rain->LastTickTime, 2.0f);

	// A lifetime of 0 lives 0.0001: every drop expires at the next positive step.
	URainDropShader* Brief = Make<URainDropShader>();
	Brief->MaxDrops = 2;
	Brief->Variants = 1;
	Brief->Tick(nullptr, 0.0f);
	// Ages are set by hand to half the clamped lifetime. The step of 0.001 carries them past
	// 0.0001, and an age of 0 afterwards can only come from a new spawn.
	Brief->Drops(0).Age = 0.00005f;
	Brief->Drops(1).Age = 0.00005f;
	Brief->Tick(nullptr, 0.001f);
	EXPECT_EQ(Brief->Drops(0).Age, 0.0f) << "spawned anew with no age spread to draw from";
	EXPECT_EQ(Brief->ClampedLifetime(), 0.0001f);

	// A package asking for a flood of drops gets the cap.
	URainDropShader* Flood = Make<URainDropShader>();
	Flood->MaxDrops = 1 << 30;
	Flood->Tick(nullptr, 0.0f);
	EXPECT_EQ(Flood->LiveDrops, static_cast<INT>(URainDropShader::MAX_RAIN_DROPS));
}

TEST(ProceduralTexture, RainDropTilesAreTheSameOnTheSameSeed)
{
	UTexture* Sheet = Make<UTexture>();
	// Builds a new shader and texture for each call, so the seed is the only thing that differs
	// between runs. The lambda returns a value, so it can use EXPECT but not ASSERT, which returns
	// without one.
	auto Frame = [&](unsigned Seed) {
		URainDropShader* Rain = Make<URainDropShader>();
		Rain->Material = Sheet;
		Rain->MaxDrops = 16;
		Rain->Lifetime = 0.8f;
		Rain->AgeSpread = 0.2f;
		Rain->MinSize = 0.02f;
		Rain->MaxSize = 0.08f;
		Rain->Variants = 2;
		Rain->AnimFrames = 4;
		UProceduralTexture* T = Target();
		T->Shader = Rain;
		std::srand(Seed);
		// The last step is at 29/30, about 0.97 s, beyond the lifetime of 0.8 s. Drops therefore
		// expire and respawn on the way, and those random draws are covered too.
		for (INT Step = 0; Step < 30; ++Step) T->Tick(Step / 30.0f, nullptr);
		FTileRecorder RI;
		EXPECT_EQ(T->Render(&RI), 1);
		EXPECT_EQ(RI.CallsOf(FRenderCall::Clear).size(), 1u) << "the drops are drawn over a cleared target";
		EXPECT_EQ(RI.Sources.size(), 1u);
		EXPECT_EQ(RI.Blends.at(0), 1);
		return RI.Batches.empty() ? std::vector<FScreenLine>() : RI.Batches[0];
	};
	const std::vector<FScreenLine> A = Frame(11), B = Frame(11), C = Frame(12);
	// At least 16, not exactly: a drop that crosses an edge adds wrapped copies.
	ASSERT_GE(A.size(), 16u);
	ASSERT_EQ(A.size(), B.size());
	// Compares the floats bit for bit. The sizes are asserted equal first, because memcmp would
	// otherwise read past the shorter vector.
	EXPECT_EQ(0, std::memcmp(A.data(), B.data(), A.size() * sizeof(FScreenLine)));
	// A different size already proves a different frame, and the short circuit then keeps memcmp
	// from reading too far.
	EXPECT_TRUE(C.size() != A.size() || std::memcmp(A.data(), C.data(), A.size() * sizeof(FScreenLine)) != 0);
	for (const FScreenLine& L : A)
	{
		// Each tile is one cell of the 4 x 2 sheet.
		EXPECT_NEAR(L.B[2] - L.A[2], 0.25f, 1e-6f);
		// The four columns match AnimFrames and the two rows match Variants, so a cell is 1/4 wide
		// and 1/2 high.
		EXPECT_NEAR(L.B[3] - L.A[3], 0.5f, 1e-6f);
		EXPECT_TRUE(L.A[2] >= 0.0f && L.B[2] <= 1.0f + 1e-6f);
	}
}

TEST(ProceduralTexture, CleanerStampsAreDrawnOnceAndTheQueueKeepsItsMemory)
{
	UCleanerShader* Cleaner = Make<UCleanerShader>();
	Cleaner->Material = Make<UTexture>();
	Cleaner->UScale = Cleaner->VScale = 2048.0f;
	Cleaner->UOffset = 0.25f;
	// The sizes are read in pairs, one pair per brush: brush 0 has 0.1 and 0.2, brush 1 has 0.3
	// and 0.4.
	Cleaner->BrushSizes.AddItem(0.1f);
	Cleaner->BrushSizes.AddItem(0.2f);
	Cleaner->BrushSizes.AddItem(0.3f);
	Cleaner->BrushSizes.AddItem(0.4f);
	// AddStamp answers the index in the queue. Brushes -1 and 2 do not exist, but they are queued
	// all the same and take an index.
	EXPECT_EQ(Cleaner->AddStamp(1, 0.5f, 0.25f, 9.0f), 0);
	EXPECT_EQ(Cleaner->AddStamp(-1, 1.0f, 0.0f, 0.0f), 1);
	EXPECT_EQ(Cleaner->AddStamp(2, 0.0f, 0.0f, 0.0f), 2);
	EXPECT_FLOAT_EQ(Cleaner->PendingStamps(0).X, 0.75f);
	EXPECT_FLOAT_EQ(Cleaner->PendingStamps(0).Y, 0.75f) << "-(0.25) reduced to its fraction";
	// 1.0 + 0.25 = 1.25, of which the fraction 0.25 is kept.
	EXPECT_FLOAT_EQ(Cleaner->PendingStamps(1).X, 0.25f);

	UProceduralTexture* T = Target();
	T->Shader = Cleaner;
	FTileRecorder RI;
	EXPECT_EQ(T->Render(&RI), 1);
	EXPECT_TRUE(RI.CallsOf(FRenderCall::Clear).empty()) << "the cleaner draws over what is there";
	ASSERT_EQ(RI.Batches.size(), 1u);
	const std::vector<FScreenLine>& Tiles = RI.Batches[0];
	ASSERT_EQ(Tiles.size(), 3u);
	// Brush 1 is 0.3 wide, scaled by 2048 and centred on x = 0.75, so the left edge lies at 0.75 -
	// 307.2 = -306.45. Far outside the target as it is, the stamp still gives a single tile:
	// stamps are not wrapped.
	EXPECT_FLOAT_EQ(Tiles[0].A[0], 0.75f - 2048.0f * 0.3f / 2.0f);
	// With two brushes each takes half of the sheet's width, and brush 1 has the right half.
	EXPECT_FLOAT_EQ(Tiles[0].A[2], 0.5f);
	EXPECT_FLOAT_EQ(Tiles[0].B[2], 1.0f);
	EXPECT_EQ(Tiles[1].A[0], Tiles[1].B[0]) << "an unknown brush draws an empty rectangle";
	EXPECT_EQ(Tiles[2].A[1], Tiles[2].B[1]);
	EXPECT_EQ(RI.Blends[0], 2);
	EXPECT_EQ(Cleaner->PendingStamps.Num(), 0);
	EXPECT_GE(Cleaner->PendingStamps.Max(), 3) << "the queue's memory stays";

	// With nothing queued it answers whether the target needs no clear.
	EXPECT_TRUE(Cleaner->Render(&RI, T));
	// The new surface asks for a clear, so the same empty queue now gives the opposite answer.
	T->RenderTarget->OnTargetCreated();
	EXPECT_FALSE(Cleaner->Render(&RI, T));
}
