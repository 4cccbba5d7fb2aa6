// Shared pieces of the actor drawing tests: a material whose pass answers a
// test sets, a recording interface that also keeps what the draws saw of the
// per-actor fade and the remote-view draws, a box mesh of one section per
// material, and a small scene (level, model with zones, player, viewport, node).
#pragma once

#include "engine/Scene/DynamicActor.h"
#include "engine/Scene/SceneNode.h"
#include "engine/Scene/StaticMeshDrawCallback.h"
#include "engine/Client/RecordingRenderInterface.h"
#include "engine/Client/UnViewport.h"
#include "engine/Level/Actor.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PlayerController.h"
#include "engine/Level/ZoneInfo.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Mesh/StaticMeshBox.h"
#include "engine/Render/MaterialClasses.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Texture.h"
#include "engine/World/Model.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"

#include "../World/WorldTestSupport.h"

#include <initializer_list>
#include <vector>

namespace drawtest
{
	// What a section's callback carried when its material drew it.
	struct FSectionDrawSeen
	{
		INT PassKind, FillMode;
		BYTE RenderGroup;
		UBOOL UsesInstanceColors;
	};

	// A material whose answers the test sets; it draws as the static mesh pass.
	class UDrawTestMaterial : public URenderedMaterial
	{
		DECLARE_CLASS(UDrawTestMaterial, URenderedMaterial, CLASS_Transient, EngineTest)
	public:
		UBOOL Renderable = 1, Pass1 = 1, Translucent = 0, Opaque = 1, Glow = 0, DepthCapable = 1, Refuses = 0;
		UBitmapMaterial* Simple = nullptr;

		UBOOL IsRenderable() override { return Renderable; }
		UBOOL RenderFlag3() override { return Pass1; }
		UBOOL RenderFlag4() override { return Translucent; }
		UBOOL RenderFlag5() override { return Opaque; }
		UBOOL RenderFlag6() override { return Glow; }
		UBOOL RenderFlag7() override { return DepthCapable; }
		UBOOL QueryTargetFlag(FRenderInterface* RI) override { (void)RI; return Refuses; }
		UBitmapMaterial* GetSimpleBitmap(FSimpleBitmapFlags& Flags) override { (void)Flags; return Simple; }
		std::vector<FSectionDrawSeen> Seen;
		// The point lists the last section handed its lit pass.
		std::vector<FSceneLight*> LightsSeen, SecondLightsSeen;
		// Where the lights a character's last section was lit by stood, and how bright they were, strongest first.
		struct FCharacterLightSeen
		{
			FVector Location;
			BYTE Brightness;
			FLOAT Radius;
		};
		std::vector<FCharacterLightSeen> CharacterLightsSeen;
		// The projected lists the last static-mesh section was drawn with.
		std::vector<FSceneLight*> ProjectedSeen, SecondProjectedSeen;
		// The whole light information a character's last section was drawn with.
		FPrimitiveLightInfo CharacterInfoSeen;
		void SetOnRenderInterface(FRenderInterface* RI, FMaterialPassCallback* Callback) override
		{
			if (const auto* S = dynamic_cast<const FStaticMeshSectionCallback*>(Callback))
			{
				Seen.push_back({S->PassKind, S->FillMode, S->RenderGroup, S->UsesInstanceColors});
				LightsSeen = S->LightInfo ? S->LightInfo->ListC : std::vector<FSceneLight*>();
				SecondLightsSeen = S->LightInfo ? S->LightInfo->SecondPointLights : std::vector<FSceneLight*>();
				ProjectedSeen = S->LightInfo ? S->LightInfo->ProjectedLights : std::vector<FSceneLight*>();
				SecondProjectedSeen = S->LightInfo ? S->LightInfo->SecondProjectedLights : std::vector<FSceneLight*>();
			}
			else if (Callback->PassKind == 2 && Callback->PassData)
			{
				CharacterLightsSeen.clear();
				CharacterInfoSeen = *static_cast<const FPrimitiveLightInfo*>(Callback->PassData);
				for (const FSceneLight* L : static_cast<const FPrimitiveLightInfo*>(Callback->PassData)->ListC)
					if (L) CharacterLightsSeen.push_back({ L->Location, L->Params.Brightness, L->Radius });
			}
			RI->RenderSTMBasicMaterial(this, Callback);
		}
	};

	struct FOverrideDraw
	{
		const void* Texture;
		UObject* Holder;
		FLOAT Value;
		UBOOL Blend;
		FLOAT Ratio;
	};

	class FDrawRecorder : public FRecordingRenderInterface
	{
	public:
		// The fade in force at each world transform (one per mesh draw).
		std::vector<FActorFade> FadesAtDraw;
		std::vector<FLOAT> FacingSigns;
		std::vector<FOverrideDraw> Overrides;
		// The streams and index buffer of the last stream set.
		std::vector<FDeviceVertexStream*> Streams;
		FDeviceIndexBuffer* Indices = nullptr;

