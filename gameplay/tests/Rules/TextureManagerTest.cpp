// The texture manager: entries drawn at the canvas's pen with their texel
// rectangle shifted, a negative or missing index drawing nothing, and the
// entry natives answering whole texels.
#include "gameplay/Rules/ETextureManager.h"

#include "EngineTestSupport.h"
#include "ScriptTestSupport.h"

#include "core/Object/NativeRegistry.h"
#include "core/Object/NativeTables.h"
#include "core/Object/UnObjectTable.h"
#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"
#include "core/Script/ScriptTokens.h"
#include "engine/Canvas/UnCanvas.h"
#include "engine/Render/Texture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
	// The arguments of one DrawTile call that the tests compare; the last three are not kept.
	struct FDrawnTile
	{
		UMaterial* Material;
		FLOAT X, Y, XL, YL, U, V, UL, VL;
	};
}

// Keeps the tiles it is asked to draw.
class UTextureManagerTestCanvas : public UCanvas
{
	DECLARE_CLASS(UTextureManagerTestCanvas, UCanvas, 0, GameplayTest)
	std::vector<FDrawnTile> Tiles;
	void DrawTile(UMaterial* Material, FLOAT X, FLOAT Y, FLOAT XL, FLOAT YL, FLOAT U, FLOAT V, FLOAT UL, FLOAT VL, FLOAT, const FPlane&, const FPlane&) override
	{
		Tiles.push_back({Material, X, Y, XL, YL, U, V, UL, VL});
	}
};
IMPLEMENT_CLASS(UTextureManagerTestCanvas)

class TextureManagerTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The object system has to run before anything can be constructed.
		enginetest::StartObjectSystem();
		Manager = static_cast<UETextureManager*>(UObject::ConstructObject(UETextureManager::StaticClass(), GTransientPackage));
		Canvas = static_cast<UTextureManagerTestCanvas*>(UObject::ConstructObject(UTextureManagerTestCanvas::StaticClass(), GTransientPackage));
		Texture = static_cast<UMaterial*>(UObject::ConstructObject(UTexture::StaticClass(), GTransientPackage));
		Canvas->DrawStyle = 1;
		// The origin and the spacing are set so that each shows up in the results: the origin in
		// where the tile lands, the spacing in how far the pen moves.
		Canvas->OriginX = 100.0f;
		Canvas->SpacingX = 2.0f;
		// The fractions matter: 12.75 and 16.9 tell cutting off, which gives 12 and 16, from
		// rounding, which would give 13 and 17.
		Add(TEXT("Reticle"), Texture, 12.75f, 3.5f, 16.9f, 8.2f);
		Add(TEXT("Untextured"), nullptr, 1.0f, 1.0f, 1.0f, 1.0f);
	}
	void TearDown() override
	{
		delete Canvas;
		delete Manager;
	}
	void Add(const TCHAR* Name, UMaterial* M, FLOAT U, FLOAT V, FLOAT UL, FLOAT VL)
	{
		FTextureEntry E;
		E.Name = Name;
		E.Texture = M;
		E.U = U;
		E.V = V;
		E.UL = UL;
		E.VL = VL;
		Manager->Entries.AddItem(E);
	}
	// One native call as script makes it; the unread code tells whether it read exactly its parameters.
	INT Call(FScriptAssembler& Code, void* Result = nullptr)
	{
		// The end mark goes in before the frame takes the data and the size, which fix the range
		// it may read.
		Code.EndParms();
		FScriptFrame Frame(nullptr, Manager, Code.Data(), Code.Size(), 0, nullptr);
		Frame.Step(Manager, Result);
		EXPECT_FALSE(Frame.Halted);
		// 0 means the native read all of its parameters; anything left over would be run as the
		// next instruction of a script.
		return static_cast<INT>(Frame.CodeEnd - Frame.Code);
	}
	UETextureManager* Manager = nullptr;
	UTextureManagerTestCanvas* Canvas = nullptr;
	UMaterial* Texture = nullptr;
};

