// The terrain tools over a terrain that keeps what they write: the twelve
// tools, their arithmetic on heights and alphas, the bit arrays and the boxes.
#include "engine/Level/TerrainEditTools.h"

#include "core/Base/Hashes.h"
#include "../EngineTestSupport.h"

#include <gtest/gtest.h>
#include <map>
#include <utility>

using enginetest::Narrow;

namespace
{
	// A 5-by-5 terrain whose heights and layer-0 alphas are kept in maps.
	class FRecordingTerrain : public FTerrainEditTarget
	{
	public:
		FRecordingTerrain()
		{
			// Both bit arrays hold one zeroed element, which is enough for the 25 quads of a
			// 5-wide map: quad (X, Y) uses bit X + Y * 5, so the last one, (4, 4), is bit 24. The
			// two quad sizes differ so that a mix-up of X and Y shows in the tests of boxes.
			HeightmapWidth = 5;
			QuadSizeX = 64.f;
			QuadSizeY = 32.f;
			QuadVisibility.AddZeroed(1);
			EdgeTurn.AddZeroed(1);
		}
		// The map's operator[] makes a zero entry for a vertex that was not set, so a tool may
		// read neighbours beyond the edge and gets 0 there. Layers other than 0 also read as 0.
		INT GetLayerAlpha(INT Layer, INT X, INT Y) override { return Layer == 0 ? Alpha[{X, Y}] : 0; }
		void SetLayerAlpha(INT Layer, INT X, INT Y, BYTE A) override
		{
			// OnLayer sets LayerNumber to 1, yet the writes must arrive here as layer 0: the tools
			// count layers from 1 because their 0 stands for the height map.
			EXPECT_EQ(Layer, 0);
			Alpha[{X, Y}] = A;
			// Heights and alphas share this counter, so an unchanged count proves that neither was
			// written.
			++Writes;
		}
		INT GetHeight(INT X, INT Y) override { return Height[{X, Y}]; }
		void SetHeight(INT X, INT Y, _WORD H) override
		{
			Height[{X, Y}] = H;
			++Writes;
		}
		// Offsets adds up over calls and the heights in the map stay as they are; a test reads the
		// sum instead of a height.
		void OffsetSelectedHeights(FLOAT Offset) override { Offsets += Offset; }
		void SetVertexColor(INT X, INT Y, FColor C) override { Colors[{X, Y}] = C; }
		void SelectVertices(const FBox& Box) override { Selections.push_back(Box); }
		void Update() override { ++Updates; }
		FTerrainEditTexture* GetLayerAlphaTexture(INT) override { return &AlphaTexture; }
		FTerrainEditTexture* GetColorTexture() override { return &ColorTexture; }
		FTerrainLayerTransform* GetLayerTransform(INT Layer) override { return Layer == 0 ? &Transform : nullptr; }

		// Appends without looking for duplicates, so choosing a vertex twice in one selection
		// would make a tool visit it twice.
		void Select(INT X, INT Y, FLOAT Weight = 1.f)
		{
			FTerrainSelectedVertex V;
			V.X = X;
			V.Y = Y;
			V.Weight = Weight;
			Selected.AddItem(V);
		}

		// These two return references, so a test can set a starting value as well as read a
		// result. Values set this way bypass Writes.
		INT& AlphaAt(INT X, INT Y) { return Alpha[{X, Y}]; }
		INT& HeightAt(INT X, INT Y) { return Height[{X, Y}]; }
		FColor ColorAt(INT X, INT Y) { return Colors[{X, Y}]; }

		std::map<std::pair<INT, INT>, INT> Alpha, Height;
		std::map<std::pair<INT, INT>, FColor> Colors;
		std::vector<FBox> Selections;
		FLOAT Offsets = 0.f;
		INT Updates = 0, Writes = 0;
		FTerrainEditTexture AlphaTexture, ColorTexture;
		FTerrainLayerTransform Transform;
	};