		void SetTransform(INT Kind, const FMatrix& Matrix, FLOAT LocalW, FLOAT FacingSign) override
		{
			if (Kind == TT_World)
			{
				FadesAtDraw.push_back(ActorFade);
				FacingSigns.push_back(FacingSign);
			}
			FRecordingRenderInterface::SetTransform(Kind, Matrix, LocalW, FacingSign);
		}
		void SetVertexStreams(FDeviceVertexStream** InStreams, INT Count, FDeviceIndexBuffer* InIndices, INT Base) override
		{
			Streams.assign(InStreams, InStreams + Count);
			Indices = InIndices;
			FRecordingRenderInterface::SetVertexStreams(InStreams, Count, InIndices, Base);
		}
		void DrawOverrideMaterial(FMaterialPassCallback* Callback, UTexture* Texture, UObject* Holder, FLOAT Value, UBOOL Blend, FLOAT Ratio) override
		{
			Overrides.push_back({Texture, Holder, Value, Blend, Ratio});
			Callback->Draw(this);
		}
		size_t Count(FRenderCall::EKind Kind) const { return CallsOf(Kind).size(); }
		// The material passes of one kind, by material.
		std::vector<const void*> PassMaterials(ERecordedPass Which) const
		{
			std::vector<const void*> Out;
			for (const FRenderCall* C : CallsOf(FRenderCall::MaterialPass))
				if (C->Args[0] == Which) Out.push_back(C->Object);
			return Out;
		}
	};

	template <class T> T* NewDrawObject()
	{
		return worldtest::NewObject<T>();
	}

	// An axis box of half size S with one section per material, the faces taking them in turn.
	inline UStaticMesh* BoxMesh(FLOAT S, std::initializer_list<UMaterial*> SectionMaterials)
	{
		UStaticMesh* Mesh = NewDrawObject<UStaticMesh>();
		std::vector<UMaterial*> Materials(SectionMaterials);
		TArray<FStaticMeshTriangle> Tris;
		appAddStaticMeshBox(Tris, S, Materials.data(), static_cast<INT>(Materials.size()));
		Mesh->Rebuild(Tris);
		return Mesh;
	}

	// How many times a frame's end was told to the interface.
	inline INT FrameEnds(const FRecordingRenderInterface& RI)
	{
		INT Ends = 0;
		for (const FRenderCall* C : RI.CallsOf(FRenderCall::ScreenPass)) Ends += C->Args[0] == RP_GameOverWaitScreen;
		return Ends;
	}

	// A level whose model has the given zones (0 the outside), one leaf per zone
	// number listed in Leaves, a player in render mode 5 viewing through a node at the origin.
	class FDrawScene
	{
	public:
		ULevel* Level = nullptr;
		ALevelInfo* Info = nullptr;
		UModel* Model = nullptr;
		UViewport* Viewport = nullptr;
		APlayerController* Player = nullptr;
		FSceneViewport SceneViewport;
		FLevelSceneNode* Node = nullptr;
		FDrawRecorder RI;

		FDrawScene()
		{
			Level = NewDrawObject<ULevel>();
			Info = NewDrawObject<ALevelInfo>();
			Info->Level = Level;
			Level->Actors.AddItem(Info);
			Model = NewDrawObject<UModel>();
			Level->Model = Model;
			Player = NewDrawObject<APlayerController>();
			Player->RenderMode = 5;
			Viewport = static_cast<UViewport*>(UObject::ConstructObject(UViewport::StaticClass(), GTransientPackage));
			Viewport->Actor = Player;
			SceneViewport.Viewport = Viewport;
			SceneViewport.Level = Level;
			SceneViewport.SizeX = SceneViewport.SizeY = 100;
			Node = new FLevelSceneNode(&SceneViewport);
			Node->Level = Level;
			Node->Model = Model;
		}
		~FDrawScene() { delete Node; }

		// A zone actor with this ambient, added as the model's next zone; its number.
		INT AddZone(BYTE Hue, BYTE Saturation, BYTE Brightness)
		{
			if (Model->Zones.Num() == 0) Model->Zones.AddZeroed();
			AZoneInfo* Zone = NewDrawObject<AZoneInfo>();
			Zone->AmbientHue = Hue;
			Zone->AmbientSaturation = Saturation;
			Zone->AmbientBrightness = Brightness;
			const INT Number = Model->Zones.AddZeroed();
			Model->Zones(Number).ZoneActor = Zone;
			return Number;
		}
		// A leaf of this zone; its index.
		INT AddLeaf(INT Zone)
		{
			FBspLeaf Leaf;
			Leaf.Zone = Zone;
			return Model->Leaves.AddItem(Leaf);
		}
		AActor* AddActor(UStaticMesh* Mesh = nullptr)
		{
			AActor* A = NewDrawObject<AActor>();
			A->Level = Level;
			A->LevelInfo = Info;
			A->StaticMesh = Mesh;
			A->DrawType = Mesh ? ADT_StaticMesh : 0;
			Level->Actors.AddItem(A);
			return A;
		}
		// One draw of the actor's record with no lights.
		void Draw(FDynamicActor& Record, INT Flag = 0, UBOOL Defer = 0)
		{
			Record.Render(Node, nullptr, FShadowLightLists(), nullptr, &RI, Flag, nullptr, 0, Defer);
		}
	};
}
