// The load and save progress bars over the first viewport: a frame begun on
// its render device, cleared, the bar filled in its colour, and presented.
#include "engine/Session/GameEngine.h"

#include "engine/Client/RenderDevice.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Game/GameFlow.h"
#include "engine/Render/RenderInterface.h"
#include "engine/Session/ProgressBars.h"

#include "core/Math/Color.h"

void UGameEngine::DrawProgressBar(const FProgressBarLayout& Bar, FLOAT Fraction, UBOOL FullScreenViewport)
{
	UViewport* Viewport = FirstViewport();
	URenderDevice* Device = Viewport ? Viewport->RenderDevice : nullptr;
	if (!Device || Viewport->SizeX <= 0 || Viewport->SizeY <= 0) return;
	FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
	if (!RI) return;
	if (FullScreenViewport) RI->SetViewport(0, 0, 640, 480);
	RI->Clear(1, FColor(0, 0, 0), 1, 1.0f, 0, 0);
	const FProgressBarRect R = appProgressBarRect(Bar, Fraction, Viewport->SizeX, Viewport->SizeY);
	if (R.Width > 0 && R.Height > 0)
	{
		INT X, Y, W, H;
		RI->GetViewport(X, Y, W, H);
		RI->SetViewport(R.X, R.Y, R.Width, R.Height);
		RI->Clear(1, FColor(PROGRESS_BAR_RED, PROGRESS_BAR_GREEN, PROGRESS_BAR_BLUE), 0, 1.0f, 0, 0);
		RI->SetViewport(X, Y, W, H);
	}
	Device->Unlock(RI);
	Device->Present(Viewport, 0);
}

void UGameEngine::DrawMapLoadBar(FLOAT Fraction)
{
	DrawProgressBar(MAP_LOAD_BAR, Fraction, 0);
}

void UGameEngine::DrawSaveLoadBar(FLOAT Fraction)
{
	// While a saved game loads behind the load screen, the map-load bar shows the progress instead.
	if (GEngineGameFlow && GEngineGameFlow->IsLoadScreenMode()) return;
	DrawProgressBar(SAVE_LOAD_BAR, Fraction, IsLocalCoop());
}
