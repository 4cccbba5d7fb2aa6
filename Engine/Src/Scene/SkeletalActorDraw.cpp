// A mesh actor's record handed to its skeletal instance: the pose of the
// frame is built at the actor's placement, then the instance draws it in the
// viewing player's render mode.
#include "engine/Scene/DynamicActor.h"

#include "engine/Scene/AttachedActors.h"
#include "engine/Scene/DrawLightFacts.h"

#include "engine/Anim/LightRanking.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Client/UnViewport.h"
#include "engine/Level/Actor.h"
#include "engine/Level/PlayerController.h"
#include "engine/Scene/SceneNode.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Light.h"
#include "engine/Level/Level.h"
#include "engine/Render/RenderInterface.h"
#include "engine/Session/UnEngine.h"

#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"

#include <algorithm>
#include <optional>

namespace
{
	enum : DWORD
	{
		// Second word: characters the character light follows, at full strength for the first kind.
		CHARLIGHT_FullStrength = AF2_IsPlayerPawn,
		CHARLIGHT_Dimmed = 0x00000040,
		// First word of the light: its record is made again for every view.
		CHARLIGHT_EveryView = 0x00000040,
	};

	// The device value of a frame without full lighting, in which characters take no part in shadows.
	constexpr DWORD DEVICE_NoCharacterShadows = 1;

	// Whether the characters of the drawing node's session receive and cast
	// shadows: none in a local split-screen session, none in the device's
	// shadowless mode, none that opt out; casting also as the player asks.
	void SetShadowFlags(FPrimitiveLightInfo& Sets, const AActor& Actor, const FLevelSceneNode& Node, FRenderInterface& RI,
		const APlayerController* Player)
	{
		const UEngine* Engine = Node.Level ? Node.Level->Engine : nullptr;
		const UBOOL DeviceShadows = RI.GetDeviceValue() != DEVICE_NoCharacterShadows;
		Sets.Flag52 = !(Engine && Engine->IsLocalCoop()) && !Actor.HasFlag3(AF3_NoShadowReceive) && DeviceShadows;
		Sets.Flag55 = !Actor.HasFlag3(AF3_NoShadowCast) && DeviceShadows && Player && (Player->ShadowOptions & PSO_CharacterShadows);
	}

	// The one light actor that stands for every character's light, kept for the run.
	ALight* CharacterLightActor()
	{
		static ALight* Light = nullptr;
		if (!Light)
		{
			Light = static_cast<ALight*>(UObject::ConstructObject(ALight::StaticClass(), GTransientPackage, FName(NAME_None)));
			if (!Light) return nullptr;
			Light->AddToRootSet();
			Light->ActorFlags1 |= CHARLIGHT_EveryView;
			Light->bLightOn = 1;
			Light->LightKind = 2;
		}
		return Light;
	}

	// The world place of the pose's first bone.
	FVector RootBoneLocation(USkeletalMeshInstance* Instance)
	{
		if (Instance->LocalFrames.Num() == 0) return Instance->MeshToWorld.Origin;
		return appComposeWithParent(Instance->LocalFrames(0), Instance->MeshToWorld).Origin;
	}
}

FLightParams appCharacterLightParams(const ALevelInfo& Info, UBOOL FullStrength)
{
	FLightParams P;
	P.Kind = 2;
	P.State = 1;
	// Characters of the second kind get three tenths of the level's brightness.
	P.Brightness = FullStrength ? Info.CharacterLightBrightness : static_cast<BYTE>(Info.CharacterLightBrightness * 0.3f);
	P.Hue = Info.CharacterLightHue;
	P.Saturation = Info.CharacterLightSaturation;
	P.Radius = Info.CharacterLightDistance;
	return P;
}

void FActorDrawHooks::RenderMesh(FDynamicActor& Record, const FActorDrawArgs& Args)
{
	AActor* Actor = Record.Actor;
	if (!Actor || !Actor->Mesh || !Args.Node || !Args.RI) return;
	USkeletalMeshInstance* Instance = Cast<USkeletalMeshInstance>(Actor->Mesh->MeshGetInstance(Actor));
	if (!Instance) return;
	FOwnerLoan Lent(Instance, Actor->AnimPlacement());
	Instance->GetFrame(Actor, Args.Node);
	const APlayerController* Player =
		Args.Node->Viewport && Args.Node->Viewport->Viewport ? Cast<APlayerController>(Args.Node->Viewport->Viewport->Actor) : nullptr;
	// The record's lights and the ambient of its zones light the character.
	FPrimitiveLightInfo Sets;
	Args.ShadowLights.FillLightSets(Sets);
	const FColor& A = Record.AmbientColour;
	Sets.Ambient = FPlane(A.R / 255.f, A.G / 255.f, A.B / 255.f, A.A / 255.f);
	// A character takes the level's character light over its head, on the eye's side.
	std::optional<FSceneLight> CharacterLight;
	const ALevelInfo* Info = Actor->LevelInfo;
	const FVector Root = RootBoneLocation(Instance);
	if (Info && (Actor->HasFlag2(CHARLIGHT_FullStrength) || Actor->HasFlag2(CHARLIGHT_Dimmed)))
		if (ALight* Light = CharacterLightActor())
		{
			Light->Location = FVector(Args.Node->ViewOrigin.X, Args.Node->ViewOrigin.Y, Root.Z + Info->CharacterLightHeight);
			Light->LightRadius = Info->CharacterLightDistance;
			const FLightParams Params = appCharacterLightParams(*Info, Actor->HasFlag2(CHARLIGHT_FullStrength));
			// Ranked among the character's lights by the brightness it is drawn with.
			Light->LightBrightness = Params.Brightness;
			CharacterLight.emplace(Light, Params, 1.f);
			CharacterLight->Radius = Info->CharacterLightDistance;
			// In front of both point lists: it lights the character and gives it its highlight.
			for (std::vector<FSceneLight*>* List : {&Sets.ListC, &Sets.SecondPointLights}) List->insert(List->begin(), &*CharacterLight);
		}
	SetShadowFlags(Sets, *Actor, *Args.Node, *Args.RI, Player);
	Sets.BeyondFog = appIsBeyondFog(Args.RI, Args.Node, Player, Record.BoundingSphere);
	appApplyZoneFade(appActorZone(Actor), Sets);
	appRankLightsA(Sets.ListC.data(), static_cast<INT>(Sets.ListC.size()), Root);
	appRankLightsB(Sets.SecondPointLights.data(), static_cast<INT>(Sets.SecondPointLights.size()), Root);
	Instance->Render(Args.Node, Args.RI, Player ? Player->RenderMode : 0, Record.ActorFlags, &Sets, Args.Defer);
}
