// The engine's package manager: package groups per local player, opening
// packages once per group in their XML or binary form, unloading, the
// viewport rules, the current player's page stack that page actions reach,
// and the reference walk over a group's engine objects.
#include "BridgeTestSupport.h"

#include "ui/Area.h"
#include "ui/AreaInstance.h"
#include "ui/Element.h"
#include "ui/Engine/EngineFactories.h"
#include "ui/Engine/MaterialVortan.h"
#include "ui/Engine/PackageVortan.h"
#include "ui/EventHandler.h"
#include "ui/Factory.h"
#include "ui/Names.h"
#include "ui/Page.h"
#include "PackageWriter.h"
#include "ui/PageStack.h"

#include "core/Base/Archive.h"
#include "core/Base/CoreGlobals.h"
#include "core/Object/CoreClasses.h"

#include <fstream>

namespace tarsk::test {
namespace {

// The engine's reference walk as the garbage collector runs it: an archive
// that neither loads nor saves and lists what it is shown.
class ReferenceWalk : public FArchive {
public:
	// Passing true makes the archive claim to be loading, the case in which SerializeReferences
	// must list nothing. The default leaves it in the state that counts as a reference walk.
	explicit ReferenceWalk(bool loading = false) { ArIsLoading = loading; }
	// Records each pointer in call order and leaves it unchanged. Nulls and repeats are not
	// filtered out, so a test that compares the whole vector also pins the order and the number of
	// visits.
	FArchive& SerializeObject(UObject*& object) override
	{
		objects.push_back(object);
		return *this;
	}
	std::vector<UObject*> objects;
};

// The name inside is Main whatever file the text is written to. Finding a package as "a.mgm"
// therefore shows that the lookup goes by file name and not by this element.
constexpr const char* kEmptyPackage = "<PACKAGE><NAME>Main</NAME><VERSION>5.9</VERSION></PACKAGE>";

class PackageManagerVortanTest : public BridgeFixture {
protected:
	// The base runs first because env.Dir is read right after it. The folder has to exist before
	// Write is called: an ofstream makes no directories, and nothing checks here whether it
	// opened.
	void SetUp() override
	{
		BridgeFixture::SetUp();
		folder = env.Dir / "DataPC";
		std::filesystem::create_directories(folder);
	}
	// Binary mode keeps the bytes of a binary package free of newline translation. The stream is a
	// temporary that closes at the end of the statement, so the file is complete when OpenPackage
	// reads it. An existing file is replaced.
	void Write(const std::string& name, const std::string& text)
	{
		std::ofstream(folder + "/" + name, std::ios::binary) << text;
	}
	// Has no trailing separator; Write puts one in, and OpenPackage is given the bare folder and
	// the file name separately.
	std::string folder;
};

TEST_F(PackageManagerVortanTest, GroupsAreMadeOncePerIdAndGoWithTheirLastPackage)
{
	EXPECT_TRUE(manager->CreateGroup(viewport, 0));
	EXPECT_FALSE(manager->CreateGroup(viewport, 0)) << "the id exists";
	EXPECT_TRUE(manager->CreateGroup(nullptr, 1));
	EXPECT_NE(manager->FindPageStack(0), manager->FindPageStack(1));
	EXPECT_EQ(manager->FindPageStack(2), nullptr);
	EXPECT_EQ(manager->FindGroup(0)->GetOwner(), viewport);

	// Unloading works on packages and not on the group itself: group 1 never had one, so the call
	// succeeds and leaves the group in place until RemoveGroup. An unknown id such as 7 is
	// reported as a failure.
	EXPECT_TRUE(manager->UnloadGroup(1)) << "a group without packages";
	EXPECT_NE(manager->FindPageStack(1), nullptr) << "stays";
	EXPECT_FALSE(manager->UnloadGroup(7));
	EXPECT_FALSE(manager->UnloadPackage(7, nullptr));
	EXPECT_EQ(manager->OpenPackage(7, folder, "menu.mgm"), nullptr) << "no group, no package";

	Write("a.mgm", kEmptyPackage);
	Write("b.mgm", kEmptyPackage);
	PackageVortan* a = manager->OpenPackage(0, folder, "a.mgm");
	PackageVortan* b = manager->OpenPackage(0, folder, "b.mgm");
	ASSERT_NE(a, nullptr);
	ASSERT_NE(b, nullptr);
	EXPECT_EQ(manager->FindPackage("a.mgm", 0), a);
	EXPECT_EQ(manager->FindPackage("A.mgm", 0), nullptr) << "names match exactly";
	// One of two packages goes, so group 0 must survive this call. Unloading b next leaves none,
	// and that takes the group with it.
	EXPECT_TRUE(manager->UnloadPackageByName(0, "a.mgm"));
	EXPECT_NE(manager->FindPageStack(0), nullptr);
	EXPECT_TRUE(manager->UnloadPackage(0, b));
	EXPECT_EQ(manager->FindPageStack(0), nullptr) << "the last package took its group along";
	// Group 1 is still there since it never lost a last package. The second call fails because the
	// id is gone by then.
	EXPECT_TRUE(manager->RemoveGroup(1));
	EXPECT_FALSE(manager->RemoveGroup(1));
}

TEST_F(PackageManagerVortanTest, PackagesOpenOncePerGroupInTheFormTheirNameSays)
{
	ASSERT_TRUE(manager->CreateGroup(viewport, 0));
	ASSERT_TRUE(manager->CreateGroup(viewport, 1));
	// The same XML text under several names: the binary reader refuses it.
	const struct {
		// A name that ends in ".mgm", in whatever case, is read as XML, and every other name goes
		// to the binary reader. "menu.mgmx" has the ending in the wrong place, "mgm" lacks the
		// dot, and ".mgm" shows that nothing need stand before it.
		const char* name;
		bool opens;
	} cases[] = {
	    {"menu.mgm", true}, {"MENU.MGM", true}, {"Menu.Mgm", true}, {".mgm", true},
	    {"menu.mgmx", false}, {"menu.bin", false}, {"mgm", false}, {"missing.mgm", false},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		// This one has the XML ending but is never written, so its open fails for want of a file
		// and not because of its form.
		if (std::string(c.name) != "missing.mgm")
			Write(c.name, kEmptyPackage);
		// The count is taken anew for each name, since packages pile up in group 0: the first four
		// rows take it from 0 to 4, and the failing ones must leave it there. Names that differ in
		// case alone thus count as separate packages.
		const std::size_t before = manager->FindGroup(0)->GetPackages().size();
		PackageVortan* package = manager->OpenPackage(0, folder, c.name);
		EXPECT_EQ(package != nullptr, c.opens);
		EXPECT_EQ(manager->FindGroup(0)->GetPackages().size(), before + (c.opens ? 1 : 0));
	}
	PackageVortan* first = manager->FindPackage("menu.mgm", 0);
	ASSERT_NE(first, nullptr);
	// With the file gone, a second open can succeed only by returning the package the group
	// already holds.
	std::filesystem::remove(folder + "/menu.mgm");
	EXPECT_EQ(manager->OpenPackage(0, folder, "menu.mgm"), first) << "the second open reads nothing";
	// Group 1 has not opened this name yet and must read it from disk, so the file has to be back.
	Write("menu.mgm", kEmptyPackage);
	PackageVortan* other = manager->OpenPackage(1, folder, "menu.mgm");
	ASSERT_NE(other, nullptr);
	EXPECT_NE(other, first) << "each group has its own";
	EXPECT_EQ(other->GetEnginePackage(), first->GetEnginePackage()) << "two packages of one name share the engine package";
	// The engine package is named after the file, with the dot turned into an underscore, and not
	// after the name inside the file.
	EXPECT_EQ(enginetest::Narrow(first->GetEnginePackage()->GetName()), "menu_mgm");
	EXPECT_EQ(first->GetEnginePackage()->GetOuter(), nullptr) << "a top-level package";
	EXPECT_EQ(first->GetEnginePackage()->PackageFlags, 1u);
}

TEST_F(PackageManagerVortanTest, ABinaryPackageOpensThroughTheEnginesReader)
{
	PackageWriter w;
	w.Header().Str8("Binary").I16(640).I16(480).U32(0).U32(0).U32(0);
	for (int k = 0; k < 35; ++k)
		w.I32(0);
	w.U32(0);
	Write("menu.pkg", w.bytes);
	Write("cut.pkg", w.bytes.substr(0, 20));
	ASSERT_TRUE(manager->CreateGroup(viewport, 0));
	PackageVortan* package = manager->OpenPackage(0, folder, "menu.pkg");
	ASSERT_NE(package, nullptr);
	// This name comes from the file's contents, whereas the engine package below is named after
	// the file.
	EXPECT_EQ(package->GetName(), "Binary");
	ASSERT_NE(package->GetEnginePackage(), nullptr) << "bound before the body was read";
	EXPECT_EQ(enginetest::Narrow(package->GetEnginePackage()->GetName()), "menu_pkg");
	// A body cut short keeps the package, empty, as the engine's opening keeps what was read, and says why.
	coretest::FCaptureLog log;
	// The log is swapped for the one call, so that its single line can be counted. It is put back
	// before the assertions: a failing ASSERT leaves the test at once, and GLog would then point
	// at a destroyed local.
	FOutputDevice* savedLog = GLog;
	GLog = &log;
	PackageVortan* cut = manager->OpenPackage(0, folder, "cut.pkg");
	GLog = savedLog;
	ASSERT_NE(cut, nullptr);
	ASSERT_EQ(log.Lines.size(), 1u);
	// Finding the prefix at position 0 is a starts-with check; the reason that follows it is left
	// open.
	EXPECT_EQ(log.Lines[0].rfind("UI package cut.pkg: ", 0), 0u) << log.Lines[0];
	EXPECT_TRUE(cut->GetDefinitions().empty());
	EXPECT_EQ(manager->FindGroup(0)->GetPackages().size(), 2u);
}

TEST_F(PackageManagerVortanTest, TheViewportComesFromTheEngineInteractionOrTheClient)
{
	UViewport* second = client->NewViewport(TEXT("Second"), 1);
	EXPECT_EQ(manager->GetViewport(), viewport) << "the client's first viewport until one is set";
	EXPECT_FALSE(manager->SetViewport(nullptr));
	EXPECT_TRUE(manager->SetViewport(second));
	EXPECT_EQ(manager->GetViewport(), second);
	// Without an engine both directions must fail: nothing is returned and nothing is accepted.
	// The pointer is restored afterwards, and the earlier choice, second, must still be in force.
	manager->engine = nullptr;
	EXPECT_EQ(manager->GetViewport(), nullptr) << "no engine, no viewport";
	EXPECT_FALSE(manager->SetViewport(viewport));
	manager->engine = engine;
	EXPECT_EQ(manager->GetViewport(), second) << "a refused viewport changes nothing";
	int32_t width = 0, height = 0;
	EXPECT_TRUE(manager->GetScreenSize(width, height));
	EXPECT_EQ(width, 640);
	EXPECT_EQ(height, 480);
}

TEST_F(PackageManagerVortanTest, TheReferenceWalkKeepsAGroupsEngineObjects)
{
	ASSERT_TRUE(manager->CreateGroup(viewport, 0));
	Write("menu.mgm", kEmptyPackage);
	PackageVortan* package = manager->OpenPackage(0, folder, "menu.mgm");
	ASSERT_NE(package, nullptr);
	UTexture* texture = MakeTexture(4, 4, TEXT("KEPT_TEXTURE"));
	auto* material = new MaterialVortan;
	material->SetTexture(texture);
	package->AddMaterial(material);

	ReferenceWalk walk;
	manager->SerializeReferences(walk, 0);
	// The exact list matters: the group's engine package first, then the texture reached through
	// the package's material, each once. The material itself is not listed.
	EXPECT_EQ(walk.objects, (std::vector<UObject*>{package->GetEnginePackage(), texture}));
	ReferenceWalk loading(true);
	manager->SerializeReferences(loading, 0);
	EXPECT_TRUE(loading.objects.empty()) << "a loading archive is no reference walk";
	ReferenceWalk missing;
	manager->SerializeReferences(missing, 5);
	EXPECT_TRUE(missing.objects.empty());
}

// Two pages built with the engine's factory: the first has two buttons, the
// second's Activate pushes the second page; keys reach them through the page
// stack of the player whose viewport the engine serves.
class PageActionsTest : public BridgeFixture {
protected:
	// Group 1 is the acting player's; group 0 exists so that tests can show its stack stays empty.
	// A fatal failure in here makes the test framework skip the test body, so the pointers are set
	// whenever a test runs.
	void SetUp() override
	{
		BridgeFixture::SetUp();
		ASSERT_TRUE(manager->CreateGroup(viewport, 0));
		ASSERT_TRUE(manager->CreateGroup(viewport, 1));
		package = PackageVortan::Create("menu.mgm");
		// One area serves as the link target of all three buttons, so it has to be made before
		// AddButton is first called.
		look = GetFactory()->CreateDefinition(KindArea);
		first = static_cast<Page*>(GetFactory()->CreateDefinition(KindPage));
		second = static_cast<Page*>(GetFactory()->CreateDefinition(KindPage));
		package->AddDefinition(look);
		package->AddDefinition(first);
		package->AddDefinition(second);
		// Put straight into the group's list, so no file is opened and the pages can be built in
		// memory.
		manager->FindGroup(1)->GetPackages().push_back(package);

		play = AddButton(*first, "Play", 0);
		options = AddButton(*first, "Options", 40);
		back = AddButton(*second, "Back", 0);
		// Neighbours are given as name ids, in both directions, so that Down and Up undo each
		// other. ResolveNeighbours comes after both buttons are on the page and both ids are set.
		play->neighbourIds[DirDown] = options->nameId;
		options->neighbourIds[DirUp] = play->nameId;
		first->ResolveNeighbours();

		Action* push = GetFactory()->CreateAction(3);
		// The check proves that the factory was the engine's, since the casts below would accept
		// the base action as well.
		ASSERT_NE(dynamic_cast<PushPageActionVortan*>(push), nullptr) << "the engine's PushPage";
		static_cast<PushPageAction*>(push)->link.SetTarget(package, second);
		// A value the engine's action is expected to ignore: the key test finds the pushed page at
		// priority 0.
		static_cast<PushPageAction*>(push)->priority = 7;
		auto* handler = static_cast<ActionEventHandler*>(GetFactory()->CreateEventHandler(1));
		ASSERT_TRUE(handler->AddAction(EventActivate, push));
		handler->AddRef();
		options->AddEventHandler(handler);
	}
	InteractiveElement* AddButton(Page& page, const char* name, int16_t y)
	{
		Element* element = GetFactory()->CreateInstanceByType(TypeButton);
		element->nameId = NameCrc(name);
		page.AddChild(element);
		auto* instance = static_cast<AreaInstance*>(element->GetInstance());
		instance->GetAreaLink().SetTarget(nullptr, look);
		instance->ownKeyState.y = y;
		return element->AsInteractive();
	}
	PackageVortan* package = nullptr;
	Area* look = nullptr;
	Page* first = nullptr;
	Page* second = nullptr;
	InteractiveElement* play = nullptr;
	InteractiveElement* options = nullptr;
	InteractiveElement* back = nullptr;
};

TEST_F(PageActionsTest, KeysMoveTheFocusAndAButtonsActionReachesTheCurrentPlayersStack)
{
	// Makes group 1 the current one. Without this call the id is -1, as the next test shows.
	MakeLocalPlayer(1);
	ASSERT_EQ(manager->GetCurrentGroupId(), 1) << "the viewport's own controller is player 1's";
	PageStack* stack = manager->GetCurrentPageStack();
	ASSERT_EQ(stack, manager->FindPageStack(1));
	ASSERT_TRUE(stack->Push(first, false, 0));
	first->FocusFirstInteractive();
	EXPECT_EQ(first->GetFocused(), play);

	EXPECT_TRUE(stack->KeyDown(KeyEvent{keys::Down, 0}));
	EXPECT_EQ(first->GetFocused(), options) << "Down moves to the neighbour below";
	EXPECT_TRUE(stack->KeyDown(KeyEvent{keys::Up, 0}));
	EXPECT_EQ(first->GetFocused(), play);
	stack->KeyDown(KeyEvent{keys::Down, 0});
	stack->KeyDown(KeyEvent{keys::Enter, 0});
	stack->KeyUp(KeyEvent{keys::Enter, 0});

	EXPECT_EQ(stack->GetPage(false), second) << "Enter activated Options, whose action pushed the second page";
	EXPECT_EQ(stack->GetEntries().back().priority, 0) << "the engine pushes with priority 0";
	EXPECT_EQ(second->GetFocused(), back) << "and focused its first control";
	EXPECT_TRUE(manager->FindPageStack(0)->GetEntries().empty()) << "the other player's stack saw nothing";

	// Pushing the top page again only resets its focus.
	second->SetFocus(nullptr);
	// Called directly, because the page with Options is no longer on top. Its action pushes the
	// second page again, and the stack must stay at two entries.
	options->Activate();
	EXPECT_EQ(stack->GetEntries().size(), 2u);
	EXPECT_EQ(second->GetFocused(), back);

	Action* pop = GetFactory()->CreateAction(4);
	ASSERT_NE(dynamic_cast<PopPageActionVortan*>(pop), nullptr);
	pop->Execute();
	EXPECT_EQ(stack->GetPage(false), first);
	// This action was given to no event handler, so the test frees it itself.
	delete pop;
}

TEST_F(PageActionsTest, PageActionsWithoutACurrentPlayerDoNothing)
{
	ASSERT_EQ(manager->GetCurrentGroupId(), -1) << "the viewport has no controller of a group";
	options->Activate();
	EXPECT_TRUE(manager->FindPageStack(0)->GetEntries().empty());
	EXPECT_TRUE(manager->FindPageStack(1)->GetEntries().empty());
}

TEST_F(PageActionsTest, PopPageRemovesTheTopmostPageOfPriorityZeroOrLess)
{
	MakeLocalPlayer(1);
	PageStack* stack = manager->GetCurrentPageStack();
	ASSERT_NE(stack, nullptr);
	ASSERT_TRUE(stack->Push(first, false, 0));
	ASSERT_TRUE(stack->Push(second, false, 5));
	Action* pop = GetFactory()->CreateAction(4);
	// With 9 taken at its word, the second page at priority 5 would be the one to go. The engine's
	// limit of 0 passes over it and removes the first page beneath.
	static_cast<PopPageAction*>(pop)->maxPriority = 9;
	pop->Execute();
	ASSERT_EQ(stack->GetEntries().size(), 1u);
	EXPECT_EQ(stack->GetEntries()[0].page, second) << "the page of priority 5 stays, whatever the action's own value";
	delete pop;
}

} // namespace
} // namespace tarsk::test
