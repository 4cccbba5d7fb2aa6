// A page as the player sees it: a turned image, a turned rectangle shape with
// its outline, and italic and bold text, drawn through the interface material
// onto the OpenGL device under Mesa and compared with their reference picture.
#include "BridgeTestSupport.h"

#include "FontWriter.h"
#include "ui/Element.h"
#include "ui/Engine/GuiMaterialQuadSink.h"
#include "ui/Engine/PixmapFontVortan.h"
#include "ui/Factory.h"
#include "ui/Page.h"
#include "ui/PageStack.h"
#include "ui/ShapeInstances.h"

#include "d3d/D3DRenderDevice.h"

#include "engine/Canvas/UnCanvas.h"

#include "platform/d3d9/Direct3D.h"

#include "PngImage.h"

#include <fstream>

namespace tarsk::test {
namespace {

d3d9::Direct3DOptions& PageGLOptions()
{
	static d3d9::Direct3DOptions value;
	return value;
}
d3d9::IDirect3D9* MakePageGLDirect3D() { return d3d9::CreateDirect3D(PageGLOptions()); }

// Four quadrants of one colour each, so that a turn shows which corner went
// where; the texel bytes are blue, green, red and alpha.
UTexture* QuadrantTexture()
{
	constexpr INT side = 16;
	UTexture* texture = MakeTexture(side, side, TEXT("UiPictureQuadrants"));
	texture->Format = TEXFMT_RGBA8;
	texture->Init(side, side);
	texture->PostLoad();
	const BYTE colours[4][4] = {{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}, {255, 255, 255, 255}};
	TArray<BYTE>& bytes = texture->Mips(0).Data.Bytes;
	for (INT y = 0; y < side; ++y)
		for (INT x = 0; x < side; ++x) {
			const BYTE* colour = colours[(y < side / 2 ? 0 : 2) + (x < side / 2 ? 0 : 1)];
			for (INT c = 0; c < 4 && 4 * (y * side + x) + c < bytes.Num(); ++c)
				bytes(4 * (y * side + x) + c) = colour[c];
		}
	return texture;
}

class GLPagePictureTest : public BridgeFixture {
protected:
	static constexpr INT Width = 640, Height = 480;

	void SetUp() override
	{
		std::string why;
		if (!d3d9::OpenGLAvailable(&why))
			GTEST_SKIP() << "OpenGL 3.3 through EGL is not available: " << why;
		BridgeFixture::SetUp();
		PageGLOptions() = d3d9::Direct3DOptions();
		PageGLOptions().Use = d3d9::Backend::OpenGL;
		PageGLOptions().Adapter.Caps.Caps2 = 0;
		appSetDirect3DFactory(&MakePageGLDirect3D);
		device = static_cast<UD3DRenderDevice*>(UObject::ConstructObject(UD3DRenderDevice::StaticClass(), GTransientPackage));
		viewport->RenderDevice = device;
		ASSERT_TRUE(device->Init() && device->SetRes(viewport, Width, Height, 0));
		device->EndStartupPhase();
		// The quads go where the game sends them: this device draws them through the interface material.
		SetQuadSink(nullptr);
	}
	void TearDown() override
	{
		if (device) {
			viewport->RenderDevice = nullptr;
			delete device;
		}
		appSetDirect3DFactory(nullptr);
		BridgeFixture::TearDown();
	}

	// One UI frame of the stack; its pixels as 0xFFRRGGBB.
	std::vector<uint32_t> Frame(PageStack* stack)
	{
		EXPECT_TRUE(viewport->BeginFrame(nullptr, nullptr));
		UCanvas* canvas = Cast<UCanvas>(viewport->Canvas);
		EXPECT_NE(canvas, nullptr);
		if (!canvas)
			return {};
		canvas->Reset();
		EXPECT_NE(dynamic_cast<GuiMaterialQuadSink*>(GetQuadSink(viewport)), nullptr);
		viewport->RenderInterface->Clear(1, FColor(0, 0, 0), 1, 1.0f, 1, 0);
		BeginDrawFrame();
		stack->Draw();
		FlushQuadBatch(viewport);
		canvas->Flush();
		viewport->EndFrame();
		std::vector<DWORD> pixels(Width * Height, 0);
		device->ReadPixels(viewport, pixels.data());
		device->Present(viewport, 0);
		std::vector<uint32_t> picture(pixels.begin(), pixels.end());
		for (uint32_t& p : picture)
			p |= 0xFF000000u;
		return picture;
	}

