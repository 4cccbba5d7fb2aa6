// The mop: where in the floor's texture a point lies (and nothing where the
// map's indices or the material's size are not there), and the stamp it puts
// into the cleaner shader each tick it touches the floor it cleans.
#include "GameplayTestSupport.h"

#include "core/Math/CheckResult.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Render/FrameVisibilityListener.h"
#include "engine/Render/MaterialClasses.h"
#include "engine/Render/ProceduralShaders.h"
#include "engine/Render/Texture.h"
#include "engine/World/Model.h"
#include "gameplay/Objects/Mope.h"

#include <vector>

using gameplaytest::GameplayRoomTest;

// A floor material that keeps the frames it was told it is seen in.
class UMopeTestFloor : public UMaterial, public FFrameVisibilityListener
{
	DECLARE_CLASS(UMopeTestFloor, UMaterial, 0, GameplayTest)
	std::vector<UObject*> Frames;
	void NotifyVisibleIn(UObject* Frame) override { Frames.push_back(Frame); }
};
IMPLEMENT_CLASS(UMopeTestFloor)

class MopeTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		Mop = static_cast<AEMope*>(Place(AEMope::StaticClass(), FVector(0, 0, 0)));
		Floor = static_cast<UTexture*>(UObject::ConstructObject(UTexture::StaticClass(), GTransientPackage));
		Floor->USize = 256;
		Floor->VSize = 512;
		Mop->CleanMaterial = Floor;
		Shader = static_cast<UCleanerShader*>(UObject::ConstructObject(UCleanerShader::StaticClass(), GTransientPackage));
		Shader->UScale = Shader->VScale = 1.f;
		Mop->CleanerShader = Shader;
	}
	// A floor of one surface: its texture starts at (10, 20, 0), U along X and V along Y.
	UModel* HandModel()
	{
		UModel* M = static_cast<UModel*>(UObject::ConstructObject(UModel::StaticClass(), GTransientPackage));
		M->Points.AddItem(FVector(10, 20, 0));
		M->Vectors.AddItem(FVector(1, 0, 0));
		M->Vectors.AddItem(FVector(0, 1, 0));
		FBspSurface S;
		S.Material = Floor;
		S.Base = 0;
		S.TextureU = 0;
		S.TextureV = 1;
		M->Surfaces.AddItem(S);
		FBspNode N;
		N.Surface = 0;
		M->Nodes.AddItem(N);
		return M;
	}
	AEMope* Mop = nullptr;
	UTexture* Floor = nullptr;
	UCleanerShader* Shader = nullptr;
};

TEST_F(MopeTest, APointOfTheFloorIsFoundInItsTextureAndBadIndicesFindNothing)
{
	UModel* Hand = HandModel();
	UModel* RoomModel = Level->Model;
	Level->Model = Hand;
	struct FCase
	{
		const char* What;
		INT Node;
		INT Surface;
		INT Base;
		INT AxisU;
		UBOOL bOtherMaterial;
		INT Width;
		UBOOL bFound;
	};
	const FCase Cases[] = {
		{"the floor", 0, 0, 0, 0, 0, 256, 1},
		{"no node", -1, 0, 0, 0, 0, 256, 0},
		{"a node past the last", 1, 0, 0, 0, 0, 256, 0},
		{"a surface past the last", 0, 7, 0, 0, 0, 256, 0},
		{"a base past the last", 0, 0, 3, 0, 0, 256, 0},
		{"a texture axis past the last", 0, 0, 0, 9, 0, 256, 0},
		{"another material", 0, 0, 0, 0, 1, 256, 0},
		{"a material without a size", 0, 0, 0, 0, 0, 0, 0},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		Hand->Nodes(0).Surface = C.Surface;
		Hand->Surfaces(0).Base = C.Base;
		Hand->Surfaces(0).TextureU = C.AxisU;
		Hand->Surfaces(0).Material = C.bOtherMaterial ? nullptr : Floor;
		Floor->USize = C.Width;
		FLOAT U = -1.f, V = -1.f;
		EXPECT_EQ(Mop->FloorTextureCoordinates(C.Node, FVector(42, 84, 0), U, V), C.bFound);
		if (!C.bFound) continue;
		EXPECT_FLOAT_EQ(U, 32.f * 2048.f / 256.f);
		EXPECT_FLOAT_EQ(V, 64.f * 2048.f / 512.f);
	}
	Level->Model = RoomModel;
}

TEST_F(MopeTest, TheMopStampsTheFloorItCleansEachTickItTouchesIt)
{
	// The room's floor under the mop, as the mop's own trace meets it.
	FCheckResult Hit(1.f);
	Level->SingleLineCheck(Hit, Mop, Mop->Location - FVector(0, 0, 400), Mop->Location + FVector(0, 0, 10), 164);
	ASSERT_LT(Hit.Time, 1.f);
	ASSERT_GE(Hit.Item, 0);
	FBspSurface& Surface = Level->Model->Surfaces(Level->Model->Nodes(Hit.Item).Surface);
	UMaterial* WasMaterial = Surface.Material;
	Surface.Material = Floor;
	Mop->SetLocation(Hit.Location + FVector(0, 0, 30));

	EXPECT_TRUE(Mop->Tick(0.1f, 2));
	Mop->Tick(0.1f, 2);
	EXPECT_EQ(Shader->PendingStamps.Num(), 2) << "one stamp each tick";
	// A tick the gameplay object ends does not stamp.
	EXPECT_FALSE(Mop->Tick(0.1f, 1));
	EXPECT_EQ(Shader->PendingStamps.Num(), 2);
	for (const FCleanerStamp& S : Shader->PendingStamps)
	{
		EXPECT_EQ(S.BrushIndex, 0);
		EXPECT_EQ(S.StampExtra, 0.f);
		EXPECT_GE(S.X, 0.f);
		EXPECT_LT(S.X, 1.f);
	}

	// Lifted beyond its reach, or over a floor of another material, it stamps nothing.
	Mop->SetLocation(Hit.Location + FVector(0, 0, 60));
	Mop->Tick(0.1f, 2);
	EXPECT_EQ(Shader->PendingStamps.Num(), 2);
	Mop->SetLocation(Hit.Location + FVector(0, 0, 30));
	Surface.Material = WasMaterial;
	Mop->Tick(0.1f, 2);
	EXPECT_EQ(Shader->PendingStamps.Num(), 2);
}

TEST_F(MopeTest, ASeenMopTellsTheFloorItCleansOfTheFrame)
{
	UMopeTestFloor* Seen = static_cast<UMopeTestFloor*>(UObject::ConstructObject(UMopeTestFloor::StaticClass(), GTransientPackage));
	Mop->CleanMaterial = Seen;
	UObject* FrameA = UObject::ConstructObject(UObject::StaticClass(), GTransientPackage);
	UObject* FrameB = UObject::ConstructObject(UObject::StaticClass(), GTransientPackage);
	EXPECT_TRUE(Mop->IsInVisibleZones(FrameA, nullptr));
	// Unseen once: the floor does not hear of that frame.
	Mop->ActorFlags4 |= AF4_SkipNextVisibility;
	EXPECT_FALSE(Mop->IsInVisibleZones(FrameB, nullptr));
	EXPECT_EQ(Seen->Frames, (std::vector<UObject*>{FrameA}));
	// A plain texture is no listener and the mop is seen all the same.
	Mop->CleanMaterial = Floor;
	EXPECT_TRUE(Mop->IsInVisibleZones(FrameB, nullptr));
}
