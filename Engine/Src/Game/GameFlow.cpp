#include "engine/Game/GameFlow.h"

#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Game/GameFlowEngine.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/Malloc.h"

FGameFlowBase* GEngineGameFlow = nullptr;

namespace
{
	UViewport* FirstViewportOf(FGameFlowEngine* Engine)
	{
		UClient* Client = Engine ? Engine->GetFlowClient() : nullptr;
		return Client ? Client->GetFirstViewport() : nullptr;
	}
}

FGameFlowBase::FGameFlowBase()
{
	// A virtual call from a constructor reaches this class's own Reset, as the base intends.
	FGameFlowBase::Reset(1);
}

FGameFlowBase::~FGameFlowBase() = default;

FFileManager* FGameFlowBase::Init()
{
	bHasFileManager = GFileManager != nullptr;
	return GFileManager;
}

void FGameFlowBase::Reset(UBOOL Full)
{
	if (Full)
	{
		State = 0;
		LastInputTime = 0.0;
		Engine = nullptr;
		FirstViewport = nullptr;
		RenderDevice = nullptr;
		bHasFileManager = 0;
		SameMap = 0;
		IntroPlayed = 0;
		LoadScreenFrames = 0;
	}
	StepValue = 0;
	ResetMapVariables = 1;
	LoadingSave = 0;
	for (INT& Key : SkipKeys) Key = 0;
}

void FGameFlowBase::SetEngine(FGameFlowEngine* InEngine)
{
	Engine = InEngine;
	if (!Engine) return;
	RenderDevice = Engine->GetFlowRenderDevice();
	if (UViewport* Viewport = FirstViewportOf(Engine)) FirstViewport = Viewport;
}

void FGameFlowBase::OnEvent(INT S, const TCHAR* Text)
{
	if (S != 0) State = S;
	if (Text) CommandText = Text;
}

UViewport* FGameFlowBase::GetViewport()
{
	if (UViewport* Viewport = FirstViewportOf(Engine)) return Viewport;
	return FirstViewport;
}

FEngineInput* FGameFlowBase::GetInput()
{
	UViewport* Viewport = GetViewport();
	return Viewport ? Viewport->GetEngineInput() : nullptr;
}

FGameFlow::FGameFlow()
{
	for (INT& Word : ExtraWords) Word = 0;
}

void FGameFlow::Reset(UBOOL Full)
{
	FGameFlowBase::Reset(Full);
	for (INT& Word : ExtraWords) Word = 0;
}

void FGameFlow::ClearSkipKeys()
{
	for (INT& Key : SkipKeys) Key = 0;
}

void* FGameFlow::operator new(size_t Size)
{
	return appMalloc(Size, TEXT("FGameFlow"));
}

void FGameFlow::operator delete(void* Ptr)
{
	appFree(Ptr);
}
