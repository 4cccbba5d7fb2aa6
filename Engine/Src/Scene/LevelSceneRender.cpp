#include "engine/Scene/LevelSceneRender.h"

#include "engine/Scene/SceneVisit.h"

#include "engine/Scene/AttachedActors.h"
#include "engine/Scene/DrawPasses.h"
#include "engine/Scene/DerivedSceneNodes.h"
#include "engine/Scene/DynamicActor.h"
#include "engine/Scene/SceneLight.h"
#include "engine/Scene/ShadowLightViews.h"
#include "engine/Scene/SkyZoneViews.h"
#include "engine/Scene/ReflectionViews.h"
#include "engine/Render/ReflectionGroups.h"
#include "engine/Client/UnViewport.h"
#include "engine/Canvas/UnCanvas.h"
#include "engine/Level/Actor.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PlayerController.h"
#include "engine/Render/ProceduralTexture.h"
#include "engine/Render/RenderInterface.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/System/Clock.h"

#include <algorithm>
#include <vector>

namespace
{
	enum { SCENE_StackChunkSize = 65536 };
	FLevelSceneRender* GLevelSceneRender = nullptr;
}

FLevelSceneRender::FLevelSceneRender()
{
	Stack.Init(SCENE_StackChunkSize);
}

FLevelSceneRender::~FLevelSceneRender() = default;

void FLevelSceneRender::RenderCameraScene(UViewport* Viewport, FRenderInterface* RI, UObject* ViewActor, const FVector& Location,
	const FRotator& Rotation, FLOAT FieldOfView, UBOOL SecondPass)
{
	if (!Viewport || !RI) return;
	FSceneViewport View = FSceneViewport::From(Viewport);
	if (!View.Level || !View.Level->Model) return;
	// The frame is the scene the engine draws for the viewport. A camera scene
	// asked for while one is drawn, or while the interactions draw a screen of
	// their own (the load screen, a video), is a portal the canvas draws into
	// it: the interactions' drawing would start again from inside itself.
	View.FrameView = !SecondPass && Viewport->RenderingScene && CameraDepth == 0;
	FCameraSceneNode Camera(&View, Cast<AActor>(ViewActor), Location, Rotation, FieldOfView);
	++CameraDepth;
	Camera.Render(RI, 1, Viewport->HitTesting);
	--CameraDepth;
}

void FLevelSceneRender::DrawFrameStatistics(FSceneViewport& View)
{
	UViewport* Viewport = View.Viewport;
	if (!Viewport || GSecondsPerCycle <= 0.0) return;
	UCanvas* Canvas = Cast<UCanvas>(Viewport->Canvas);
	if (Canvas && !Stats.StatsFont) Stats.StatsFont = Stats.DefaultFont = Canvas->TextFont;
	const DWORD Stamp = static_cast<DWORD>(static_cast<QWORD>(appHighResSeconds() / GSecondsPerCycle));
	Overlay.Draw(Canvas, Viewport->SizeX, Viewport->SizeY, Stamp, GSecondsPerCycle, Stats);
}

void FLevelSceneRender::RenderActorScene(UViewport* Viewport, FRenderInterface* RI, UObject* Actor, const FVector& Location,
	const FRotator& Rotation, FLOAT FieldOfView)
{
	AActor* Drawn = Cast<AActor>(Actor);
	if (!Viewport || !RI || !Drawn) return;
	FSceneViewport View = FSceneViewport::From(Viewport);
	if (!View.Level || !View.Level->Model) return;
	FCanvasActorSceneNode Node(&View, Cast<AActor>(Viewport->Actor), Location, Rotation, FieldOfView, Drawn);
	Node.Render(RI, 0, 0);
}

FSceneLight* FLevelSceneRender::FrameLightRecord(const ALight* Light) const
{
	return Records.Find(Light, FLightRecordCache::VIEW_Ordinary);
}

namespace
{
	APlayerController* NodePlayer(const FLevelSceneNode* Node)
	{
		const UViewport* V = Node->Viewport ? Node->Viewport->Viewport : nullptr;
		return V ? Cast<APlayerController>(V->Actor) : nullptr;
	}

	UBOOL IsLitGameMode(INT Mode) { return Mode == 5 || Mode == 12 || Mode == 37 || Mode == 38; }

	// 1 or 2 while a sky view draws, else 0.
	INT SkyPassOf(const FLevelSceneNode* Node)
	{
		const FSkySceneNode* Sky = dynamic_cast<const FSkySceneNode*>(Node);
		return Sky ? Sky->SkyPass : 0;
	}

