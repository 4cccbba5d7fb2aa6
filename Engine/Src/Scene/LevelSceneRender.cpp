#include "engine/Scene/LevelSceneRender.h"

#include "engine/Scene/SceneVisit.h"
#include "engine/Scene/DerivedSceneNodes.h"
#include "engine/Scene/DynamicActor.h"
#include "engine/Scene/SceneLight.h"
#include "engine/Client/UnViewport.h"
#include "engine/Canvas/UnCanvas.h"
#include "engine/Level/Actor.h"
#include "engine/Level/Level.h"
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
	(void)SecondPass;
	if (!Viewport || !RI) return;
	FSceneViewport View = FSceneViewport::From(Viewport);
	if (!View.Level || !View.Level->Model) return;
	FCameraSceneNode Camera(&View, Cast<AActor>(ViewActor), Location, Rotation, FieldOfView);
	Camera.Render(RI, 0, 0);
	if (SecondPass || GSecondsPerCycle <= 0.0) return;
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

void FLevelSceneRender::RenderLevel(FLevelSceneNode* Node, FRenderInterface* RI, UBOOL SubRender)
{
	(void)SubRender;
	Counts = FFrameCounts();
	if (!Node || !RI || !Node->Model) return;
	// The visit's zone and portal lists are the render's own: a visit inside a visit draws nothing.
	if (Visiting) return;
	Visiting = 1;
	FChunkMark Mark(Stack);
	{
		FSceneVisit Visit(Node, Stack);
		Node->VisitData = &Visit;
		// A level freed may leave its address to the next: its object slot tells them apart.
		const INT LevelIndex = Node->Level ? Node->Level->GetIndex() : -1;
		if (Node->Level != RecordsLevel || LevelIndex != RecordsLevelIndex)
		{
			Records.Flush();
			RecordsLevel = Node->Level;
			RecordsLevelIndex = LevelIndex;
		}
		Records.StartFrame();
		Visit.LightCache = &Records;
		Visit.CollectActorsAndLights();
		Visit.StartView();
		if (!Visit.WalkBsp() && GLog) GLog->Logf(TEXT("Scene: the level's model was not walked: %s"), *Visit.Problem);
		Visit.FilterSectionLights();

		RI->SetTransform(TT_View, Node->WorldToCamera, 1.f, 1.f);
		RI->SetTransform(TT_Projection, Node->CameraToScreen, 1.f, 1.f);
		RI->SetTransform(TT_World, FMatrix::Identity, 1.f, 1.f);
		RI->SetTransform(TT_Screen, Node->WorldToScreen, 1.f, 1.f);
		for (FSectionGroup* Group = Visit.SectionGroupList; Group; Group = Group->NextInList)
		{
			Drawer.DrawSection(Node, Group->Section, Group->Zone, Group->Nodes, RI);
			Group->Drawn = 1;
			++Counts.Sections;
		}
		Counts.Zones = static_cast<INT>(Visit.VisitedZoneList.size());
		DrawActors(Node, Visit, RI);
		Node->VisitData = nullptr;
	}
	Mark.Pop();
	Visiting = 0;
}

void FLevelSceneRender::DrawActors(FLevelSceneNode* Node, FSceneVisit& Visit, FRenderInterface* RI)
{
	// The actors the walk found at visible leaves, then those that fit no leaf
	// and are seen in the region of a zone the view reached, each once.
	std::vector<AActor*> Drawn = Visit.VisibleActors;
	for (INT Index : Visit.UnplacedActors)
	{
		AActor* Actor = Index >= 0 && Index < static_cast<INT>(Visit.Actors.size()) ? Visit.Actors[Index] : nullptr;
		if (!Actor) continue;
		const FBox Box = FSceneVisit::ActorBox(Actor);
		for (INT Zone : Visit.VisitedZoneList)
			if (Visit.Regions[FSceneVisit::SafeZone(Zone)].IsBoxVisible(Box))
			{
				Drawn.push_back(Actor);
				break;
			}
	}
	// Each actor record takes the lights the walk left in the leaves it touches.
	const INT Mode = Visit.LightViewMode();
	const UBOOL Vision = Mode == 10 || Mode == 42;
	const INT SavedPass = RI->DrawPass;
	RI->DrawPass = 1;
	std::vector<AActor*> Seen;
	for (AActor* Actor : Drawn)
	{
		if (!Actor || !Node->ShouldDrawActor(Actor) || std::find(Seen.begin(), Seen.end(), Actor) != Seen.end()) continue;
		Seen.push_back(Actor);
		FDynamicActor Record(Actor);
		Visit.LightDynamicActor(Record, Vision, 1);
		FShadowLightLists Shadowing;
		Shadowing.Spot = &Record.Lights.SpotLights;
		Shadowing.Point = &Record.Lights.PointLights;
		Shadowing.SpotNear = &Record.Lights.SpotNear;
		Shadowing.SpotFar = &Record.Lights.SpotFar;
		Shadowing.PointNear = &Record.Lights.PointNear;
		Shadowing.PointFar = &Record.Lights.PointFar;
		Record.Render(Node, &Record.Lights.VertexLights, Shadowing, nullptr, RI, 0, nullptr, 0);
		// The record's matrix stays on the render interface: the next draw starts from the world again.
		RI->SetTransform(TT_World, FMatrix::Identity, 1.f, 1.f);
		++Counts.Actors;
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