	// GoogleTest builds a new fixture for each test, so the maps, counters and tool settings start
	// fresh and no test depends on another's edits.
	class TerrainEditToolsTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			enginetest::StartObjectSystem();
			Tools.Init();
			Tools.SetTerrain(&Terrain);
		}
		void OnLayer()
		{
			// Number 1 means the terrain's layer 0. Tests go back to the height map by setting
			// LayerNumber to 0 again.
			Tools.LayerNumber = 1;
			Tools.LayerTexture = &Terrain.AlphaTexture;
		}
		void Apply(INT ToolID, UBOOL Primary)
		{
			// Applies with nothing selected, since choosing the tool has just emptied the
			// selection. It suits edits that do not go vertex by vertex, such as offsetting the
			// height map.
			Tools.SetCurrentTool(ToolID);
			// A failed ASSERT leaves just this helper, not the calling test, but it does keep
			// Apply from running on the wrong tool.
			ASSERT_EQ(Tools.CurrentToolID, ToolID);
			Tools.CurrentTool->Apply(Primary);
		}
		// Selecting a tool empties the terrain's selection, so vertices are chosen after it.
		void ApplyTo(INT ToolID, UBOOL Primary, std::initializer_list<std::pair<INT, INT>> Vertices, FLOAT Weight = 1.f)
		{
			// One weight serves the whole list of vertices; a test that needs mixed weights has to
			// call Terrain.Select itself.
			Tools.SetCurrentTool(ToolID);
			for (const auto& V : Vertices) Terrain.Select(V.first, V.second, Weight);
			Tools.CurrentTool->Apply(Primary);
		}

		FTerrainEditTools Tools;
		FRecordingTerrain Terrain;
	};

	TEST_F(TerrainEditToolsTest, InitMakesTheTwelveToolsOnceWithToolZeroCurrent)
	{
		// SetUp has already called Init, so this is the second call; a count that is still 12
		// shows that it added no duplicates.
		Tools.Init();
		ASSERT_EQ(Tools.Tools.Num(), 12);
		// List position and ToolID differ: position 1 holds tool 8 and position 7 holds tool 9.
		// Tools(i) takes a position, while SetCurrentTool takes an ID.
		const INT Ids[] = {0, 8, 1, 10, 2, 3, 4, 9, 11, 5, 6, 7};
		for (INT i = 0; i < 12; ++i) EXPECT_EQ(Tools.Tools(i)->ToolID, Ids[i]) << i;
		EXPECT_EQ(Tools.CurrentTool, Tools.Tools(0));
		EXPECT_EQ(Narrow(Tools.GetNameForDesc(TEXT("edge turn"))), "EDGETURN");
		EXPECT_EQ(Narrow(Tools.GetNameForDesc(TEXT("Erase"))), "NONE");
		EXPECT_EQ(Tools.Tools(7)->Options[6], 0) << "the visibility tool's own flags";
		EXPECT_EQ(Tools.CircleTexture, nullptr) << "not loaded";

		Tools.SetCurrentTool(3);
		Tools.SetCurrentTool(99);
		EXPECT_EQ(Tools.CurrentToolID, 3) << "an unknown tool keeps the previous one";
	}

	TEST_F(TerrainEditToolsTest, PaintingAddsAndErasesAlphaWithinTheByte)
	{
		OnLayer();
		// With the default adjust of 32 the three edits are 250 + 32 = 282, held at 255; 10 - 32 =
		// -22, held at 0; and 100 + 16 = 116. Without the clamp the first two would wrap when
		// narrowed to a byte.
		Terrain.AlphaAt(1, 1) = 250;
		Terrain.AlphaAt(2, 1) = 10;
		Terrain.AlphaAt(3, 1) = 100;
		ApplyTo(1, 1, {{1, 1}});
		EXPECT_EQ(Terrain.AlphaAt(1, 1), 255);
		ApplyTo(1, 0, {{2, 1}});
		EXPECT_EQ(Terrain.AlphaAt(2, 1), 0);
		ApplyTo(1, 1, {{3, 1}}, 0.5f);
		EXPECT_EQ(Terrain.AlphaAt(3, 1), 116) << "32 x 0.5 added";
		// Three edits with two prepares each give 6, and each edit ends in a single update of the
		// terrain.
		EXPECT_EQ(Terrain.AlphaTexture.Prepares, 6) << "prepared before and after each edit";
		EXPECT_TRUE(Terrain.AlphaTexture.Modified);
		EXPECT_EQ(Terrain.Updates, 3);

		// From here the same tool works on the height map: 50 x 0.01 x 32 = 16, with a minus sign
		// for the primary button. It goes out as one offset call, so no vertex has to be selected
		// here.
		Tools.LayerNumber = 0;
		Tools.Strength = 50;
		Apply(1, 1);
		EXPECT_FLOAT_EQ(Terrain.Offsets, -16.f) << "the height map is lowered by strength x 0.01 x adjust when primary";
	}

	TEST_F(TerrainEditToolsTest, PerToolSettingsTakeTheToolsOwnStrengthAndAdjust)
	{
		OnLayer();
		Tools.Adjust = 10;
		Tools.SetCurrentTool(1);
		// The tool's own 40 is ignored at first: the shared 10 takes the alpha from 0 to 10. Once
		// the per-tool flag is on, the second apply adds 40 and gives 50.
		Tools.CurrentTool->Adjust = 40;
		// The vertex stays selected for both applies because no tool is chosen in between.
		Terrain.Select(0, 0);
		Tools.CurrentTool->Apply(1);
		EXPECT_EQ(Terrain.AlphaAt(0, 0), 10);
		Tools.bPerToolSettings = 1;
		Tools.CurrentTool->Apply(1);
		EXPECT_EQ(Terrain.AlphaAt(0, 0), 50);
	}

	TEST_F(TerrainEditToolsTest, SmoothingReadsEveryOldValueBeforeWriting)
	{
		// A single peak of 900 among zeros: both neighbours see the peak's old height.
		Terrain.HeightAt(2, 2) = 900;
		// The mean covers the 3-by-3 block around a vertex, so each of the two gets 900 / 9 = 100.
		// If (2, 2) were written before (3, 2) was read, the second block would hold 100 instead
		// of 900 and its mean would be 11.
		ApplyTo(2, 1, {{2, 2}, {3, 2}});
		EXPECT_EQ(Terrain.HeightAt(2, 2), 100);
		EXPECT_EQ(Terrain.HeightAt(3, 2), 100) << "the mean holds the old peak, not the smoothed one";
		EXPECT_EQ(Terrain.Updates, 1);

		OnLayer();
		// The block's mean is 90 / 9 = 10, and strength 50 goes half the distance: 90 + (10 - 90)
		// x 0.5 = 50.
		Terrain.AlphaAt(1, 1) = 90;
		Tools.Strength = 50;
		ApplyTo(2, 1, {{1, 1}});
		EXPECT_EQ(Terrain.AlphaAt(1, 1), 50) << "half-way from 90 to the mean of 10";
	}

	TEST_F(TerrainEditToolsTest, NoiseStaysWithinItsRangeAndAnAdjustOfZeroAddsNone)
	{
		appSeedSRand(7);
		// Twenty vertices fill rows 0 to 3 of the map; row 4 is left out.
		for (INT i = 0; i < 20; ++i) Terrain.HeightAt(i % 5, i / 5) = 1000;
		Tools.SetCurrentTool(3);
		for (INT i = 0; i < 20; ++i) Terrain.Select(i % 5, i / 5);
		Tools.CurrentTool->Apply(1);
		for (INT i = 0; i < 20; ++i)
		{
			const INT H = Terrain.HeightAt(i % 5, i / 5);
			// The range is half-open: with an adjust of 32 a height of 1000 may become anything
			// from 968 to 1031.
			EXPECT_GE(H, 1000 - 32);
			EXPECT_LT(H, 1000 + 32);
		}
		Tools.Adjust = 0;
		Tools.CurrentTool->Apply(1);
		// Vertex (0, 0) is still among the selected ones, so the apply does reach it and an
		// unchanged 5 means that zero noise was added.
		Terrain.HeightAt(0, 0) = 5;
		Tools.CurrentTool->Apply(1);
		EXPECT_EQ(Terrain.HeightAt(0, 0), 5);

		OnLayer();
		// Adjust is still 0 and the vertex still selected. For the alpha the test checks just the
		// bounds 0 to 127, not an exact value.
		Terrain.AlphaAt(0, 0) = 0;
		Tools.CurrentTool->Apply(1);
		EXPECT_GE(Terrain.AlphaAt(0, 0), 0);
		EXPECT_LE(Terrain.AlphaAt(0, 0), 127);
	}

	TEST_F(TerrainEditToolsTest, FlattenAndColorWriteTheSetsValues)
	{
		Tools.FlattenHeight = 4321;
		ApplyTo(4, 1, {{0, 0}, {4, 4}});
		EXPECT_EQ(Terrain.HeightAt(0, 0), 4321);
		EXPECT_EQ(Terrain.HeightAt(4, 4), 4321);
		OnLayer();
		// The first flatten already raised the count, so the test compares with a remembered value
		// rather than with 0.
		const INT Writes = Terrain.Writes;
		ApplyTo(4, 1, {{1, 1}});
		EXPECT_EQ(Terrain.Writes, Writes) << "flatten works on the height map only";

		// LayerTexture still points to the alpha texture that OnLayer set; with LayerNumber at 0
		// the colour texture is marked as modified all the same.
		Tools.LayerNumber = 0;
		Tools.PaintColor = FColor(1, 2, 3, 4);
		ApplyTo(10, 1, {{2, 3}});
		EXPECT_EQ(Terrain.ColorAt(2, 3), FColor(1, 2, 3, 4));
		EXPECT_TRUE(Terrain.ColorTexture.Modified) << "no layer: the colour texture is the one edited";
	}

	TEST_F(TerrainEditToolsTest, VisibilityAndEdgeTurnSetAndClearTheQuadsBit)
	{
		// Quad (2, 1) is bit 2 + 1 * 5 = 7. Below, (0, 3) and (1, 3) are bits 15 and 16, and the
		// secondary button clears the first while the second stays.
		ApplyTo(9, 1, {{2, 1}});
		EXPECT_EQ(Terrain.QuadVisibility(0), 1u << 7);
		ApplyTo(11, 1, {{0, 3}, {1, 3}});
		EXPECT_EQ(Terrain.EdgeTurn(0), (1u << 15) | (1u << 16));
		ApplyTo(11, 0, {{0, 3}});
		EXPECT_EQ(Terrain.EdgeTurn(0), 1u << 16);
		// These vertices work out to bits 204 and -1, both outside the 32 bits there are. Bit 7
		// from the first edit must survive, so the check also catches a stray clear.
		ApplyTo(9, 1, {{4, 40}, {-1, 0}});
		EXPECT_EQ(Terrain.QuadVisibility(0), 1u << 7) << "vertices beyond the bit array mark nothing";

		// The box reaches one quad from the location: 10 + 64 = 74 in X and 20 + 32 = 52 in Y,
		// while Z stays at 30.
		Tools.Location = FVector(10, 20, 30);
		const FBox Box = Tools.CurrentTool->GetBox();
		EXPECT_TRUE(Box.IsValid);
		EXPECT_EQ(Box.Max.X, 74.f);
		EXPECT_EQ(Box.Max.Y, 52.f);
		EXPECT_EQ(Box.Max.Z, 30.f);
	}

	TEST_F(TerrainEditToolsTest, TheTextureToolsMoveTheLayerAndRotationWraps)
	{
		OnLayer();
		Tools.SetCurrentTool(5);
		Tools.CurrentTool->MouseMove(2.f, -3.f);
		// Pan starts at 0 and scale at 1, and mouse movement is added to them: a scale move of
		// (0.5, 1) gives 1.5 and 2.
		EXPECT_EQ(Terrain.Transform.UPan, 2.f);
		EXPECT_EQ(Terrain.Transform.VPan, -3.f);
		Tools.SetCurrentTool(7);
		Tools.CurrentTool->MouseMove(0.5f, 1.f);
		EXPECT_EQ(Terrain.Transform.UScale, 1.5f);
		EXPECT_EQ(Terrain.Transform.VScale, 2.f);
		Tools.SetCurrentTool(6);
		// Rotation follows the Y movement alone, so the 100 in X has no effect. A full turn is
		// 65536: 0 - 10 wraps to 65526, and 20 more makes 65546, which wraps to 10.
		Tools.CurrentTool->MouseMove(100.f, -10.f);
		EXPECT_EQ(Terrain.Transform.Rotation, 65526.f);
		Tools.CurrentTool->MouseMove(0.f, 20.f);
		EXPECT_EQ(Terrain.Transform.Rotation, 10.f);
		Tools.LayerNumber = 0;
		Tools.CurrentTool->MouseMove(0.f, 20.f);
		EXPECT_EQ(Terrain.Transform.Rotation, 10.f) << "the height map has no texture to turn";
	}

	TEST_F(TerrainEditToolsTest, TheSelectBoxSpansItsCornersAndNeedsControlAndTheLeftButton)
	{
		Tools.SetCurrentTool(8);
		FTerrainEditTool* Select = Tools.CurrentTool;
		Tools.Location = FVector(5, 5, 5);
		Select->BeginBox(nullptr);
		EXPECT_EQ(Select->BoxStart.X, 0.f) << "no viewport, no keys held";
		// The other corner is the current location (5, 5, 5). The start is larger in X and Z but
		// smaller in Y, so the box comes out right only if minimum and maximum are sorted for each
		// axis separately.
		Select->BoxStart = FVector(40, -2, 9);
		Select->MouseMove(0, 0);
		Select->Apply(1);
		ASSERT_EQ(Terrain.Selections.size(), 1u);
		EXPECT_EQ(Terrain.Selections[0].Min.X, 5.f);
		EXPECT_EQ(Terrain.Selections[0].Max.X, 40.f);
		EXPECT_EQ(Terrain.Selections[0].Min.Y, -2.f);
		EXPECT_EQ(Terrain.Selections[0].Max.Z, 9.f);
		EXPECT_FALSE(Tools.Tools(0)->GetBox().IsValid) << "a tool without a box gives the location, not valid";
	}

	TEST_F(TerrainEditToolsTest, WithoutATerrainNothingHappensAndTheProgramsTerrainIsEmpty)
	{
		Tools.SetTerrain(nullptr);
		// Going through the list directly reaches every tool without choosing it, and each must
		// cope with the null terrain. The fixture's own terrain still exists, so its counter can
		// show that nothing got through.
		for (INT i = 0; i < Tools.Tools.Num(); ++i) Tools.Tools(i)->Apply(1);
		EXPECT_EQ(Terrain.Updates, 0);

		FTerrainEditTarget Empty;
		EXPECT_EQ(Empty.GetLayerAlpha(0, 1, 1), 1);
		EXPECT_EQ(Empty.GetHeight(1, 1), 0);
	}
}