TEST_F(TextureManagerTest, AnEntryIsDrawnAtThePenWithItsRectangleShiftedAndThePenMovesOn)
{
	const struct
	{
		const char* What;
		INT Index;
		bool bDraws;
		FLOAT PenAfter;
	} Cases[] = {
		{"a textured entry", 0, true, 10.0f + 2.0f + 30.0f},
		{"a negative index", -1, false, 10.0f},
		{"an index past the end", 2, false, 10.0f},
		{"an entry without a texture", 1, false, 10.0f},
	};
	for (const auto& C : Cases)
	{
		Canvas->Tiles.clear();
		Canvas->PenX = 10.0f;
		Canvas->PenY = 4.0f;
		// The index comes back as it was given, even when nothing is drawn, so the answer does not
		// tell whether there was a tile.
		EXPECT_EQ(Manager->DrawEntry(Canvas, C.Index, 30.0f, 20.0f, 1.0f, 2.0f, 5.0f, 6.0f), C.Index) << C.What;
		ASSERT_EQ(Canvas->Tiles.size(), C.bDraws ? 1u : 0u) << C.What;
		// Only a drawn tile moves the pen, by the spacing and the width: 10 + 2 + 30 = 42.
		// Otherwise it stays at 10.
		EXPECT_FLOAT_EQ(Canvas->PenX, C.PenAfter) << C.What;
		if (!C.bDraws) continue;
		const FDrawnTile& T = Canvas->Tiles[0];
		EXPECT_EQ(T.Material, Texture);
		EXPECT_FLOAT_EQ(T.X, 110.0f) << "the pen counts from the origin";
		EXPECT_FLOAT_EQ(T.Y, 4.0f);
		EXPECT_FLOAT_EQ(T.XL, 30.0f);
		EXPECT_FLOAT_EQ(T.YL, 20.0f);
		// The entry's corner plus the shift of the call: 12.75 + 1 = 13.75, and 3.5 + 2 = 5.5 for
		// V. The size of 5 by 6 comes from the call and not from the entry's 16.9 by 8.2.
		EXPECT_FLOAT_EQ(T.U, 13.75f);
		EXPECT_FLOAT_EQ(T.V, 5.5f);
		EXPECT_FLOAT_EQ(T.UL, 5.0f);
		EXPECT_FLOAT_EQ(T.VL, 6.0f);
	}
}

TEST_F(TextureManagerTest, TheDrawNativeReadsItsCanvasAndDrawsThroughTheManager)
{
	FScriptAssembler Code;
	// Parameters go in the order the native reads them: the canvas, the entry index, then the
	// tile's width and height, the shift and the texel size.
	Code.Native(1305).Token(EX_ObjectConst).Int(static_cast<INT>(scripttest::H(Canvas))).IntConst(0);
	for (FLOAT F : {8.0f, 9.0f, 0.0f, 0.0f, 4.0f, 4.0f}) Code.FloatConst(F);
	EXPECT_EQ(Call(Code), 0);
	ASSERT_EQ(Canvas->Tiles.size(), 1u);
	// The shift is 0 here, so the entry's own 12.75 comes through whole; drawing does not cut the
	// fraction off.
	EXPECT_FLOAT_EQ(Canvas->Tiles[0].U, 12.75f);
	EXPECT_FLOAT_EQ(Canvas->Tiles[0].XL, 8.0f);
}

TEST_F(TextureManagerTest, TheEntryNativesAnswerWholeTexelsAndZeroForNoEntry)
{
	const struct
	{
		INT Native, Index, Expected;
	} Cases[] = {
		{1309, 0, 12}, {1310, 0, 3}, {1307, 0, 16}, {1308, 0, 8},
		{1309, -1, 0}, {1310, 2, 0}, {1307, 7, 0}, {1308, -5, 0},
	};
	for (const auto& C : Cases)
	{
		FScriptAssembler Code;
		Code.Native(C.Native).IntConst(C.Index);
		// Starts at a value that no row expects, so a native that wrote no result would be
		// noticed.
		INT Answer = -99;
		EXPECT_EQ(Call(Code, &Answer), 0) << C.Native;
		EXPECT_EQ(Answer, C.Expected) << C.Native << " " << C.Index;
	}
	// The five out parameters are read, whatever the index.
	for (INT Index : {0, 9})
	{
		FScriptAssembler Code;
		// Constants stand where the out parameters go, so there is no variable to check; the test
		// is about the code being read to its end. Index 9 has no entry, and leaving early there
		// would strand the script among the parameters.
		Code.Native(1306).IntConst(Index).Token(EX_NoObject);
		for (INT i = 0; i < 4; ++i) Code.FloatConst(0.0f);
		EXPECT_EQ(Call(Code), 0) << Index;
	}
}

TEST_F(TextureManagerTest, TheSolidEntryIsFoundOnlyWhenItExists)
{
	// The manager holds two entries, so 2 is the first index past the end and -1 the last one
	// before the start.
	const struct { INT Solid; bool bFound; } Cases[] = {{0, true}, {-1, false}, {2, false}};
	for (const auto& C : Cases)
	{
		Manager->SolidEntry = C.Solid;
		EXPECT_EQ(Manager->SolidFill() != nullptr, C.bFound) << C.Solid;
	}
}

TEST(TextureManagerNatives, EveryIndexHasItsOwnHandler)
{
	// Placeholders are registered first, since the checks below are about them not standing in for
	// these six natives.
	appRegisterNativePlaceholders();
	for (INT Index = 1305; Index <= 1310; ++Index)
	{
		EXPECT_NE(GNativeFunctions[Index], &execBadToken) << Index;
		// -1 means the handler belongs to no placeholder row, so the index is served by a function
		// of its own.
		EXPECT_EQ(appNativePlaceholderRow(GNativeFunctions[Index]), -1) << Index;
		EXPECT_NE(appFindNativeRegistration(Index), nullptr) << Index;
	}
}
