/*
 * Carries the engine's input, time and draw calls to the page stack of one group. The stack is
 * looked up by group id at the time of use and not kept, so calls made after the group is removed
 * find no stack and do nothing. Input is converted to the interface's own events, and consumed_
 * records whether the stack took it. The same link also lets script elements ask for materials and
 * add textures to their package.
 */
#include "ui/Engine/PageStackLink.h"

#include "ui/AreaInstance.h"
#include "ui/Engine/MaterialVortan.h"
#include "ui/Engine/PackageManagerVortan.h"
#include "ui/Engine/QuadBatch.h"
#include "ui/Names.h"
#include "ui/Package.h"
#include "ui/PageStack.h"
#include "ui/TextHelpers.h"

#include "engine/Canvas/UnCanvas.h"

namespace tarsk {

namespace {

// Clamps instead of cutting bits off: 40000 becomes 32767, where a plain cast would give -25536.
int16_t Coordinate(INT value) { return static_cast<int16_t>(value < -32768 ? -32768 : (value > 32767 ? 32767 : value)); }

PointerEvent Pointer(INT button, INT x, INT y)
{
	PointerEvent event;
	// A negative button counts as no button, as does the 0 that SendMouseMove passes.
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
	// Negative keys are refused before the cast, which would turn -1 into 4294967295.
	consumed_ = stack && UIKey >= 0 && stack->KeyDown(KeyEvent{static_cast<uint32_t>(UIKey), 0});
}

void PageStackLink::SendKeyUp(INT UIKey, INT EngineKey)
{
	(void)EngineKey;
	PageStack* stack = Stack();
	consumed_ = stack && UIKey >= 0 && stack->KeyUp(KeyEvent{static_cast<uint32_t>(UIKey), 0});
}

// A typed character travels as a key press too: the key is keys::Character and the event's second
// field holds the code.
void PageStackLink::SendCharacter(INT Character)
{
	PageStack* stack = Stack();
	// The window layer types 127 for what Latin-1 cannot hold: no text takes it.
	consumed_ = stack && Character > 0 && Character < 256 && Character != 127
	    && stack->KeyDown(KeyEvent{keys::Character, static_cast<uint16_t>(Character)});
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
	// The position is stored before the event goes out, so that whatever handles the move already
	// finds the new one.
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
	// Zero or negative time does not tick; the cast to unsigned would make a huge step of a
	// negative one.
	if (PageStack* stack = Stack(); stack && Milliseconds > 0)
		stack->Tick(static_cast<uint32_t>(Milliseconds));
}

void PageStackLink::Draw(UObject* Canvas)
{
	PageStack* stack = Stack();
	if (!stack)
		return;
	UCanvas* canvas = Cast<UCanvas>(Canvas);
	// Without a canvas, the manager's viewport is drawn to.
	UViewport* viewport = canvas ? canvas->Viewport : manager_.GetViewport();
	BeginDrawFrame();
	stack->Draw();
	// Quads are gathered while the pages draw, so those still waiting after the last page have to
	// be sent out here.
	FlushQuadBatch(viewport);
}

void PageStackLink::CollectReferences(FArchive& Ar) { manager_.SerializeReferences(Ar, groupId_); }

UBOOL PageStackLink::HasMaterial(FTarskElement* Element, const TCHAR* Name)
{
	Package* package = PackageOfElement(Element);
	return package && Name && package->FindResourceById(NameCrc(NarrowText(Name))) != nullptr;
}

UBOOL PageStackLink::AddTextureMaterial(FTarskElement* Element, const TCHAR* Name, const TCHAR* Folder, const TCHAR* File)
{
	Package* package = PackageOfElement(Element);
	if (!package || !Name || !Folder || !File)
		return 0;
	auto* material = new MaterialVortan;
	// HasMaterial looks materials up by this same checksum of the name.
	material->nameId = NameCrc(NarrowText(Name));
	// A texture that does not load leaves nothing behind: the material would only show the default one.
	if (!material->Load(*package, NarrowText(Folder), NarrowText(File)) || !material->GetTexture()) {
		// The package takes over the material only at AddMaterial, so until then it has to be
		// deleted here.
		delete material;
		return 0;
	}
	package->AddMaterial(material);
	return 1;
}

} // namespace tarsk
