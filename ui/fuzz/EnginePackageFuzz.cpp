// UI packages in their text form opened by the engine: any text either reads
// into a package of the player's group or is refused; the materials and
// fonts it names are looked up, imported or refused through the engine, and
// a frame of every page it holds draws within the quad batch.
#include "MemoryFiles.h"

#include "ui/Area.h"
#include "ui/Engine/PackageManagerVortan.h"
#include "ui/Engine/PackageVortan.h"
#include "ui/Engine/QuadBatch.h"
#include "ui/Page.h"
#include "ui/PageStack.h"

#include "core/Base/Names.h"
#include "core/Object/UnObject.h"
#include "core/System/StartUp.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

class NullSink : public tarsk::QuadSink {
public:
	void DrawQuads(const tarsk::GuiMaterial&, const tarsk::V2_quad* quads, int count) override
	{
		for (int i = 0; i < count; ++i)
			sum += quads[i].width;
	}
	float sum = 0.0f;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static bool ready = false;
	static tarsk::test::MemoryFiles* files = nullptr;
	static NullSink sink;
	if (!ready) {
		appInitCRCTable();
		if (!FName::GetInitialized())
			FName::StaticInit();
		if (!UObject::IsObjectSystemReady())
			UObject::StaticInit();
		tarsk::CreatePackageManager();
		// The engine's files stand behind the library's file interface; the
		// package text comes from memory so that every run reads the same.
		files = new tarsk::test::MemoryFiles;
		tarsk::SetFileSystem(files);
		tarsk::SetQuadSink(&sink);
		ready = true;
	}
	tarsk::PackageManagerVortan* manager = tarsk::GetPackageManagerVortan();
	files->files["m\\p.mgm"] = std::string(reinterpret_cast<const char*>(data), size);
	manager->CreateGroup(nullptr, 0);
	if (tarsk::PackageVortan* package = manager->OpenPackage(0, "m", "p.mgm")) {
		tarsk::PageStack* stack = manager->FindPageStack(0);
		for (tarsk::Area* area : package->GetDefinitions())
			if (auto* page = dynamic_cast<tarsk::Page*>(area)) {
				stack->Push(page, true, 0);
				page->FocusFirstInteractive();
				stack->Tick(50);
				tarsk::BeginDrawFrame();
				stack->Draw();
				tarsk::FlushQuadBatch(nullptr);
				stack->KeyDown(tarsk::KeyEvent{40, 0});
				stack->KeyUp(tarsk::KeyEvent{13, 0});
				stack->Pop(true, 127);
			}
	}
	manager->UnloadGroup(0);
	manager->RemoveGroup(0);
	return 0;
}
