// The game's own UI package as it ships (content/Data/Tarsk/DataPC/Main.mgm)
// with the font and textures the content tool makes: it opens through the
// engine, its main page has a title, a list and two buttons, keys move the
// focus between the buttons and Start's action pushes the briefing page on
// the player's stack, and a frame draws its images and its text.
#include "BridgeTestSupport.h"

#include "ui/Area.h"
#include "ui/AreaInstance.h"
#include "ui/ControlInstances.h"
#include "ui/Element.h"
#include "ui/Engine/PackageVortan.h"
#include "ui/Engine/PageStackLink.h"
#include "ui/Engine/PixmapFontVortan.h"
#include "ui/Names.h"
#include "ui/Page.h"
#include "ui/PageStack.h"
#include "ui/PixmapFontBuilder.h"
#include "ui/ShapeInstances.h"

#include "engine/Canvas/CanvasUtil.h"
#include "engine/Canvas/NullRenderDevice.h"
#include "engine/Canvas/UnCanvas.h"
#include "engine/Input/TarskInteraction.h"
#include "engine/Input/UnInput.h"

#include <fstream>

namespace tarsk::test {
namespace {

// Opens the shipped package from a folder in which SetUp has put a generated font and textures
// beside it, then looks at it from three sides: the parsed definitions, the keys' effect on the
// page stack, and the drawn frame. The frame is caught on three routes: in the fixture's recording
// sink, as canvas tiles on a device without interface quads, and in the quad lists of a recording
// interface. The tests that use keys or draw push the main page on the player's stack first and
// then give it a focus. Definitions are found by the CRC of their names.
class MenuContentTest : public BridgeFixture {
protected:
	void SetUp() override
	{
		BridgeFixture::SetUp();
		folder = env.Dir / "DataPC";
		std::filesystem::create_directories(folder + "/Fonts");
		std::filesystem::create_directories(folder + "/Textures");
		// The package is copied so that the generated Fonts and Textures folders can lie next to
		// it; they must be filled before OpenPackage, as the font and textures are expected to be
		// there once it returns.
		std::filesystem::copy_file(GH_CONTENT_DIR "/Data/Tarsk/DataPC/Main.mgm", folder + "/Main.mgm");
		const BuiltFont font = BuildPixmapFont("Halden Regular 20", 2);
		std::ofstream(folder + "/Fonts/Halden Regular 20.mft", std::ios::binary) << font.fontFile;
		// A page file is called after the font, a space and the page's number, so page 0 of this
		// font ends in "20 0.tga".
		std::ofstream(folder + "/Fonts/Halden Regular 20 0.tga", std::ios::binary) << font.pageFiles[0];
		std::ofstream(folder + "/Textures/Panel.tga", std::ios::binary) << BuildFramedTga(8, 8, 0xFFFFFFFFu, 0xFFFFFFFFu);
		std::ofstream(folder + "/Textures/Button.tga", std::ios::binary) << BuildFramedTga(8, 8, 0xFFFFFFFFu, 0xFF808080u);
		// The group comes before the package, because OpenPackage is given the group's number, 0.
		ASSERT_TRUE(manager->CreateGroup(viewport, 0));
		MakeLocalPlayer(0);
		package = manager->OpenPackage(0, folder, "Main.mgm");
		ASSERT_NE(package, nullptr);
	}
	// A frame of a 1280 x 960 viewport on the null device, its canvas recording tiles and no sink installed.
	UCanvas* BeginNullDeviceFrame()
	{
		viewport->RenderDevice = static_cast<UNullRenderDevice*>(UObject::ConstructObject(UNullRenderDevice::StaticClass(), GTransientPackage));
		// Twice the 640 x 480 reference screen in both directions, so that scaled and unscaled
		// quads can be told apart.
		viewport->SizeX = 1280;
		viewport->SizeY = 960;
		// The result is null when the frame doesn't begin or the canvas is of another class;
		// callers must check it before use.
		auto* canvas = viewport->BeginFrame(nullptr, nullptr) ? Cast<UCanvas>(viewport->Canvas) : nullptr;
		if (canvas) {
			canvas->Reset();
			canvas->Batcher->RecordTiles = 1;
		}
		// The base fixture installed its recording sink; without it the viewport's render
		// interface decides where the quads go.
		SetQuadSink(nullptr);
		return canvas;
	}
	std::string folder;
	PackageVortan* package = nullptr;
};

TEST_F(MenuContentTest, TheMainPageHasATitleAListAndTwoButtons)
{
	EXPECT_EQ(package->GetName(), "Main");
	auto* page = dynamic_cast<Page*>(package->FindDefinitionById(NameCrc("P_Main")));
	ASSERT_NE(page, nullptr);
	std::vector<int> types;
	for (Element* child : page->GetChildren())
		types.push_back(child->GetType());
	// The order matters as well as the types: the tests reach the title as child 1 and the list as
	// child 3.
	EXPECT_EQ(types, (std::vector<int>{TypeImage, TypeText, TypeImage, TypeList, TypeButton, TypeButton}));
	auto* title = static_cast<TextInstance*>(page->GetChildren()[1]->GetInstance());
	EXPECT_EQ(title->text, u"GLASSHOLLOW");
	ASSERT_NE(dynamic_cast<PixmapFontVortan*>(title->font), nullptr) << "the content tool's font";
	auto* list = static_cast<ListInstance*>(page->GetChildren()[3]->GetInstance());
	EXPECT_EQ(list->buttonCount, 4);
	EXPECT_EQ(list->itemLink.GetArea(), package->FindDefinitionById(NameCrc("A_MenuButton")));
	// SetUp wrote two textures, Panel and Button; the font's page is reached through the font and
	// isn't counted here.
	ASSERT_EQ(package->GetMaterials().size(), 2u);
	for (Material* material : package->GetMaterials())
		EXPECT_NE(material->GetTexture(), nullptr) << "each texture was imported";
}

TEST_F(MenuContentTest, KeysMoveBetweenTheButtonsAndStartPushesTheBriefing)
{
	auto* page = dynamic_cast<Page*>(package->FindDefinitionById(NameCrc("P_Main")));
	auto* briefing = dynamic_cast<Page*>(package->FindDefinitionById(NameCrc("P_Briefing")));
	ASSERT_NE(page, nullptr);
	ASSERT_NE(briefing, nullptr);
	PageStack* stack = manager->GetCurrentPageStack();
	ASSERT_NE(stack, nullptr);
	ASSERT_TRUE(stack->Push(page, true, 0));
	page->FocusFirstInteractive();
	ASSERT_NE(page->GetFocused(), nullptr);
	EXPECT_EQ(page->GetFocused()->nameId, NameCrc("B_Start"));
	stack->KeyDown(KeyEvent{keys::Down, 0});
	EXPECT_EQ(page->GetFocused()->nameId, NameCrc("B_Quit"));
	stack->KeyDown(KeyEvent{keys::Up, 0});
	EXPECT_EQ(page->GetFocused()->nameId, NameCrc("B_Start"));
	// The key goes down and up again before the test looks, so it doesn't fix which of the two
	// fires the action.
	stack->KeyDown(KeyEvent{keys::Enter, 0});
	stack->KeyUp(KeyEvent{keys::Enter, 0});
	EXPECT_EQ(stack->GetPage(false), briefing);
	// The test never focuses the briefing itself: its Back button has the focus by the time
	// Start's key is released.
	ASSERT_NE(briefing->GetFocused(), nullptr);
	EXPECT_EQ(briefing->GetFocused()->nameId, NameCrc("B_Back"));
	// Back pops the briefing.
	stack->KeyDown(KeyEvent{keys::Enter, 0});
	stack->KeyUp(KeyEvent{keys::Enter, 0});
	EXPECT_EQ(stack->GetPage(false), page);
}

TEST_F(MenuContentTest, AFrameOfTheMainPageDrawsItsPanelsButtonsAndText)
{
	auto* page = dynamic_cast<Page*>(package->FindDefinitionById(NameCrc("P_Main")));
	PageStack* stack = manager->GetCurrentPageStack();
	ASSERT_TRUE(stack->Push(page, true, 0));
	page->FocusFirstInteractive();
	stack->Tick(100);
	BeginDrawFrame();
	stack->Draw();
	// Quads may still wait in the batch after Draw; without the flush the last run would be absent
	// from the counts.
	FlushQuadBatch(viewport);
	std::size_t imageQuads = 0, glyphQuads = 0;
	const auto* font = dynamic_cast<const PixmapFontVortan*>(
	    static_cast<TextInstance*>(page->GetChildren()[1]->GetInstance())->font);
	ASSERT_NE(font, nullptr);
	// Runs are told apart by texture: those on the font's page 0 are glyphs, the rest are images.
	for (const auto& run : sink.runs)
		(run.material.texture == font->GetPageTexture(0) ? glyphQuads : imageQuads) += run.quads.size();
	EXPECT_EQ(imageQuads, 4u) << "the backdrop, the list's panel and the two buttons' backs";
	// One quad for each letter: 11 + 5 + 4 = 20.
	EXPECT_EQ(glyphQuads, std::string("GLASSHOLLOW").size() + std::string("Start").size() + std::string("Quit").size());
	// The backdrop fills the screen in its colour.
	const V2_quad& backdrop = sink.runs[0].quads[0];
	EXPECT_FLOAT_EQ(backdrop.width, 640.0f);
	EXPECT_FLOAT_EQ(backdrop.height, 480.0f);
	// The first component is the backdrop's 40 of 255, the same 40 that opens the FColor in the
	// canvas test.
	EXPECT_NEAR(backdrop.colour[0], 40.0f / 255.0f, 1e-6);
}

// The engine key that the interaction turns into a UI key code.
BYTE EngineKeyFor(INT code)
{
	// Searches the key table backwards: the lowest of the 256 engine keys that maps to the code
	// wins. That way the tests name UI codes and need not know the engine's key numbers.
	for (INT key = 0; key < 256; ++key)
		if (appTarskKeyCode(key) == code)
			return static_cast<BYTE>(key);
	// This failure doesn't stop the test, which goes on with key 0.
	ADD_FAILURE() << "no engine key gives " << code;
	return 0;
}

// The null device draws no interface quads: the canvas takes them.
TEST_F(MenuContentTest, TheEnginesInteractionDrivesTheMainPageAndDrawsItOnTheCanvas)
{
	UCanvas* canvas = BeginNullDeviceFrame();
	ASSERT_NE(canvas, nullptr);

	PageStackLink link(*manager, 0);
	auto* host = static_cast<UGHTarskInteraction*>(UObject::ConstructObject(UGHTarskInteraction::StaticClass(), GTransientPackage));
	host->Viewport = viewport;
	host->MenusManager = &link;
	auto* page = dynamic_cast<Page*>(package->FindDefinitionById(NameCrc("P_Main")));
	auto* briefing = dynamic_cast<Page*>(package->FindDefinitionById(NameCrc("P_Briefing")));
	PageStack* stack = manager->GetCurrentPageStack();
	ASSERT_TRUE(stack->Push(page, true, 0));
	page->FocusFirstInteractive();

	auto press = [&](BYTE key) {
		// Key and action are set afresh for each call, so that a change KeyEvent made to the
		// variables on the press can't reach the release.
		BYTE k = key, action = KA_Press;
		host->KeyEvent(k, action, 0.0f);
		k = key;
		action = KA_Release;
		host->KeyEvent(k, action, 0.0f);
	};
	// The UI codes 40, 38 and 13 are the Windows virtual-key codes for Down, Up and Enter.
	press(EngineKeyFor(40));
	EXPECT_EQ(page->GetFocused()->nameId, NameCrc("B_Quit")) << "the engine's Down key";
	press(EngineKeyFor(38));
	EXPECT_EQ(page->GetFocused()->nameId, NameCrc("B_Start"));

	host->Tick(0.1f);
	// The test reads the tiles without a flush of its own, so PostRender has to hand over the
	// whole page by itself.
	host->PostRender(canvas);
	const auto& tiles = canvas->Batcher->TileLog;
	// A lower bound, since the four image tiles are joined by those of the text.
	ASSERT_GE(tiles.size(), 4u);
	// The backdrop covers the whole viewport in its colour.
	EXPECT_NEAR(tiles[0].X1, 0.0f, 1e-3);
	EXPECT_NEAR(tiles[0].Y1, 0.0f, 1e-3);
	// The reference screen's 640 x 480 doubled: tiles reach the canvas already scaled to the
	// viewport.
	EXPECT_NEAR(tiles[0].X2, 1280.0f, 1e-3);
	EXPECT_NEAR(tiles[0].Y2, 960.0f, 1e-3);
	EXPECT_EQ(tiles[0].Color, FColor(40, 48, 64, 255));

	press(EngineKeyFor(13));
	EXPECT_EQ(stack->GetPage(false), briefing) << "Start's action reached the player's page stack";
	// The link is a local object of the test, so the host lets go of it before it is deleted.
	host->MenusManager = nullptr;
	delete host;
}

TEST_F(MenuContentTest, OnADeviceThatDrawsInterfaceQuadsTheMainPageGoesThroughTheInterfaceMaterial)
{
	UCanvas* canvas = BeginNullDeviceFrame();
	ASSERT_NE(canvas, nullptr);
	// The frame's interface is one that draws interface quads; the canvas keeps the device's.
	FGuiQuadRecorder ri;
	FRenderInterface* devices = viewport->RenderInterface;
	// This recorder answers that it can draw interface quads, and that alone sends the page down
	// the other route; the device and canvas are the same as before.
	viewport->RenderInterface = &ri;

	PageStackLink link(*manager, 0);
	auto* host = static_cast<UGHTarskInteraction*>(UObject::ConstructObject(UGHTarskInteraction::StaticClass(), GTransientPackage));
	host->Viewport = viewport;
	host->MenusManager = &link;
	auto* page = dynamic_cast<Page*>(package->FindDefinitionById(NameCrc("P_Main")));
	ASSERT_TRUE(manager->GetCurrentPageStack()->Push(page, true, 0));
	page->FocusFirstInteractive();
	host->Tick(0.1f);
	host->PostRender(canvas);
	// Put back before the checks, because ri is a local object while the viewport lives on until
	// TearDown.
	viewport->RenderInterface = devices;

	EXPECT_TRUE(canvas->Batcher->TileLog.empty()) << "no quad went to the canvas";
	ASSERT_FALSE(ri.Draws.empty());
	const auto* font = dynamic_cast<const PixmapFontVortan*>(
	    static_cast<TextInstance*>(page->GetChildren()[1]->GetInstance())->font);
	ASSERT_NE(font, nullptr);
	INT imageQuads = 0, glyphQuads = 0;
	for (const auto& d : ri.Draws)
		(d.Texture == font->GetPageTexture(0) ? glyphQuads : imageQuads) += d.Count;
	EXPECT_EQ(imageQuads, 4) << "the backdrop, the list's panel and the two buttons' backs";
	EXPECT_EQ(glyphQuads, static_cast<INT>(std::string("GLASSHOLLOW").size() + std::string("Start").size() + std::string("Quit").size()));
	// The backdrop: the first quad of the first run fills the 640 x 480 reference screen in its colour.
	const std::vector<FLOAT>& first = ri.Draws[0].Quads;
	// One quad is twelve floats; of these, 2 and 3 are its size and 8 is the first colour
	// component.
	ASSERT_GE(first.size(), 12u);
	// Still in reference units although the viewport is 1280 x 960, unlike the canvas tiles, which
	// arrive scaled.
	EXPECT_FLOAT_EQ(first[2], 640.0f);
	EXPECT_FLOAT_EQ(first[3], 480.0f);
	EXPECT_NEAR(first[8], 40.0f / 255.0f, 1e-6);
	EXPECT_EQ(ri.ListCounts.back(), 0) << "the quad list is let go after each run";
	host->MenusManager = nullptr;
	delete host;
}

} // namespace
} // namespace tarsk::test
