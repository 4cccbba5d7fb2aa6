/*
 * Checks that the factory turns type numbers into definitions, elements, instances and key states,
 * and that visitors are sent to the right row for each class. The global factory asks a host's
 * instance factory for the instances and wraps them in elements, and it has to cope when the host
 * returns nothing or the wrong kind. Numbers outside the known range give null. What the factory
 * returns belongs to the caller, so the tests delete it.
 */
#include "UiTestSupport.h"

#include "ui/ControlInstances.h"

namespace tarsk::test {
namespace {

// Stands for a host that fails in two ways: it makes no image or material at all, and it answers a
// request for text with an image. The other instances still come from the default factory.
class NoImageFactory : public DefaultInstanceFactory {
public:
	Instance* CreateImage() override { return nullptr; }
	// A host that answers with the wrong kind of instance.
	Instance* CreateText() override { return new ImageInstance; }
	Material* CreateMaterial() override { return nullptr; }
};

TEST_F(UiFixture, DefinitionsElementsAndKeyStatesComeByNumber)
{
	Factory& factory = *GetFactory();
	for (int kind = 0; kind < 5; ++kind) {
		Area* area = factory.CreateDefinition(kind);
		ASSERT_NE(area, nullptr);
		EXPECT_EQ(area->GetKind(), kind);
		EXPECT_TRUE(area->IsPlaying() && area->IsVisible());
		EXPECT_EQ(area->GetMsPerFrame(), 100);
		delete area;
	}
	EXPECT_EQ(factory.CreateDefinition(5), nullptr);
	EXPECT_EQ(factory.CreateDefinition(-1), nullptr);
	auto* button = static_cast<ButtonArea*>(factory.CreateDefinition(KindButton));
	// The index is the visual state and the value its first frame, ten frames to a state. A button
	// has entries 0 to 4, so state 5 is refused; a check box adds five more for its checked
	// states.
	EXPECT_EQ(button->stateFrames, (std::vector<int32_t>{0, 10, 20, 30, 40}));
	EXPECT_FALSE(button->GotoStateFrame(5, false, false)) << "a button has no checked frames";
	delete button;
	auto* box = static_cast<CheckBoxArea*>(factory.CreateDefinition(KindCheckBox));
	EXPECT_EQ(box->stateFrames, (std::vector<int32_t>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90}));
	delete box;
	auto* cursor = static_cast<CursorArea*>(factory.CreateDefinition(KindCursor));
	// The offset is the negated hot spot, so that adding it to a position puts the hot spot there.
	cursor->SetHotSpot(4, 7);
	EXPECT_EQ(cursor->offsetX, -4);
	EXPECT_EQ(cursor->offsetY, -7);
	delete cursor;

	// The range goes one past each end of the valid numbers 0 to 12. Inside it the movie type is
	// refused as well, both as an element and as a key state.
	for (int type = -1; type <= 13; ++type) {
		SCOPED_TRACE(type);
		Element* element = factory.CreateInstanceByType(type);
		if (type < 0 || type > 12 || type == TypeMovie) {
			EXPECT_EQ(element, nullptr);
			EXPECT_EQ(factory.CreateKeyState(type), nullptr);
			continue;
		}
		ASSERT_NE(element, nullptr);
		EXPECT_EQ(element->GetType(), type);
		EXPECT_EQ(IsInteractiveElement(*element), IsInteractiveInstanceType(type));
		// A radio button control is also a check box control, so type 4 passes both casts and type
		// 3 only this one.
		EXPECT_EQ(dynamic_cast<CheckBoxControl*>(element) != nullptr, type == 3 || type == 4);
		EXPECT_EQ(dynamic_cast<RadioButtonControl*>(element) != nullptr, type == 4);
		EXPECT_TRUE(element->IsVisible());
		EXPECT_EQ(element->GetKeyIndex(), 0);
		delete element;
		ColourElement* state = factory.CreateKeyState(type);
		ASSERT_NE(state, nullptr);
		EXPECT_EQ(state->colour, kWhite);
		delete state;
	}
	auto* rect = dynamic_cast<RectElement*>(factory.CreateKeyState(TypePlaceholder));
	ASSERT_NE(rect, nullptr);
	EXPECT_EQ(rect->GetPosition(), (Point{0, 0}));
	EXPECT_EQ(rect->rect, (Rect{0, 20, 0, 20}));
	delete rect;
	auto* list = static_cast<ListInstance*>(factory.CreateInstance(TypeList));
	EXPECT_EQ(list->options, ListInstance::OptInputEnabled | ListInstance::OptShowSelection);
	delete list;
}

// Installs a factory of its own instead of using the fixture, so it has to destroy it at the end.
TEST(FactoryTest, AHostThatMakesNoInstanceStillGetsItsElement)
{
	Factory::Create(new NoImageFactory, nullptr, new DefaultActionFactory, nullptr);
	Element* image = GetFactory()->CreateInstanceByType(TypeImage);
	ASSERT_NE(image, nullptr);
	EXPECT_EQ(image->GetInstance(), nullptr);
	EXPECT_FALSE(IsStaticElement(*image)) << "without an instance no type test holds";
	Element* text = GetFactory()->CreateInstanceByType(TypeText);
	ASSERT_NE(text, nullptr);
	EXPECT_EQ(text->GetInstance(), nullptr) << "an instance of another type is not kept";
	EXPECT_EQ(GetFactory()->CreateMaterial(), nullptr);
	EXPECT_EQ(GetFactory()->CreateXmlReader(nullptr, "", nullptr), nullptr);
	EXPECT_EQ(GetFactory()->CreateStream(), nullptr);
	delete image;
	delete text;
	DestroyFactory();
	EXPECT_EQ(GetFactory(), nullptr);
}

TEST_F(UiFixture, AVisitorReachesEachClassByItsOwnRow)
{
	// Rows that are not overridden keep the base visitor's behaviour, which adds nothing to the
	// string.
	struct Rows : Visitor {
		std::string seen;
		void VisitImageInstance(ImageInstance*) override { seen += "image "; }
		void VisitCheckBoxInstance(CheckBoxInstance*) override { seen += "checkbox "; }
		void VisitArea(Area*) override { seen += "area "; }
		void VisitRadioButtonControl(RadioButtonControl*) override { seen += "radio "; }
		void VisitTextElement(TextElement*) override { seen += "textstate "; }
	} rows;
	// A host subclass without a row of its own keeps its base class's row.
	struct HostImage : ImageInstance {};
	HostImage host;
	host.Accept(rows);
	Page page;
	page.Accept(rows);
	Area area;
	area.Accept(rows);
	Element* radio = AddChild(area, TypeRadioButton, "R");
	radio->Accept(rows);
	// Adds nothing to the string, not even "checkbox": the instance of a radio button does not
	// fall back to the check box row.
	radio->GetInstance()->Accept(rows);
	TextElement state;
	state.Accept(rows);
	EXPECT_EQ(rows.seen, "image area radio textstate ") << "a page is not an area unless the visitor forwards it";
	Visitor nothing;
	area.Accept(nothing);
}

} // namespace
} // namespace tarsk::test
