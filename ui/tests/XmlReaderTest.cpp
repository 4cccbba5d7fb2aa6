/*
 * Feeds package texts held in memory to the XML reader and checks the model that comes out. The
 * fixture puts each text into its file map and opens it through the package manager, which shows
 * only whether a package resulted. Where a test needs the reader's error text or last active area,
 * it builds the reader itself, calls LoadDocument and, if that succeeds, lets the package accept
 * the reader. Fonts come from a factory that counts the living ones, so teardown can tell whether
 * each was destroyed.
 */
#include "ReaderTestSupport.h"

#include "ui/Package.h"
#include "ui/XmlReader.h"

#include <map>

namespace tarsk::test {
namespace {

// Pixmap fonts only, as the engine's factory; a font named "Missing" does not load.
class NamedFont : public Font {
public:
	// The count is held by reference and written again in the destructor, so the counter must
	// outlive every font.
	explicit NamedFont(int& alive) : alive_(alive) { ++alive_; }
	~NamedFont() override { --alive_; }
	bool Load(const std::string& folder, const std::string& name, Package*) override
	{
		// The two parts are joined with nothing between them, so a test that expects
		// "Menus\Fonts\Big" also checks that the folder arrives with its closing backslash.
		loadedFrom = folder + name;
		SetName(name);
		return name != "Missing";
	}
	std::string loadedFrom;

private:
	int& alive_;
};

class PixmapOnlyFactory : public FontFactory {
public:
	explicit PixmapOnlyFactory(int& alive) : alive_(alive) {}
	// A null return is a normal answer here: the reader has to pass over a font kind it cannot
	// get, without adding an entry to the package.
	Font* CreateFont(int kind) override { return kind == 0 ? new NamedFont(alive_) : nullptr; }

private:
	int& alive_;
};

class XmlReaderTest : public ReaderFixture {
protected:
	void SetUp() override
	{
		ReaderFixture::SetUp();
		CreateFontRegistry(new PixmapOnlyFactory(fontsAlive));
	}
	void TearDown() override
	{
		// The first test leaves its package open, so its fonts may live until this teardown; the
		// count is therefore read last, after the manager, the registry and the base fixture are
		// done. Clearing the pointer keeps the base teardown from seeing a deleted manager.
		delete manager;
		manager = nullptr;
		DestroyFontRegistry();
		ReaderFixture::TearDown();
		EXPECT_EQ(fontsAlive, 0);
	}
	Package* Open(const std::string& text)
	{
		// Each call replaces the text under the same key, so a test can open one case after
		// another.
		files->files["Menus\\menu.mgm"] = text;
		return manager->OpenPackage("Menus", "menu.mgm");
	}
	int fontsAlive = 0;
};

// The ID elements hold the name's hash in decimal, which lets a test write a readable name in the
// text and find the result with NameCrc of that name.
std::string Id(const char* name) { return std::to_string(NameCrc(name)); }

// A package text: the root with the version and whatever package-level children follow it.
std::string Mgm(const std::string& version, const std::string& rest, const char* root = "PACKAGE")
{
	// The version stands ahead of the rest because what follows is read, or refused, according to
	// it.
	return std::string("<") + root + "><NAME>Main</NAME><VERSION>" + version + "</VERSION>" + rest + "</" + root + ">";
}

TEST_F(XmlReaderTest, ThePackageLevelReadsIntoTheModel)
{
	// Tag names that carry no meaning are varied on purpose: the root is "AnyRootTag" and the
	// materials are "M" and "Other", yet all of them must be read.
	const std::string text = Mgm(
	    "5.9",
	    "<PAGESIZE>800 -600</PAGESIZE>"
	    "<MATERIALS><COUNT>2</COUNT>"
	    "<M><ID>" + Id("M_Back") + "</ID><STAGE><FILE>back.dds</FILE><TGA>no.tga</TGA><REGION>1 2 3 4</REGION></STAGE></M>"
	    "<Other><ID>" + Id("M_Icon") + "</ID><STAGE><TGA>icon.tga</TGA></STAGE></Other></MATERIALS>"
	    "<FONTSUBST><Pixmap><NAME>Big</NAME><REPLACES>Body</REPLACES></Pixmap>"
	    "<Pixmap><NAME>Missing</NAME><REPLACES>Gone</REPLACES></Pixmap></FONTSUBST>"
	    "<FONTS><Pixmap><NAME>Body</NAME></Pixmap><Pixmap><NAME>Small</NAME></Pixmap>"
	    "<Vector><NAME>Outline</NAME></Vector><Nonsense><NAME>X</NAME></Nonsense></FONTS>"
	    "<CHILDREN><COUNT>6</COUNT>"
	    "<Page><ID>" + Id("P_Main") + "</ID><FRAMERATE>20</FRAMERATE><CURRENTFRAME>3</CURRENTFRAME></Page>"
	    "<Area><ID>" + Id("A_List") + "</ID><FRAMERATE>30</FRAMERATE><CURRENTFRAME>3</CURRENTFRAME>"
	    "<CHILDREN><COUNT>3</COUNT><IMAGE/><MOVIE/><text/><Unknown/></CHILDREN></Area>"
	    "<Button><ID>" + Id("A_Button") + "</ID><FRAMERATE>10</FRAMERATE><CURRENTFRAME>0</CURRENTFRAME>"
	    "<STATES><ENABLED>1</ENABLED><PRESSED>2</PRESSED><DISABLED>3</DISABLED><SELECTED>4</SELECTED><OVER>5</OVER></STATES></Button>"
	    "<CheckBox><ID>" + Id("A_Check") + "</ID><FRAMERATE>10</FRAMERATE><CURRENTFRAME>0</CURRENTFRAME>"
	    "<TIMINGS><ENABLED>7</ENABLED><CHKENABLED>8</CHKENABLED><CHKOVER>9</CHKOVER></TIMINGS></CheckBox>"
	    "<Gadget><ID>1</ID></Gadget>"
	    "<Cursor><ID>" + Id("C_Arrow") + "</ID><FRAMERATE>10</FRAMERATE><CURRENTFRAME>0</CURRENTFRAME><HOTSPOT>3 -7</HOTSPOT></Cursor>"
	    "</CHILDREN>"
	    "<LASTACTIVEAREA>" + Id("A_List") + "</LASTACTIVEAREA>"
	    "<DEFAULTMATERIAL>M_Icon</DEFAULTMATERIAL>",
	    "AnyRootTag");
	Package* package = Open(text);
	ASSERT_NE(package, nullptr);
	EXPECT_EQ(package->GetName(), "Main");
	EXPECT_EQ(package->GetPageWidth(), 800);
	EXPECT_EQ(package->GetPageHeight(), -600);

	ASSERT_EQ(package->GetMaterials().size(), 2u);
	auto* back = static_cast<TestMaterial*>(package->GetMaterials()[0]);
	auto* icon = static_cast<TestMaterial*>(package->GetMaterials()[1]);
	EXPECT_EQ(back->nameId, NameCrc("M_Back"));
	EXPECT_EQ(back->loaded, "back.dds") << "FILE wins over TGA";
	EXPECT_EQ((std::vector<int>{back->left, back->top, back->right, back->bottom}), (std::vector<int>{1, 2, 3, 4}));
	EXPECT_EQ(icon->loaded, "icon.tga");
	// DEFAULTMATERIAL gives a name, not a number, and it must lead to the material whose id is
	// that name's hash.
	EXPECT_EQ(package->GetDefaultMaterial(), icon);

	// The substitute serves "Body"; a substitute that did not load is still recorded.
	Font* big = package->FindFontSubstitution("Body");
	ASSERT_NE(big, nullptr);
	EXPECT_EQ(static_cast<NamedFont*>(big)->loadedFrom, "Menus\\Fonts\\Big");
	EXPECT_NE(package->FindFontSubstitution("Gone"), nullptr);
	// "Body" is not in the package's own font list, so this lookup has to go through the
	// substitutions.
	EXPECT_EQ(package->FindFont("Body"), big);
	ASSERT_EQ(package->GetFonts().size(), 1u) << "Body is substituted, Vector and unknown kinds make no font";
	EXPECT_EQ(package->GetFonts()[0]->GetName(), "Small");
	EXPECT_EQ(static_cast<NamedFont*>(package->GetFonts()[0])->loadedFrom, "Menus\\Fonts\\Small");

	const auto& definitions = package->GetDefinitions();
	ASSERT_EQ(definitions.size(), 5u) << "a child naming no definition kind is passed over";
	const std::vector<int> kinds = {KindPage, KindArea, KindButton, KindCheckBox, KindCursor};
	for (std::size_t i = 0; i < kinds.size(); ++i)
		EXPECT_EQ(definitions[i]->GetKind(), kinds[i]) << i;
	Area* page = package->FindDefinitionById(NameCrc("P_Main"));
	ASSERT_NE(page, nullptr);
	// 20 frames a second give 1000 / 20 = 50 ms a frame, and current frame 3 then stands at 3 * 50
	// = 150 ms.
	EXPECT_EQ(page->GetMsPerFrame(), 50);
	EXPECT_EQ(page->GetTime(), 150u) << "a definition without children keeps its current frame";
	Area* list = definitions[1];
	// 1000 / 30 is cut to 33 whole milliseconds; had frame 3 been kept, the time below would be
	// 99.
	EXPECT_EQ(list->GetMsPerFrame(), 33);
	EXPECT_EQ(list->GetTime(), 0u) << "reading children sets the time back to 0";
	ASSERT_EQ(list->GetChildren().size(), 2u) << "movies and unknown types make no node";
	EXPECT_EQ(list->GetChildren()[0]->GetType(), TypeImage);
	EXPECT_EQ(list->GetChildren()[1]->GetType(), TypeText) << "instance types match without case";
	EXPECT_EQ(static_cast<ButtonArea*>(definitions[2])->stateFrames, (std::vector<int32_t>{1, 2, 3, 4, 5}));
	// The text names three of the ten states, which land in slots 0, 5 and 9; every other slot
	// keeps its preset of ten times its index.
	EXPECT_EQ(static_cast<CheckBoxArea*>(definitions[3])->stateFrames,
	          (std::vector<int32_t>{7, 10, 20, 30, 40, 8, 60, 70, 80, 9}));
	auto* cursor = static_cast<CursorArea*>(definitions[4]);
	// The hot spot is stored negated on both axes: 3 -7 becomes -3 and 7.
	EXPECT_EQ(cursor->offsetX, -3);
	EXPECT_EQ(cursor->offsetY, 7);
}

TEST_F(XmlReaderTest, VersionGateAndFileRefusals)
{
	// The page size and the material reveal how far reading went: a package that never reaches
	// them keeps a width of 640 and has no materials.
	const std::string body = "<PAGESIZE>800 600</PAGESIZE><MATERIALS><COUNT>1</COUNT><M><ID>5</ID></M></MATERIALS>";
	// The "nan" case matters because NaN compares false with everything, so a bare "greater than
	// 5.9" check would let it in.
	const struct {
		const char* name;
		std::string text;
		// Both flags are false only for text that LoadDocument itself refuses; a newer version
		// loads as a document and is turned down while it is being read.
		bool opens;
		bool newer;
	} cases[] = {
	    {"5.9 is the newest accepted", Mgm("5.9", body), true, false},
	    {"4.0 is older", Mgm("4.0", body), true, false},
	    {"5.91 is newer", Mgm("5.91", body), false, true},
	    {"6 is newer", Mgm("6", body), false, true},
	    {"not a number is no version", Mgm("nan", body), false, true},
	    {"text that is not well formed", "<PACKAGE><NAME>x</NAME>", false, false},
	    {"no element at all", "just text", false, false},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		Package* package = Open(c.text);
		EXPECT_EQ(package != nullptr, c.opens);
		EXPECT_EQ(manager->GetPackages().size(), c.opens ? 1u : 0u) << "a refused file leaves no package";
		// Closing brings the manager back to no packages, which the count in the next case relies
		// on.
		if (package)
			manager->ClosePackage(package);

		// The same text is read again without the manager, since a null from OpenPackage does not
		// say why the file was refused.
		Package direct("direct");
		PackageList open;
		XmlReader reader(&direct, "Menus", &open);
		if (!reader.LoadDocument("menu.mgm"))
			continue;
		direct.Accept(reader);
		EXPECT_EQ(reader.GetErrorText(), c.newer ? XmlReader::kNewerVersionMessage : "");
		// Nothing after the version is read from a newer package.
		EXPECT_EQ(direct.GetPageWidth(), c.newer ? 640 : 800);
		EXPECT_EQ(direct.GetMaterials().size(), c.newer ? 0u : 1u);
	}
	EXPECT_EQ(manager->OpenPackage("Menus", "absent.mgm"), nullptr);
	// The file does exist under this key, so the null result comes from the extension's case and
	// not from a missing file.
	files->files["Menus\\menu.MGM"] = Mgm("5.9", body);
	EXPECT_EQ(manager->OpenPackage("Menus", "menu.MGM"), nullptr) << "only an exact \".mgm\" is read as text";
}

TEST_F(XmlReaderTest, ChildrenOutOfOrderAreNotRead)
{
	// The cursor only moves forward: a child found past another passes that one by.
	const struct {
		// In the second case the search for FRAMERATE runs past CHILDREN, so the rate is read as
		// 1000 / 40 = 25 ms, and the later search for CHILDREN finds nothing.
		const char* name;
		std::string rest;
		// Here -1 stands for the period a new area starts with; the 0 in the case without
		// definitions is never compared.
		int msPerFrame;
		std::size_t materials;
		std::size_t definitions;
		std::size_t children;
	} cases[] = {
	    // A rate of 40 gives 25 ms, not the 100 ms an area starts with, so a key that is not read shows.
	    {"in order",
	     "<MATERIALS><M><ID>1</ID></M></MATERIALS><CHILDREN><Area><ID>9</ID><FRAMERATE>40</FRAMERATE>"
	     "<CHILDREN><IMAGE/></CHILDREN></Area></CHILDREN>",
	     25, 1, 1, 1},
	    {"a frame rate after the children passes the children by",
	     "<CHILDREN><Area><ID>9</ID><CHILDREN><IMAGE/></CHILDREN><FRAMERATE>40</FRAMERATE></Area></CHILDREN>", 25, 0, 1, 0},
	    {"definitions before the materials are passed by",
	     "<CHILDREN><Area><ID>9</ID><FRAMERATE>10</FRAMERATE></Area></CHILDREN><MATERIALS><M><ID>1</ID></M></MATERIALS>", 0,
	     1, 0, 0},
	    {"a frame rate of 0 keeps the period", "<CHILDREN><Area><ID>9</ID><FRAMERATE>0</FRAMERATE></Area></CHILDREN>", -1, 0, 1, 0},
	};
	// The standard period is taken from a fresh area, and the check that it is not 25 keeps an
	// unread rate from passing as a read one.
	const int32_t standard = Area().GetMsPerFrame();
	ASSERT_NE(standard, 25);
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		Package* package = Open(Mgm("5.9", c.rest));
		ASSERT_NE(package, nullptr);
		EXPECT_EQ(package->GetMaterials().size(), c.materials);
		ASSERT_EQ(package->GetDefinitions().size(), c.definitions);
		// The definition count is asserted first, so an area that is wrongly absent fails there
		// and cannot slip past this condition.
		if (Area* area = package->FindDefinitionById(9)) {
			EXPECT_EQ(area->GetMsPerFrame(), c.msPerFrame < 0 ? standard : c.msPerFrame);
			EXPECT_EQ(area->GetChildren().size(), c.children);
		}
		manager->ClosePackage(package);
	}
}

TEST_F(XmlReaderTest, VersionDependentPackageChildren)
{
	// LASTACTIVEAREA refers to a definition by id, so it follows the CHILDREN that define it.
	const std::string areas = "<CHILDREN><Area><ID>4</ID></Area></CHILDREN><LASTACTIVEAREA>4</LASTACTIVEAREA>";
	const struct {
		const char* name;
		std::string text;
		bool lastActive;
		// The fonts expected in the package's list: in the version 4 case "Missing" fails to load
		// and must not appear.
		std::vector<std::string> fonts;
		bool hasDefault;
	} cases[] = {
	    {"version 4 fonts are names, the last active area is not read",
	     Mgm("4.0", "<FONTS><F>Body</F><Missing>Missing</Missing></FONTS>" + areas), false, {"Body"}, false},
	    {"version 5 reads the last active area, fonts by kind",
	     Mgm("5.0", "<FONTS><Pixmap><NAME>Body</NAME></Pixmap></FONTS>" + areas), true, {"Body"}, false},
	    {"a default material that is not there",
	     Mgm("5.5", "<MATERIALS><M><ID>" + Id("M_Here") + "</ID></M></MATERIALS>" + areas +
	                    "<DEFAULTMATERIAL>M_There</DEFAULTMATERIAL>"),
	     true, {}, false},
	    {"a default material that is there",
	     Mgm("5.5", "<MATERIALS><M><ID>" + Id("M_Here") + "</ID></M></MATERIALS>" + areas +
	                    "<DEFAULTMATERIAL>M_Here</DEFAULTMATERIAL>"),
	     true, {}, true},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		files->files["Menus\\menu.mgm"] = c.text;
		// Declared before the reader, which holds its address, so that it is destroyed after it.
		Package package("direct");
		PackageList open;
		XmlReader reader(&package, "Menus", &open);
		ASSERT_TRUE(reader.LoadDocument("\\menu.mgm")) << "a name with its own backslash gets no second";
		package.Accept(reader);
		// Neither a font that fails to load nor an unknown default material counts as an error.
		EXPECT_EQ(reader.GetErrorText(), "");
		EXPECT_EQ(reader.GetLastActiveArea(), c.lastActive ? package.FindDefinitionById(4) : nullptr);
		std::vector<std::string> fonts;
		for (Font* font : package.GetFonts())
			fonts.push_back(font->GetName());
		EXPECT_EQ(fonts, c.fonts);
		EXPECT_EQ(package.GetDefaultMaterial() != nullptr, c.hasDefault);
		// A name that matches nothing must give null, not fall back to the first material; a match
		// must be the package's own object.
		EXPECT_EQ(package.GetDefaultMaterial(), c.hasDefault ? package.GetMaterials()[0] : nullptr);
	}
}

} // namespace
} // namespace tarsk::test
