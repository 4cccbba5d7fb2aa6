#include "ui/Engine/PageStackLink.h"

#include "ui/Engine/PackageManagerVortan.h"
#include "ui/Engine/QuadBatch.h"
#include "ui/PageStack.h"

#include "engine/Canvas/UnCanvas.h"

namespace tarsk {

namespace {

int16_t Coordinate(INT value) { return static_cast<int16_t>(value < -32768 ? -32768 : (value > 32767 ? 32767 : value)); }

PointerEvent Pointer(INT button, INT x, INT y)
{
	PointerEvent event;
	event.buttons = button > 0 ? static_cast<uint32_t>(button) : 0;
	event.x = Coordinate(x);
	event.y = Coordinate(y);
	return event;
}

} // namespace

PageStack* PageStackLink::Stack() const { return manager_.FindPageStack(groupId_); }

UBOOL PageStackLink::HasPackage()
{
	PackageGroup* group = manager_.FindGroup(groupId_);
	return group && !group->GetPackages().empty();
}

void PageStackLink::SetCurrentViewport(UViewport* viewport) { manager_.SetViewport(viewport); }

UBOOL PageStackLink::HasOpenPage()
{
	PageStack* stack = Stack();
	return stack && stack->GetPage(false);
}

void PageStackLink::SendKeyDown(INT UIKey, INT EngineKey)
{
	(void)EngineKey;
	PageStack* stack = Stack();
	consumed_ = stack && UIKey >= 0 && stack->KeyDown(KeyEvent{static_cast<uint32_t>(UIKey), 0});
}

void PageStackLink::SendKeyUp(INT UIKey, INT EngineKey)
{
	(void)EngineKey;
	PageStack* stack = Stack();
	consumed_ = stack && UIKey >= 0 && stack->KeyUp(KeyEvent{static_cast<uint32_t>(UIKey), 0});
}

void PageStackLink::SendButtonDown(INT Button, INT X, INT Y)
{
	PageStack* stack = Stack();
	consumed_ = stack && stack->MouseDown(Pointer(Button, X, Y));
}

void PageStackLink::SendButtonUp(INT Button, INT X, INT Y)
{
	PageStack* stack = Stack();
	consumed_ = stack && stack->MouseUp(Pointer(Button, X, Y));
}

void PageStackLink::SendDoubleClick(INT Button, INT X, INT Y)
{
	PageStack* stack = Stack();
	consumed_ = stack && stack->MouseDblClick(Pointer(Button, X, Y));
}

void PageStackLink::SendMouseMove(INT X, INT Y)
{
	PageStack* stack = Stack();
	if (!stack)
		return;
	stack->SetPointerPosition(Coordinate(X), Coordinate(Y));
	consumed_ = stack->MouseMove(Pointer(0, X, Y));
}

void PageStackLink::GetScreenSize(INT& Width, INT& Height)
{
	int32_t width = 640, height = 480;
	manager_.GetScreenSize(width, height);
	Width = width;
	Height = height;
}

void PageStackLink::Advance(INT Milliseconds, FLOAT Seconds)
{
	(void)Seconds;
	if (PageStack* stack = Stack(); stack && Milliseconds > 0)
		stack->Tick(static_cast<uint32_t>(Milliseconds));
}

void PageStackLink::Draw(UObject* Canvas)
{
	PageStack* stack = Stack();
	if (!stack)
		return;
	UCanvas* canvas = Cast<UCanvas>(Canvas);
	UViewport* viewport = canvas ? canvas->Viewport : manager_.GetViewport();
	BeginDrawFrame();
	stack->Draw();
	FlushQuadBatch(viewport);
}

void PageStackLink::CollectReferences(FArchive& Ar) { manager_.SerializeReferences(Ar, groupId_); }

} // namespace tarsk