	// The vision table's entry the player's index names (3 reads as 2) and its warp strength.
	void VisionWarp(const FLevelSceneNode* Node, const APlayerController* Player, INT& Grid, FLOAT& Strength)
	{
		const INT Index = Player ? Player->VisionIndex : 3;
		Grid = Index >= 2 ? 2 : Index;
		const ALevelInfo* Info = Node->Level ? Node->Level->GetLevelInfo() : nullptr;
		Strength = Info ? Info->VisionValues[Grid].Strength : 0.f;
	}
}

void FLevelSceneRender::UpdateProceduralTextures(FLevelSceneNode* Node, FRenderInterface* RI, UBOOL SkipViewport)
{
	if (!Node || !RI) return;
	ALevelInfo* Info = Node->Level ? Node->Level->GetLevelInfo() : nullptr;
	if (Info && Info->ProceduralTextures.Num() && !dynamic_cast<FSkySceneNode*>(Node))
	{
		// The queue is taken first: a texture whose drawing asks for a texture queues it for the next view, not into this loop.
		TArray<UProceduralTexture*> Queue = Info->ProceduralTextures;
		Info->ProceduralTextures.Empty();
		// Each texture renders into its own target and leaves it current: the view's target and viewport come back after.
		RI->PushState();
		for (INT i = 0; i < Queue.Num(); ++i)
			if (Queue(i)) Queue(i)->Render(RI);
		RI->PopState();
	}
	if (!SkipViewport && Node->Viewport) RI->SetSceneViewport(Node->Viewport->SizeX, Node->Viewport->SizeY);
}

void FLevelSceneRender::RenderLevel(FLevelSceneNode* Node, FRenderInterface* RI, UBOOL HitTesting)
{
	if (!Node || !RI || !Node->Model) return;
	// The views a frame's view derives (its sky zones, its mirrors) visit the level inside its visit;
	// a chain of them that does not end is cut rather than followed down the stack.
	if (VisitDepth >= MAX_VISIT_DEPTH) return;
	const UBOOL Outermost = VisitDepth == 0;
	++VisitDepth;
	if (Outermost) Counts = FFrameCounts();
	RI->FillGridBuffers();
	// The distance-fade view is the lit view with the fade on; the player's mode reads as it was afterwards.
	APlayerController* Player = NodePlayer(Node);
	RI->SetDeviceValue(Player && (Player->RenderOptions & APlayerController::PRO_FullLighting) ? 0 : 1);
	const INT SavedMode = Player ? Player->RenderMode : 0;
	const UBOOL SavedFade = DistanceFade;
	if (Outermost) DistanceFade = Player && !Node->Parent && SavedMode == 11;
	if (Outermost && DistanceFade) Player->RenderMode = 5;
	FChunkMark Mark(Stack);
	{
		FSceneVisit Visit(Node, Stack);
		Node->VisitData = &Visit;
		// A mirror's view shares the mirrors of the view it is drawn in: it leaves out its own.
		FReflectionGroups Mirrors;
		const FLevelSceneNode* ParentNode = dynamic_cast<const FLevelSceneNode*>(Node->Parent);
		const FSceneVisit* ParentVisit = ParentNode ? ParentNode->VisitData : nullptr;
		Visit.Reflections = Node->IsMirrored() && ParentVisit && ParentVisit->Reflections ? ParentVisit->Reflections : &Mirrors;
		// The records are kept per frame: only the frame's own view starts one (a derived view's
		// lights are the frame's, and the frame's visit still holds their records).
		if (Outermost)
		{
			// A level freed may leave its address to the next: its object slot tells them apart.
			const INT LevelIndex = Node->Level ? Node->Level->GetIndex() : -1;
			if (Node->Level != RecordsLevel || LevelIndex != RecordsLevelIndex)
			{
				Records.Flush();
				RecordsLevel = Node->Level;
				RecordsLevelIndex = LevelIndex;
			}
			Records.StartFrame();
		}
		Visit.LightCache = &Records;
		const INT Mode = Visit.LightViewMode();
		RI->SetCallerFlagA(Mode == 10 ? 1 : 0);
		Node->ViewMode10Pass = Mode == 10;
		Node->ViewMode42Pass = Mode == 42;

		Visit.CollectActorsAndLights();
		Visit.StartView();
		if (!Visit.WalkBsp() && GLog) GLog->Logf(TEXT("Scene: the level's model was not walked: %s"), *Visit.Problem);
		// The sky zones the walk met, one view each; a sky view's own sky sections open no further sky.
		FSkyZoneViews Sky;
		const UBOOL SkyView = SkyPassOf(Node) != 0;
		// A light's depth view draws no sky into its map.
		if (!SkyView && Mode != 9)
			for (INT Zone : Visit.SkyZones) Sky.Ensure(Node, Zone, 1.f);
		Visit.ClassifyUnplacedActors();
		UpdateMeshes(Node, Visit);
		Visit.SortDrawLists();
		// The sky zone holds no pawn: the frame's own view draws them.
		if (!SkyView)
		{
			Visit.AddPawns();
			Visit.UpdatePawnAttachments();
		}
		Visit.LightActorsAndSections();
		Visit.LightAttachedLights();

		RI->SetTransform(TT_View, Node->WorldToCamera, 1.f, 1.f);
		RI->SetTransform(TT_Projection, Node->CameraToScreen, 1.f, 1.f);
		RI->SetTransform(TT_World, FMatrix::Identity, 1.f, 1.f);
		RI->SetTransform(TT_Screen, Node->WorldToScreen, 1.f, 1.f);
		FScenePasses Passes(Visit, RI, Drawer, HitTesting);
		if (FSkySceneNode* SkyNode = dynamic_cast<FSkySceneNode*>(Node)) SkyNode->HadGlowActors = !Visit.GlowActors.IsEmpty();
		DrawByViewMode(Node, Visit, Passes, Sky, RI, Mode, HitTesting);
		appKeepLightViewCache(Visit);
		if (Outermost)
		{
			Counts.Sections = Passes.Sections;
			Counts.Actors = Passes.Actors;
			Counts.Zones = static_cast<INT>(Visit.VisitedZoneList.size());
		}
		Node->VisitData = nullptr;
	}
	Mark.Pop();
	if (Player) Player->RenderMode = SavedMode;
	DistanceFade = SavedFade;
	--VisitDepth;
	// Only the outermost visit ends the frame's scene, and a hit test draws no screen of its own.
	if (Outermost && !HitTesting) RI->DrawGameOverWaitScreen();
}

