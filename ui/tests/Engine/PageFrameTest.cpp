// One UI frame on the engine: a page's image goes into the quad batch, its
// text flushes the batch and draws glyphs over it, and the frame's end hands
// over what is left.
#include "BridgeTestSupport.h"

#include "FontWriter.h"
#include "ui/Element.h"
#include "ui/Engine/PixmapFontVortan.h"
#include "ui/Factory.h"
#include "ui/KeyFrame.h"
#include "ui/Names.h"
#include "ui/Page.h"
#include "ui/PageStack.h"
#include "ui/ShapeInstances.h"

#include <fstream>

namespace tarsk::test {
namespace {

TEST_F(BridgeFixture, APageFrameDrawsItsImagesThenItsTextOverThem)
{
	const std::string folder = env.Dir / "Fonts/";
	std::filesystem::create_directories(folder);
	FontFile file;
	file.name = "Title";
	file.height = 20;
	file.advances = {5, 6};
	file.map = {{u'H', 1}, {u'i', 1}};
	std::ofstream(folder + "Title.mft", std::ios::binary) << file.Bytes();
	std::ofstream(folder + "Title 0.tga", std::ios::binary) << TgaPage(4, 2, 8);
	auto* font = new PixmapFontVortan;
	ASSERT_TRUE(font->Load(folder, "Title", nullptr));

	UTexture* art = MakeTexture(32, 32);
	SizedMaterial material(art, 0, 32, 0, 32, 32, 32);
	auto* page = static_cast<Page*>(GetFactory()->CreateDefinition(KindPage));
	Element* image = GetFactory()->CreateInstanceByType(TypeImage);
	page->AddChild(image);
	static_cast<ImageInstance*>(image->GetInstance())->material = &material;
	auto* key = new KeyFrame(GetFactory()->CreateKeyState(TypeImage));
	static_cast<RectElement*>(key->GetKeyState())->rect = {0, 640, 0, 480};
	image->AddKeyFrame(key);
	Element* text = GetFactory()->CreateInstanceByType(TypeText);
	page->AddChild(text);
	auto* title = static_cast<TextInstance*>(text->GetInstance());
	title->text = u"Hi";
	title->font = font;
	title->ownKeyState.rect = {100, 300, 50, 70};
	title->ownKeyState.height = 40;
	page->SetTime(0, false);

	ASSERT_TRUE(manager->CreateGroup(viewport, 0));
	PageStack* stack = manager->FindPageStack(0);
	ASSERT_TRUE(stack->Push(page, true, 0));
	BeginDrawFrame();
	stack->Draw();
	FlushQuadBatch(viewport);

	ASSERT_EQ(sink.runs.size(), 3u) << "the image, then one run per glyph";
	EXPECT_EQ(sink.runs[0].material.texture, art);
	EXPECT_FLOAT_EQ(sink.runs[0].quads[0].width, 640.0f);
	EXPECT_EQ(sink.runs[1].material.texture, font->GetPageTexture(0));
	// Twice the font's height: scale 2; the baseline lies the text height
	// below the box's top, 480 - 90 = 390 up from the bottom. The glyph's
	// top offset is -1 and its left offset 0.
	const V2_quad& h = sink.runs[1].quads[0];
	const float left = 100.0f - 0.5f * 2.0f, right = 100.0f + 8.5f * 2.0f;
	const float top = 480.0f - (390.0f + (-1.0f + 0.5f) * 2.0f), bottom = 480.0f - (390.0f + (-1.0f - 10.0f - 0.5f) * 2.0f);
	EXPECT_FLOAT_EQ(h.centreX, (left + right) / 640.0f - 1.0f);
	EXPECT_FLOAT_EQ(h.centreY, 1.0f - (top + bottom) / 480.0f);
	EXPECT_NEAR(sink.runs[2].quads[0].centreX - h.centreX, 6.0f * 2.0f * 2.0f / 640.0f, 1e-6);
	stack->Pop(true, 127);
	delete page;
	font->Release();
}

} // namespace
} // namespace tarsk::test