	Element* Add(Page* page, int type)
	{
		Element* element = GetFactory()->CreateInstanceByType(type);
		page->AddChild(element);
		return element;
	}

	UD3DRenderDevice* device = nullptr;
};

TEST_F(GLPagePictureTest, TurnedImagesAndShapesAndStyledTextMatchTheirReferencePicture)
{
	// A font whose glyph is one solid block, so that shear and boldness show.
	const std::string folder = env.Dir / "Fonts/";
	std::filesystem::create_directories(folder);
	FontFile file;
	file.name = "Block";
	file.height = 20;
	file.advances = {5, 9};
	file.map = {{u'H', 1}, {u'i', 1}};
	std::string page0 = TgaPage(4, 2, 8);
	for (std::size_t i = page0.size() - 8; i < page0.size(); ++i)
		page0[i] = static_cast<char>(255);
	std::ofstream(folder + "Block.mft", std::ios::binary) << file.Bytes();
	std::ofstream(folder + "Block 0.tga", std::ios::binary) << page0;
	auto* font = new PixmapFontVortan;
	ASSERT_TRUE(font->Load(folder, "Block", nullptr));

	UTexture* quadrants = QuadrantTexture();
	SizedMaterial material(quadrants, 0, 16, 0, 16, 16, 16);
	auto* page = static_cast<Page*>(GetFactory()->CreateDefinition(KindPage));

	auto* image = static_cast<ImageInstance*>(Add(page, TypeImage)->GetInstance());
	image->material = &material;
	image->ownKeyState.rect = {60, 220, 60, 220};
	image->ownKeyState.rotation = 30.0f;

	auto* shape = static_cast<RectShapeInstance*>(Add(page, TypeRectShape)->GetInstance());
	shape->filled = shape->outlined = true;
	shape->ownKeyState.rect = {300, 560, 80, 200};
	shape->ownKeyState.colour = 0xFFC06030u;
	shape->ownKeyState.outlineColour = 0xFFFFFFFFu;
	shape->ownKeyState.outlineWeight = 6;
	shape->ownKeyState.rotation = -10.0f;

	const struct {
		int16_t top;
		bool bold, italic;
	} texts[] = {{280, false, true}, {360, true, false}, {420, false, false}};
	for (const auto& t : texts) {
		auto* text = static_cast<TextInstance*>(Add(page, TypeText)->GetInstance());
		text->text = u"HiHiH";
		text->font = font;
		text->bold = t.bold;
		text->italic = t.italic;
		text->ownKeyState.rect = {100, 500, t.top, static_cast<int16_t>(t.top + 40)};
		text->ownKeyState.height = 40;
		text->ownKeyState.colour = 0xFF80E0FFu;
	}

	ASSERT_TRUE(manager->CreateGroup(viewport, 0));
	PageStack* stack = manager->FindPageStack(0);
	ASSERT_TRUE(stack->Push(page, true, 0));
	const std::vector<uint32_t> picture = Frame(stack);
	ASSERT_EQ(picture.size(), static_cast<size_t>(Width * Height));
	// The turned image leaves its upright corner empty, its centre covered.
	EXPECT_EQ(picture[64 * Width + 64], 0xFF000000u) << std::hex << picture[64 * Width + 64];
	EXPECT_NE(picture[140 * Width + 140], 0xFF000000u);
	const std::string mismatch = d3d9::test::CompareWithReference(GH_TEST_DATA_DIR, "turned-page", Width, Height, picture);
	EXPECT_TRUE(mismatch.empty()) << mismatch;
	stack->Pop(true, 127);
	delete page;
	font->Release();
}

} // namespace
} // namespace tarsk::test