void FLevelSceneRender::UpdateMeshes(FLevelSceneNode* Node, FSceneVisit& Visit)
{
	// Each drawn mesh actor's pose and its attachments, once: an actor may sit on several lists.
	std::vector<const AActor*> Done;
	auto Update = [&](FDynamicActor* R) {
		AActor* A = R ? R->Actor : nullptr;
		if (!A || !R->Visible || A->DrawType != ADT_Mesh || !A->Mesh || !A->MeshInstance) return;
		if (std::find(Done.begin(), Done.end(), A) != Done.end()) return;
		Done.push_back(A);
		appRenderAttached(Node, A, nullptr);
	};
	// The walk of the attachments pushes onto the lists it reads: take them as they stand.
	for (const FRecordList* List : {&Visit.RvdActors, &Visit.OpaqueActors, &Visit.AlwaysActors, &Visit.AlwaysSortedActors, &Visit.AlwaysGlowActors})
		for (FDynamicActor* R : List->Ordered()) Update(R);
	for (INT Index : Visit.UnplacedActors)
		if (Index >= 0 && Index < static_cast<INT>(Visit.ActorRecords.size())) Update(Visit.ActorRecords[Index]);
}

void FLevelSceneRender::DrawByViewMode(FLevelSceneNode* Node, FSceneVisit& Visit, FScenePasses& Passes, FSkyZoneViews& Sky, FRenderInterface* RI,
	INT Mode, UBOOL HitTesting)
{
	const INT SavedPass = RI->DrawPass;
	// A sky view draws its zone's opaque and translucent geometry in its first pass, its glow in the
	// second, whatever the view mode.
	const INT SkyPass = SkyPassOf(Node);
	if (SkyPass == 1)
	{
		Passes.DrawOpaquePass();
		Passes.DrawTranslucentPhase();
	}
	else if (SkyPass == 2)
	{
		// The translucents were drawn in the first pass: their lights are let go before the glow.
		for (FDynamicActor* R : Visit.TranslucentActors) FScenePasses::ResetActorRecord(*R);
		if (!Visit.GlowActors.IsEmpty()) Passes.DrawGlowPass();
	}
	else if (Mode == 9)
	{
		// A light's depth view: its casters into the light's map, whose depth no late actor clears.
		Passes.DrawAlwaysActors();
		Passes.DrawOpaquePass();
		RI->DrawPass = 2;
		Passes.DrawTranslucents(0);
		RI->DrawPass = 1;
		Passes.DrawLateActors(0);
	}
	else if (Mode == 10)
	{
		if (!HitTesting) RI->Clear(1, FColor(0, 0, 0, 0), 0, 0.f, 0, 0);
		RI->SetPassMode(3);
		Passes.DrawAlwaysActors();
		Passes.DrawOpaquePass();
		RI->SetPassMode(4);
		Passes.DrawOpaquePass();
		Sky.Render(Node, RI, 1, HitTesting);
		Visit.DrawVisibleOceans(RI, HitTesting);
		RI->SetPassMode(5);
		Passes.DrawThermalTranslucents();
		if (!Visit.LateActors.IsEmpty())
		{
			RI->SetPassMode(3);
			Passes.DrawLateActorsOverClearedDepth(0);
		}
		RI->SetPassMode(0);
		if (!HitTesting && Node->Viewport)
		{
			// The thermal picture: noise over the glowed scene copy, then the warp of the vision table.
			INT Grid;
			FLOAT Strength;
			VisionWarp(Node, NodePlayer(Node), Grid, Strength);
			RI->SaveBackBufferRect(Node->Viewport->SizeX, Node->Viewport->SizeY);
			RI->DrawScreenNoise(Node->Viewport->SizeX, Node->Viewport->SizeY);
			RI->DrawWarpedScene(Grid, Strength);
		}
	}
	else if (Mode == 42)
	{
		RI->SetPassMode(0);
		Passes.DrawAlwaysActors();
		RI->SetStencilMode(0);
		Passes.DrawRvdPass();
		Sky.Render(Node, RI, 1, HitTesting);
		Passes.DrawRvdTranslucents();
		if (!HitTesting && !Node->Parent && Node->Viewport)
		{
			INT Grid;
			FLOAT Strength;
			VisionWarp(Node, NodePlayer(Node), Grid, Strength);
			RI->SaveAndPrepareScene(Node->Viewport->SizeX, Node->Viewport->SizeY);
			RI->DrawDistortedGlow();
			RI->DrawWarpedScene(Grid, Strength);
		}
	}
	else if (!IsLitGameMode(Mode) || Node->Parent)
	{
		Passes.DrawAlwaysActors();
		Passes.DrawOpaquePass();
		Sky.Render(Node, RI, 1, HitTesting);
		if (Mode == 1) Visit.DrawVisibleOceans(RI, HitTesting);
		Passes.DrawTranslucentPhase();
	}
	else
	{
		// The lit game view: depth first, then the glow pass, then colour.
		// Its frame is post-processed: drawn into the scene target when the player lets it and
		// the device can, and glowed over when the player's glow word asks (steps 20, 21, 10-12).
		APlayerController* Player = NodePlayer(Node);
		// A node of this branch has no parent, so it is no reflection node.
		const UBOOL Post = !HitTesting;
		const UBOOL SceneTexture = Post && !(Player && (Player->PostOptions & APlayerController::PPO_NoSceneTexture)) && RI->CanUseSceneTexture();
		const INT Width = Node->Viewport ? Node->Viewport->SizeX : 0, Height = Node->Viewport ? Node->Viewport->SizeY : 0;
		if (SceneTexture) RI->BeginSceneCapture();
		if (Post) RI->SetSceneViewport(Width, Height);
		for (FSectionGroup* Group = Visit.SectionGroupList; Group; Group = Group->NextInList)
			Group->Counters[0] = Group->Counters[1] = 0;
		RI->SetPassMode(1);
		Passes.DrawAlwaysActors();
		RI->SetStencilMode(0);
		Passes.DrawOpaquePass();
		appDrawFrameShadowBuffers(Visit, Passes, RI, HitTesting);
		if (SceneTexture)
		{
			RI->EnableSecondTarget();
			RI->SetSceneViewport(Width, Height);
		}
		// A frame with glow actors keeps their glow in the scene copy: the HDR frame adds itself over it.
		UBOOL PostFrame = 0;
		if (!HitTesting)
		{
			RI->SetPassMode(11);
			RI->DrawPass = 4;
			// A distance-fade view glows its sky and its always-glowing actors at the level's fade glow.
			const ALevelInfo* Info = Node->Level ? Node->Level->GetLevelInfo() : nullptr;
			const INT* FadeGlow = DistanceFade && Info ? &Info->DistanceFadeGlow : nullptr;
			const INT SavedGlow = RI->GlowLevel;
			if (FadeGlow) RI->GlowLevel = *FadeGlow;
			Sky.Render(Node, RI, 2, HitTesting);
			RI->GlowLevel = SavedGlow;
			Passes.DrawAlwaysGlow(FadeGlow);
			Passes.DrawGlowPass();
			if (!Visit.GlowActors.IsEmpty() || Sky.FirstHadGlowActors())
			{
				PostFrame = 1;
				if (!DistanceFade)
				{
					if (SceneTexture)
						RI->SaveBackBufferRect(Width, Height);
					else
						RI->SaveAndPrepareScene(Width, Height);
				}
			}
		}
		RI->SetPassMode(0);
		RI->DrawPass = 1;
		Passes.DrawAlwaysActors();
		Passes.DrawOpaquePass();
		appRenderReflections(Visit, Passes, RI, HitTesting);
		RI->SetStencilMode(0);
		Sky.Render(Node, RI, 1, HitTesting);
		if (Node->Viewport && Node->Viewport->Viewport && Node->Viewport->Viewport->ShowOcean) Visit.DrawVisibleOceans(RI, HitTesting);
		Passes.DrawTranslucentPhase();
		// The distance-fade view takes the alternate exposure and is composited as the vision picture.
		const UBOOL Fade = Post && DistanceFade;
		UBOOL ViewGlowDone = 0, WarpDone = 0;
		INT Grid;
		FLOAT Strength;
		VisionWarp(Node, Player, Grid, Strength);
		if (SceneTexture)
		{
			RI->ApplyPostProcess(PostFrame && !Fade, Fade);
			RI->SetSceneViewport(Width, Height);
		}
		if (Fade)
		{
			if (Player && (Player->ScreenOptions & APlayerController::PSCO_ViewGlow))
			{
				RI->ApplyViewGlow();
				ViewGlowDone = 1;
			}
			RI->DrawVisionComposite(Grid, Strength);
			WarpDone = 1;
		}
		else if (Post)
		{
			if (Player && (Player->RenderOptions & APlayerController::PRO_NoiseOverlay))
			{
				const ALevelInfo* Info = Node->Level ? Node->Level->GetLevelInfo() : nullptr;
				// The colour is stored blue, green, red, alpha from the low byte.
				const DWORD C = Info ? Info->PostNoiseColor : 0;
				RI->DrawNoiseOverlay(RI->GetEngineTexture(13),
					FColor(static_cast<BYTE>(C >> 16), static_cast<BYTE>(C >> 8), static_cast<BYTE>(C), static_cast<BYTE>(C >> 24)));
			}
			if (!SceneTexture && PostFrame) RI->AddFullGlow();
		}
		if (Post && Player && (Player->GlowOptions & APlayerController::PGO_Glow))
		{
			RI->DrawStencilMask(Width, Height);
			RI->SaveBackBufferRect(Width, Height);
			RI->SetTransform(TT_Projection, Node->CameraToScreen, 1.f, 1.f);
			RI->SetTransform(TT_View, Node->WorldToCamera, 1.f, 1.f);
			RI->ApplyGlowDefault(Width, Height);
			RI->SetSceneViewport(Width, Height);
			RI->CompositeGlow(Width, Height);
		}
		if (Post && !ViewGlowDone && Player && (Player->ScreenOptions & APlayerController::PSCO_ViewGlow)) RI->ApplyViewGlow();
		if (Post && !WarpDone && Player && Player->VisionIndex != 3) RI->DrawWarpedScene(Grid, Strength);
	}
	RI->DrawPass = SavedPass;
}

void appInstallLevelSceneRender()
{
	if (!GLevelSceneRender) GLevelSceneRender = new FLevelSceneRender();
	appSetSceneRenderer(GLevelSceneRender);
	appSetSceneTraversal(GLevelSceneRender);
}

void appShowFrameRate(UBOOL Show)
{
	if (GLevelSceneRender) GLevelSceneRender->Stats.ShowFps = Show;
}

void appReleaseLevelSceneRender()
{
	if (!GLevelSceneRender) return;
	appSetSceneRenderer(nullptr);
	appSetSceneTraversal(nullptr);
	delete GLevelSceneRender;
	GLevelSceneRender = nullptr;
}
