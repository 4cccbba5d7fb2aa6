// The area instance: what its linked area's texts show, its bounds, how each
// time mode forwards the page's clock, and a link that names no area.
#include "UiTestSupport.h"

#include <string>
#include <vector>

namespace tarsk::test {
namespace {

class AreaInstanceTest : public UiFixture {
protected:
	void SetUp() override
	{
		UiFixture::SetUp();
		for (const char* name : {"First", "Second"}) {
			auto* text = static_cast<TextInstance*>(AddChild(look, TypeText, name)->GetInstance());
			text->text = std::u16string(u"own ") + (name[0] == 'F' ? u"1" : u"2");
			text->font = &font;
		}
		instance = static_cast<AreaInstance*>(AddChild(page, TypeAreaInstance, "Panel")->GetInstance());
		instance->GetAreaLink().SetTarget(nullptr, &look);
	}

	Font font;
	Area look;
	Area page;
	AreaInstance* instance = nullptr;
};

TEST_F(AreaInstanceTest, TheLabelFillsEveryTextUnlessOneHasItsOwnOverride)
{
	const struct {
		const char* name;
		const char16_t* label;
		const char* overridden;
		std::vector<std::u16string> shown;
	} cases[] = {
		{"an empty label leaves the children their own", u"", nullptr, {u"own 1", u"own 2"}},
		{"a label fills both", u"Go", nullptr, {u"Go", u"Go"}},
		{"an override wins for its child only", u"Go", "Second", {u"Go", u"Back"}},
		{"an override without a label", u"", "First", {u"Back", u"own 2"}},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		AreaInstance fresh;
		fresh.GetAreaLink().SetTarget(nullptr, &look);
		fresh.label = c.label;
		if (c.overridden)
			fresh.SetTextOverride(c.overridden, u"Back");
		target.texts.clear();
		fresh.Draw();
		EXPECT_EQ(target.texts, c.shown);
		EXPECT_EQ(fresh.GetLabel(), c.label);
	}
	// Setting an override again replaces it; by name or by id is one override.
	instance->SetTextOverride("Second", u"x");
	instance->SetTextOverride(NameCrc("Second"), u"y");
	ASSERT_NE(instance->GetTextOverride("Second"), nullptr);
	EXPECT_EQ(*instance->GetTextOverride("Second"), u"y");
	EXPECT_EQ(instance->GetTextOverride("First"), nullptr);
	TestMaterial picture;
	instance->SetMaterialOverride("First", &picture);
	EXPECT_EQ(instance->GetMaterialOverride(NameCrc("First")), &picture);
	EXPECT_EQ(instance->GetMaterialOverride("Second"), nullptr);
	// Nothing is left in the draw context after a draw.
	instance->Draw();
	EXPECT_EQ(GetDrawContext()->overrideText, nullptr);
	EXPECT_EQ(GetDrawContext()->overrideMaterial, nullptr);
}

TEST_F(AreaInstanceTest, BoundsSpanTheOriginAndTheChildrenMovedByThePosition)
{
	for (Element* child : look.GetChildren())
		static_cast<TextInstance*>(child->GetInstance())->ownKeyState.rect = {10, 30, 4, 8};
	Rect r{1, 2, 3, 4};
	instance->GetBounds(r);
	EXPECT_EQ(r, (Rect{0, 30, 0, 8}));
	instance->ownKeyState.x = 5;
	instance->ownKeyState.y = -7;
	instance->GetBounds(r);
	EXPECT_EQ(r, (Rect{5, 35, -7, 1}));
	// Without an area the rectangle is left as it was, and nothing is drawn.
	instance->GetAreaLink().SetTarget(nullptr, nullptr);
	r = {1, 2, 3, 4};
	instance->GetBounds(r);
	EXPECT_EQ(r, (Rect{1, 2, 3, 4}));
	target.calls.clear();
	instance->Draw();
	EXPECT_TRUE(target.calls.empty());
}

TEST_F(AreaInstanceTest, EachTimeModeForwardsThePagesClockItsOwnWay)
{
	const struct {
		const char* name;
		int mode;
		bool resolved;
		uint32_t afterTick, afterSeek;
		bool playingAfterStop;
	} cases[] = {
		{"no time change leaves the area alone", 0, true, 0, 0, true},
		{"independent time runs the area by the step", 1, true, 40, 40, true},
		{"page time moves it to the page and stops it with the page", 2, true, 5000, 300, false},
		{"an unresolved link forwards nothing", 2, false, 0, 0, true},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		Area shared;
		AreaInstance user;
		user.GetAreaLink().SetTimeMode(c.mode);
		if (c.resolved)
			user.GetAreaLink().SetTarget(nullptr, &shared);
		user.Tick(5000, 40);
		EXPECT_EQ(shared.GetTime(), c.afterTick);
		user.SetTime(300);
		EXPECT_EQ(shared.GetTime(), c.afterSeek);
		user.SetPlaying(false);
		EXPECT_EQ(shared.IsPlaying(), c.playingAfterStop);
	}
}

TEST_F(AreaInstanceTest, AnAutonomousInstanceWithoutAnAreaSeeksNothing)
{
	AutonomousAreaInstance lone;
	lone.ownTime = 700;
	lone.Tick(100, 50);
	EXPECT_EQ(lone.ownTime, 700u);
	Rect r{1, 2, 3, 4};
	lone.GetBounds(r);
	EXPECT_EQ(r, (Rect{1, 2, 3, 4}));
	target.calls.clear();
	lone.Draw();
	EXPECT_TRUE(target.calls.empty());
	// With an area in page time it follows the page and keeps that time as its own.
	Area shared;
	lone.GetAreaLink().SetTarget(nullptr, &shared);
	lone.GetAreaLink().SetTimeMode(2);
	lone.Tick(900, 50);
	EXPECT_EQ(lone.ownTime, 900u);
	EXPECT_EQ(shared.GetTime(), 900u);
	// Playing is the instance's own: the page's SetPlaying leaves the area running.
	lone.SetPlaying(false);
	EXPECT_TRUE(shared.IsPlaying());
}

} // namespace
} // namespace tarsk::test
