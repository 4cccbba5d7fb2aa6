#pragma once
// Shared fixtures of the engine bridge's tests: a recording quad sink, a
// material that hands out any texture, and an engine with one client
// viewport under the package manager.
#include "EngineTestSupport.h"

#include "ui/Engine/GuiQuad.h"
#include "ui/Engine/PackageManagerVortan.h"
#include "ui/Engine/QuadBatch.h"
#include "ui/Material.h"

#include "core/Object/UnObjectTable.h"
#include "engine/Client/ActorInputSelector.h"
#include "engine/Client/RecordingRenderInterface.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Render/Materials/SurfaceShaderMaterials.h"
#include "engine/Render/Texture.h"
#include "engine/Session/GameEngine.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarsk::test {

// Every run of quads the batch or a font handed over.
class RecordingSink : public QuadSink {
public:
	struct Run {
		GuiMaterial material;
		std::vector<V2_quad> quads;
	};
	void DrawQuads(const GuiMaterial& material, const V2_quad* quads, int count) override
	{
		runs.push_back({material, std::vector<V2_quad>(quads, quads + count)});
	}
	std::vector<Run> runs;
};

// Keeps the quad lists it is handed and what the interface material held when it drew; a
// device that draws interface quads unless told otherwise.
struct FGuiQuadRecorder : FRecordingRenderInterface {
	struct FDraw {
		std::vector<FLOAT> Quads;
		INT Count = 0;
		UMaterial* Texture = nullptr;
		FLOAT Transform[4] = {};
		FLOAT Pivot[2] = {};
		BYTE Blend = 0;
		DWORD Flags = 0;
		size_t CanvasCallsBefore = 0;
	};
	std::vector<FDraw> Draws;
	std::vector<INT> ListCounts;
	const FLOAT* List = nullptr;
	INT ListCount = 0;
	const FRecordingRenderInterface* Canvas = nullptr;
	UBOOL DrawsGuiQuads = 1;

	UBOOL CanDrawGuiQuads() override { return DrawsGuiQuads; }

	void SetGuiQuads(const FLOAT* Quads, INT Count) override
	{
		List = Quads;
		ListCount = Count;
		ListCounts.push_back(Count);
	}
	void RenderGuiMaterial(UMaterial* M, FMaterialPassCallback* C) override
	{
		FDraw d;
		if (List)
			d.Quads.assign(List, List + 12 * ListCount);
		d.Count = ListCount;
		if (auto* gui = Cast<UGHX_gui_material>(M)) {
			d.Texture = gui->Base;
			for (int i = 0; i < 4; ++i)
				d.Transform[i] = gui->UVTransform[i];
			d.Pivot[0] = gui->UVOffsetU;
			d.Pivot[1] = gui->UVOffsetV;
			d.Blend = gui->Opacity;
			d.Flags = gui->GuiFlags;
		}
		d.CanvasCallsBefore = Canvas ? Canvas->Calls.size() : 0;
		Draws.push_back(d);
		FRecordingRenderInterface::RenderGuiMaterial(M, C);
	}
};

// A material over a texture of the test's choice and edges in texels.
class SizedMaterial : public Material {
public:
	SizedMaterial(UMaterial* texture, int16_t l, int16_t r, int16_t t, int16_t b, uint16_t w, uint16_t h) : texture_(texture)
	{
		left = l;
		right = r;
		top = t;
		bottom = b;
		textureWidth = w;
		textureHeight = h;
	}
	bool Load(Package&, const std::string&, const std::string&) override { return true; }
	void ApplyFallback(Material*, Material*) override {}
	void* GetTexture() const override { return texture_; }

private:
	UMaterial* texture_;
};

inline UTexture* MakeTexture(int width, int height, const TCHAR* name = nullptr)
{
	auto* texture = static_cast<UTexture*>(UObject::ConstructObject(UTexture::StaticClass(), GTransientPackage,
	    name ? FName(name) : FName(NAME_None)));
	texture->USize = width;
	texture->VSize = height;
	return texture;
}

class BridgeFixture : public ::testing::Test {
protected:
	void SetUp() override
	{
		engine = static_cast<UGameEngine*>(UObject::ConstructObject(UGameEngine::StaticClass(), GTransientPackage));
		client = static_cast<UClient*>(UObject::ConstructObject(UClient::StaticClass(), GTransientPackage));
		engine->Client = client;
		viewport = client->NewViewport(TEXT("UiViewport"), 1);
		viewport->SizeX = 640;
		viewport->SizeY = 480;
		manager = CreatePackageManager();
		manager->engine = engine;
		SetQuadSink(&sink);
	}
	void TearDown() override
	{
		SetQuadSink(nullptr);
		ReleasePackageManager();
		engine->Client = nullptr;
		while (client->Viewports.Num())
			delete client->Viewports(0);
		delete client;
		delete engine;
	}
	// The viewport's first local player becomes the player with that id, under a controller of its own.
	UObject* MakeLocalPlayer(BYTE id)
	{
		UObject* controller = UObject::ConstructObject(UEngineTestController::StaticClass(), GTransientPackage);
		if (!viewport->LocalPlayers->Num())
			viewport->LocalPlayers->AddEntry();
		viewport->LocalPlayers->SetControllerWithId(0, controller, id);
		viewport->Actor = controller;
		return controller;
	}

	enginetest::FEngineEnvironment env{"[Engine.Engine]\r\nCanvas=Engine.Canvas\r\n"};
	UGameEngine* engine = nullptr;
	UClient* client = nullptr;
	UViewport* viewport = nullptr;
	PackageManagerVortan* manager = nullptr;
	RecordingSink sink;
};

} // namespace tarsk::test
