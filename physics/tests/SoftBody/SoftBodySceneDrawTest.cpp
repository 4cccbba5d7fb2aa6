// A soft body in the scene: the record of its owner hands the draw to the
// body, which draws its kind's mesh in the owner's frame in the viewing
// player's render mode, outlines its primitives when the player's show flags
// ask, and, drawn from the program's third frame on, keeps stepping.
#include "SoftBodyTestSupport.h"

#include "physics/SoftBody/SoftBodyKindActors.h"
#include "physics/SoftBody/SoftBodyKinds.h"

#include "engine/Client/RecordingRenderInterface.h"
#include "engine/Client/UnViewport.h"
#include "engine/Level/PlayerController.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Materials/BasicShaderMaterial.h"
#include "engine/Scene/DynamicActor.h"
#include "engine/Scene/SceneNode.h"
#include "core/Object/UnObjectTable.h"
#include "engine/Session/GameEngine.h"

#include <gtest/gtest.h>

#include <memory>

using softbodytest::FSoftBodyWorld;

namespace
{
	// A rope of four segments hanging at (0, 0, 500), seen by a player in render mode Mode.
	struct FDrawnRopeWorld : FSoftBodyWorld
	{
		UESBRope* Rope;
		APlayerController* Player;
		UViewport* Viewport;
		FSceneViewport SceneViewport;
		std::unique_ptr<FLevelSceneNode> Node;
		QWORD SavedFrame = GFrameCounter;

		explicit FDrawnRopeWorld(INT Mode) : FSoftBodyWorld(FVector(0.f, 0.f, 500.f), UESBRope::StaticClass(), AESBRopeActor::StaticClass())
		{
			Rope = static_cast<UESBRope*>(Body);
			Rope->InitRope(Owner, 6);
			AESBRopeActor* Actor = static_cast<AESBRopeActor*>(Owner);
			Actor->NumSegments = 4;
			Actor->Radius = 2.f;
			Actor->TextureLengthV = 40.f;
			BuildHangingRope(4, 20.f);
			Rope->Gravity = FVector(0.f, 0.f, -500.f);
			Player = static_cast<APlayerController*>(UObject::ConstructObject(APlayerController::StaticClass(), Level));
			Player->RenderMode = Mode;
			Viewport = static_cast<UViewport*>(UObject::ConstructObject(UViewport::StaticClass(), GTransientPackage));
			Viewport->Actor = Player;
			SceneViewport.Viewport = Viewport;
			SceneViewport.Level = Level;
			SceneViewport.SizeX = SceneViewport.SizeY = 100;
			Node = std::make_unique<FLevelSceneNode>(&SceneViewport);
			Node->Level = Level;
		}
		~FDrawnRopeWorld() { GFrameCounter = SavedFrame; }

		void Draw(FRecordingRenderInterface& RI, UBOOL bHitTesting = 0)
		{
			FDynamicActor Record(Owner);
			Record.Render(Node.get(), nullptr, FShadowLightLists(), nullptr, &RI, 0, nullptr, bHitTesting, 0);
		}
	};
}

TEST(SoftBodySceneDraw, TheOwnersRecordDrawsTheTubeInTheOwnersFrameWithoutAStepFirst)
{
	FDrawnRopeWorld W(5);
	GFrameCounter = 5;
	FRecordingRenderInterface RI;
	W.Draw(RI);
	// Never stepped: the mesh is built for the draw, in the owner's frame, not at the world's origin.
	const auto Streams = RI.CallsOf(FRenderCall::SetDynamicStream);
	ASSERT_EQ(Streams.size(), 1u);
	EXPECT_EQ(Streams[0]->Data.size(), 7u * (2 * 4 + 2) * sizeof(FSoftBodyVertex));
	const auto Worlds = RI.CallsOf(FRenderCall::SetTransform);
	ASSERT_FALSE(Worlds.empty());
	EXPECT_EQ(Worlds.back()->Matrix, W.Owner->GetLocalToWorldMatrix());
	// Without a material of its owner's a soft body draws plainly.
	EXPECT_EQ(RI.CallsOf(FRenderCall::DrawPlainMaterial).size(), 1u);
}

