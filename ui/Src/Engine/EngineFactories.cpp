/*
 * Hands the interface code its engine-side materials and file streams, and runs the two actions
 * that push or pop a page on the current group's stack; without a manager or a stack, both actions
 * do nothing.
 */
#include "ui/Engine/EngineFactories.h"

#include "ui/Engine/MaterialVortan.h"
#include "ui/Engine/PackageManagerVortan.h"
#include "ui/FileInputStream.h"
#include "ui/Page.h"
#include "ui/PageStack.h"

namespace tarsk {

Material* InstanceFactoryVortan::CreateMaterial() { return new MaterialVortan; }

BinaryInputStream* StreamFactoryVortan::CreateStream() { return new FileInputStream; }

void PushPageActionVortan::Execute()
{
	auto* page = dynamic_cast<Page*>(link.GetArea());
	PackageManagerVortan* manager = GetPackageManagerVortan();
	PageStack* stack = manager ? manager->GetCurrentPageStack() : nullptr;
	if (!page || !stack)
		return;
	// A page that is already the current one is not pushed again, only given focus.
	if (stack->GetPage(false) != page)
		stack->Push(page, topLevel != 0, 0);
	page->FocusFirstInteractive();
}

void PopPageActionVortan::Execute()
{
	PackageManagerVortan* manager = GetPackageManagerVortan();
	if (PageStack* stack = manager ? manager->GetCurrentPageStack() : nullptr)
		stack->Pop(false, 0);
}

} // namespace tarsk
