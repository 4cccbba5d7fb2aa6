// Pages as the player sees them: a turned image, a turned rectangle shape with
// its outline, and italic and bold text; a slider, an edit box and cut and
// justified texts; drawn through the interface material onto the OpenGL
// device under Mesa and compared with their reference pictures.
#include "BridgeTestSupport.h"

#include "FontWriter.h"
#include "ui/EditBoxInstance.h"
#include "ui/Element.h"
#include "ui/Engine/GuiMaterialQuadSink.h"
#include "ui/Engine/PixmapFontVortan.h"
#include "ui/Factory.h"
#include "ui/Page.h"
#include "ui/PageStack.h"
#include "ui/ShapeInstances.h"
#include "ui/SliderInstance.h"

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

	Element* Add(Page* page, int type) { return AddTo(*page, type); }

	// A font whose glyph is one solid block, so that shear and boldness show.
	PixmapFontVortan* BlockFont(std::vector<std::pair<char16_t, uint16_t>> map = {{u'H', 1}, {u'i', 1}})
	{
		const std::string folder = env.Dir / "Fonts/";
		std::filesystem::create_directories(folder);
		FontFile file;
		file.name = "Block";
		file.height = 20;
		file.advances = {5, 9};
		file.map = std::move(map);
		std::string page0 = TgaPage(4, 2, 8);
		for (std::size_t i = page0.size() - 8; i < page0.size(); ++i)
			page0[i] = static_cast<char>(255);
		std::ofstream(folder + "Block.mft", std::ios::binary) << file.Bytes();
		std::ofstream(folder + "Block 0.tga", std::ios::binary) << page0;
		auto* font = new PixmapFontVortan;
		EXPECT_TRUE(font->Load(folder, "Block", nullptr));
		return font;
	}
	// A filled rectangle shape of a colour in an area of its own.
	void AddFilledShape(Area& area, Rect rect, uint32_t colour)
	{
		auto* shape = static_cast<RectShapeInstance*>(AddTo(area, TypeRectShape)->GetInstance());
		shape->filled = true;
		shape->outlined = false;
		shape->ownKeyState.rect = rect;
		shape->ownKeyState.colour = colour;
	}
	Element* AddTo(Area& area, int type)
	{
		Element* element = GetFactory()->CreateInstanceByType(type);
		area.AddChild(element);
		return element;
	}

	UD3DRenderDevice* device = nullptr;
};

TEST_F(GLPagePictureTest, TurnedImagesAndShapesAndStyledTextMatchTheirReferencePicture)
{
	PixmapFontVortan* font = BlockFont();
	ASSERT_NE(font, nullptr);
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

TEST_F(GLPagePictureTest, ASliderAnEditBoxAndCutAndJustifiedTextsMatchTheirReferencePicture)
{
	PixmapFontVortan* font = BlockFont({{u'H', 1}, {u'i', 1}, {u'.', 1}});
	ASSERT_NE(font, nullptr);
	auto* page = static_cast<Page*>(GetFactory()->CreateDefinition(KindPage));

	// A slider along a grey track between two red ends, its white knob at 7 of 0 to 10.
	ButtonArea header, footer, knob, track;
	AddFilledShape(header, {0, 20, 0, 20}, 0xFF2020D0u);
	AddFilledShape(footer, {0, 20, 0, 20}, 0xFF2020D0u);
	AddFilledShape(track, {0, 300, 0, 20}, 0xFF808080u);
	AddFilledShape(knob, {0, 20, 0, 20}, 0xFFFFFFFFu);
	auto* slider = static_cast<SliderInstance*>(Add(page, TypeSlider)->GetInstance());
	slider->headerLink.SetTarget(nullptr, &header);
	slider->footerLink.SetTarget(nullptr, &footer);
	slider->knobLink.SetTarget(nullptr, &knob);
	slider->trackLink.SetTarget(nullptr, &track);
	slider->ownKeyState.x = 40;
	slider->ownKeyState.y = 40;
	slider->SetValue(7.0f);

	// An edit box whose text is longer than its field: the tail shows, the yellow caret after it.
	ButtonArea field, caret;
	AddFilledShape(field, {0, 200, 0, 40}, 0xFF602010u);
	auto* style = static_cast<TextInstance*>(AddTo(field, TypeText)->GetInstance());
	style->font = font;
	style->ownKeyState.rect = {10, 190, 0, 40};
	style->ownKeyState.height = 40;
	style->ownKeyState.colour = 0xFF80E0FFu;
	AddFilledShape(caret, {10, 14, 0, 40}, 0xFF00FFFFu);
	auto* edit = static_cast<EditBoxInstance*>(Add(page, TypeEditBox)->GetInstance());
	edit->fieldLink.SetTarget(nullptr, &field);
	edit->caretLink.SetTarget(nullptr, &caret);
	edit->ownKeyState.x = 40;
	edit->ownKeyState.y = 100;
	edit->SetText(u"HiHiHiHiHiHiHiHiHiHiHiHiHiHi");

	// A line cut with three full stops, and a justified paragraph.
	auto* cut = static_cast<TextInstance*>(Add(page, TypeText)->GetInstance());
	cut->text = u"HiHiHiHiHiHiHiHiHiHiHiHiHiHiHiHi";
	cut->font = font;
	cut->ellipsis = true;
	cut->ownKeyState.rect = {40, 300, 180, 220};
	cut->ownKeyState.height = 40;
	auto* justified = static_cast<TextInstance*>(Add(page, TypeText)->GetInstance());
	justified->text = u"Hi HiHi Hi Hi HiHiHi Hi HiHi Hi HiHi";
	justified->font = font;
	justified->wrapping = true;
	justified->alignment = 3;
	justified->ownKeyState.rect = {40, 420, 250, 470};
	justified->ownKeyState.height = 40;
	justified->ownKeyState.leading = 50;

	ASSERT_TRUE(manager->CreateGroup(viewport, 0));
	PageStack* stack = manager->FindPageStack(0);
	ASSERT_TRUE(stack->Push(page, true, 0));
	const std::vector<uint32_t> picture = Frame(stack);
	ASSERT_EQ(picture.size(), static_cast<size_t>(Width * Height));
	// The knob lies 7 tenths along the track's travel: 60 + 196.
	EXPECT_EQ(picture[50 * Width + 266], 0xFFFFFFFFu) << std::hex << picture[50 * Width + 266];
	EXPECT_EQ(picture[50 * Width + 200], 0xFF808080u) << std::hex << picture[50 * Width + 200];
	const std::string mismatch = d3d9::test::CompareWithReference(GH_TEST_DATA_DIR, "controls-page", Width, Height, picture);
	EXPECT_TRUE(mismatch.empty()) << mismatch;
	stack->Pop(true, 127);
	delete page;
	font->Release();
}

} // namespace
} // namespace tarsk::test