TEST(SoftBodySceneDraw, ADrawFromTheThirdFrameOnKeepsTheBodySteppingAndAHitTestDrawsNothing)
{
	const struct
	{
		const char* What;
		QWORD Frame;
		UBOOL bHitTesting;
		bool bSteps;
		size_t Streams;
	} Cases[] = {
		{"the program's second frame", 1, 0, false, 1},
		{"the third frame", 2, 0, true, 1},
		{"a hit test of a later frame", 9, 1, true, 0},
	};
	for (const auto& Case : Cases)
	{
		FDrawnRopeWorld W(5);
		W.Level->TimeSeconds = 20.0;
		GFrameCounter = Case.Frame;
		FRecordingRenderInterface RI;
		W.Draw(RI, Case.bHitTesting);
		EXPECT_EQ(RI.CallsOf(FRenderCall::SetDynamicStream).size(), Case.Streams) << Case.What;
		const FVector Before = W.Body->Particles(4).Position;
		W.Body->ConditionalStep();
		EXPECT_EQ(W.Body->Particles(4).Position != Before, Case.bSteps) << Case.What;
	}
}

TEST(SoftBodySceneDraw, ThePlayersShowFlagsOutlineTheBodysPrimitives)
{
	for (const DWORD Flags : {0u, static_cast<DWORD>(SBSHOW_Outlines)})
	{
		FDrawnRopeWorld W(7);
		W.Body->CollisionSpheres.AddItem(FSphere(FVector(0, 0, -40), 8.f));
		W.Player->ShowFlags = Flags;
		W.Owner->ActorMaterial = static_cast<UMaterial*>(UObject::ConstructObject(UGHX_basic_material::StaticClass(), W.Level));
		FRecordingRenderInterface RI;
		W.Draw(RI);
		// Mode 7 draws no mesh of a material: whatever the interface is handed are the outlines' lines.
		EXPECT_EQ(RI.CallsOf(FRenderCall::SetDynamicStream).empty(), Flags == 0) << Flags;
	}
}

namespace
{
	// Keeps what the plain draw's callback carried: the device's vertex layout and the light information.
	struct FCallbackNotingRI : FRecordingRenderInterface
	{
		INT Layout = -1;
		FPlane Ambient = FPlane(-1.f, -1.f, -1.f, -1.f);
		void RenderBasicMaterialPass(FMaterialPassCallback* Callback, UMaterial* Material) override
		{
			if (Callback)
			{
				Layout = Callback->PassKind;
				if (const auto* Lights = static_cast<const FPrimitiveLightInfo*>(Callback->PassData)) Ambient = Lights->Ambient;
			}
			FRecordingRenderInterface::RenderBasicMaterialPass(Callback, Material);
		}
	};
}

// The soft-body vertex is laid out as a static mesh's (position, 16-bit texture coordinates, three
// packed axes): the device reads it so, and the mesh is lit by the ambient of the owner's zones.
TEST(SoftBodySceneDraw, TheMeshReachesTheDeviceInTheStaticMeshLayoutWithTheRecordsAmbient)
{
	FDrawnRopeWorld W(5);
	FDynamicActor Record(W.Owner);
	Record.AmbientColour = FColor(51, 102, 204, 255);
	FCallbackNotingRI RI;
	Record.Render(W.Node.get(), nullptr, FShadowLightLists(), nullptr, &RI, 0, nullptr, 0, 0);
	EXPECT_EQ(RI.Layout, 1);
	EXPECT_NEAR(RI.Ambient.X, 0.2f, 1e-6f);
	EXPECT_NEAR(RI.Ambient.Y, 0.4f, 1e-6f);
	EXPECT_NEAR(RI.Ambient.Z, 0.8f, 1e-6f);
}
