// Characters typed in the game window reach the focused edit box of the top
// page through the engine's interaction, after the keyboard layout made them
// Latin-1; with no page open the interaction leaves them to others.
#include "BridgeTestSupport.h"

#include "ui/AreaInstance.h"
#include "ui/EditBoxInstance.h"
#include "ui/Element.h"
#include "ui/Engine/PageStackLink.h"
#include "ui/Enumerations.h"
#include "ui/Factory.h"
#include "ui/Page.h"
#include "ui/PageStack.h"

#include "engine/Input/TarskInteraction.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tarsk::test {
namespace {

class TypedCharacterTest : public BridgeFixture {
protected:
	void SetUp() override
	{
		BridgeFixture::SetUp();
		ASSERT_TRUE(manager->CreateGroup(viewport, 0));
		MakeLocalPlayer(0);
		// The interaction serves a player whose menus have their package.
		const std::string folder = env.Dir / "DataPC";
		std::filesystem::create_directories(folder);
		std::filesystem::copy_file(GH_CONTENT_DIR "/Data/Tarsk/DataPC/Main.mgm", folder + "/Main.mgm");
		ASSERT_NE(manager->OpenPackage(0, folder, "Main.mgm"), nullptr);
		Element* element = GetFactory()->CreateInstanceByType(TypeEditBox);
		ASSERT_NE(element, nullptr);
		box = element->AsInteractive();
		ASSERT_NE(box, nullptr);
		page.AddChild(element);
		edit = static_cast<EditBoxInstance*>(element->GetInstance());
		host = static_cast<UGHTarskInteraction*>(UObject::ConstructObject(UGHTarskInteraction::StaticClass(), GTransientPackage));
		host->Viewport = viewport;
		link = std::make_unique<PageStackLink>(*manager, 0);
		host->MenusManager = link.get();
	}
	void TearDown() override
	{
		if (PageStack* stack = manager->FindPageStack(0))
			stack->Pop(true, 127);
		host->MenusManager = nullptr;
		delete host;
		BridgeFixture::TearDown();
	}
	// Opens the page with the edit box focused.
	void Open()
	{
		PageStack* stack = manager->FindPageStack(0);
		ASSERT_NE(stack, nullptr);
		ASSERT_TRUE(stack->Push(&page, true, 0));
		page.SetFocus(box);
	}

	std::unique_ptr<PageStackLink> link;
	Page page;
	InteractiveElement* box = nullptr;
	EditBoxInstance* edit = nullptr;
	UGHTarskInteraction* host = nullptr;
};

TEST_F(TypedCharacterTest, TypedLatin1CharactersReachTheFocusedEditBox)
{
	const struct {
		const char* name;
		std::vector<BYTE> typed;
		const char16_t* text;
	} cases[] = {
		{"plain letters", {'a', 'b', 'c'}, u"abc"},
		{"Latin-1 letters above 127 keep their codes", {0xE9, 0xDF, 0xFF, 0xA3}, u"\u00e9\u00df\u00ff\u00a3"},
		{"backspace takes the last one back", {'a', 'b', 8, 'c'}, u"ac"},
		{"tab and escape are no text", {'a', 9, 27, 'b'}, u"ab"},
		{"what Latin-1 cannot hold comes as 127 and is dropped", {'a', 127, 'b'}, u"ab"},
	};
	Open();
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		edit->SetText(u"");
		for (BYTE typed : c.typed) {
			BYTE key = typed;
			EXPECT_TRUE(host->KeyType(key)) << "the interaction took it";
		}
		EXPECT_EQ(edit->GetText(), std::u16string(c.text));
	}
}

TEST_F(TypedCharacterTest, WithoutAnOpenPageNothingIsTypedAndTheCharacterIsLeftToOthers)
{
	BYTE key = 'a';
	EXPECT_FALSE(host->KeyType(key));
	EXPECT_EQ(edit->GetText(), u"");
	// The link refuses what is no Latin-1 character, whoever sends it.
	Open();
	for (INT character : {0, -1, 256, 0x20AC})
		link->SendCharacter(character);
	EXPECT_EQ(edit->GetText(), u"");
	link->SendCharacter('z');
	EXPECT_EQ(edit->GetText(), u"z");
}

} // namespace
} // namespace tarsk::test
