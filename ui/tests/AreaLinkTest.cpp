/*
 * Checks how a link names and reaches an area, and how the time modes move that area's clock for
 * its users. The fixture's shared area has one key with an action that writes to a log, so a test
 * can tell a seek that runs actions from a silent one. Links are aimed with SetTarget, then driven
 * directly through a time mode, by ticking a page of autonomous instances, or by executing
 * built-in actions. Because users share the area, its time is whatever the last seek left, while
 * an instance's own clock is kept in the instance.
 */
#include "UiTestSupport.h"

#include "ui/Action.h"
#include "ui/Package.h"
#include "ui/TimeMode.h"

namespace tarsk::test {
namespace {

class LogAction : public Action {
public:
	explicit LogAction(std::vector<std::string>& log) : log_(log) {}
	void Accept(Visitor&) override {}
	void Execute() override { log_.push_back("key"); }
	int GetType() const override { return 0; }

private:
	// Held by reference, so the vector must outlive every area that holds the action.
	std::vector<std::string>& log_;
};

class AreaLinkTest : public UiFixture {
protected:
	void SetUp() override
	{
		UiFixture::SetUp();
		shared.nameId = NameCrc("A_Field");
		Element* child = AddChild(shared, TypePlaceholder, "Caret");
		// The key at frame 0 has no action; only reaching frame 5 writes "key".
		AddKey(*child, 0);
		AddKey(*child, 5);
		child->GetKeyFrames()->at(1)->AddAction(new LogAction(log));
	}
	// Declared before the area so that it is destroyed after it, since the key's action refers to
	// this vector.
	std::vector<std::string> log;
	Area shared;
};

TEST_F(AreaLinkTest, SetTargetWritesTheNamesWhileTheRecordExists)
{
	Package package("Menus");
	AreaLink link;
	EXPECT_EQ(link.GetTimeMode().GetIndex(), 0);
	link.SetName("Other", 1234);
	EXPECT_EQ(link.SetTarget(&package, &shared), NameCrc("A_Field"));
	EXPECT_EQ(link.GetName()->packageName, "Menus");
	EXPECT_EQ(link.GetName()->areaId, NameCrc("A_Field"));
	// A null target returns 0 and blanks the name record, but the record itself stays until
	// FreeName.
	EXPECT_EQ(link.SetTarget(nullptr, nullptr), 0u);
	EXPECT_EQ(link.GetName()->packageName, "");
	EXPECT_EQ(link.GetName()->areaId, 0u);
	link.FreeName();
	// Once freed, the record is not made again: the link still takes the area, and GetName stays
	// null.
	link.SetTarget(&package, &shared);
	EXPECT_EQ(link.GetName(), nullptr);
	EXPECT_EQ(link.GetArea(), &shared);
	EXPECT_FALSE(link.SetTimeMode(3));
	EXPECT_FALSE(link.SetTimeMode(-1));
	EXPECT_TRUE(link.SetTimeMode(2));
	EXPECT_EQ(link.GetTimeMode().GetIndex(), 2);
}

TEST_F(AreaLinkTest, TwoIndependentUsersOfOneAreaKeepTheirOwnClocks)
{
	const TimeMode& independent = *GetTimeMode(1);
	EXPECT_TRUE(independent.KeepsOwnClock());
	uint32_t firstTime = 0, secondTime = 200;
	uint8_t firstPlaying = 1, secondPlaying = 1;
	// The page time 9999 must have no effect here. The first user goes 0, 30, 60 and the second
	// 200, 230, although both seek the same area.
	independent.Advance(firstTime, firstPlaying, shared, 9999, 30);
	independent.Advance(secondTime, secondPlaying, shared, 9999, 30);
	independent.Advance(firstTime, firstPlaying, shared, 9999, 30);
	EXPECT_EQ(firstTime, 60u);
	EXPECT_EQ(secondTime, 230u);
	secondPlaying = 0;
	independent.Advance(secondTime, secondPlaying, shared, 9999, 30);
	EXPECT_EQ(secondTime, 230u) << "a stopped user stays where it is";
	EXPECT_TRUE(log.empty()) << "seeking an independent clock runs no actions";
}

TEST_F(AreaLinkTest, ThePageSynchronisedModeJumpsToThePageTimeWithActions)
{
	const TimeMode& synced = *GetTimeMode(2);
	EXPECT_FALSE(synced.KeepsOwnClock());
	uint32_t saved = 0;
	uint8_t playing = 1;
	// The page time counts here and the step of 16 does not: area and saved clock both land on
	// 600, past the key with the action.
	synced.Advance(saved, playing, shared, 600, 16);
	EXPECT_EQ(shared.GetTime(), 600u);
	EXPECT_EQ(saved, 600u);
	EXPECT_EQ(log, (std::vector<std::string>{"key"}));
	synced.SetPlaying(shared, false);
	EXPECT_FALSE(shared.IsPlaying());
	const TimeMode& none = *GetTimeMode(0);
	none.Advance(saved, playing, shared, 50, 16);
	none.Tick(shared, 50, 16);
	none.SetTime(shared, 50);
	EXPECT_EQ(shared.GetTime(), 600u) << "no time change leaves the area alone";
}

TEST_F(AreaLinkTest, AutonomousInstancesOfOneAreaDrawTheirOwnFrames)
{
	Area page;
	auto* one = static_cast<AutonomousAreaInstance*>(AddChild(page, TypeAutonomousArea, "One")->GetInstance());
	auto* two = static_cast<AutonomousAreaInstance*>(AddChild(page, TypeAutonomousArea, "Two")->GetInstance());
	for (AutonomousAreaInstance* instance : {one, two}) {
		instance->GetAreaLink().SetTarget(nullptr, &shared);
		instance->GetAreaLink().SetTimeMode(1);
	}
	page.Tick(100);
	// Setting one clock back shows that they are separate: the next tick takes One from 100 to 200
	// and Two from 0 to 100.
	two->ownTime = 0;
	page.Tick(100);
	EXPECT_EQ(one->ownTime, 200u);
	EXPECT_EQ(two->ownTime, 100u);
	Rect bounds;
	two->GetBounds(bounds);
	EXPECT_EQ(shared.GetTime(), 100u) << "measuring seeks the shared area to the instance's clock";
	// An instance in no-time-change mode keeps its frame while the page plays.
	one->GetAreaLink().SetTimeMode(0);
	page.Tick(100);
	EXPECT_EQ(one->ownTime, 200u);
}

TEST_F(AreaLinkTest, BuiltInActionsDriveTheirArea)
{
	shared.SetMsPerFrame(50);
	GotoFrameAction go;
	// Frame 5 at 50 ms a frame is 250 ms, which is also where the key with the action lies.
	go.frameIndex = 5;
	go.Execute();
	EXPECT_EQ(shared.GetTime(), 0u) << "unresolved: nothing";
	go.link.SetTarget(nullptr, &shared);
	go.Execute();
	EXPECT_EQ(shared.GetTime(), 250u);
	EXPECT_EQ(log, (std::vector<std::string>{"key"}));
	StopAction stop;
	stop.link.SetTarget(nullptr, &shared);
	stop.Execute();
	shared.Tick(10);
	EXPECT_EQ(shared.GetTime(), 250u);
	ContinueAction resume;
	resume.link.SetTarget(nullptr, &shared);
	resume.Execute();
	shared.Tick(10);
	EXPECT_EQ(shared.GetTime(), 260u) << "resumes from where it stopped";
	EXPECT_EQ(GetFactory()->CreateAction(5), nullptr);
	EXPECT_EQ(GetFactory()->CreateAction(-1), nullptr);
	// Types 0 to 4 are the whole range, and each action must report the type it was created from.
	for (int type = 0; type < 5; ++type) {
		Action* action = GetFactory()->CreateAction(type);
		ASSERT_NE(action, nullptr);
		EXPECT_EQ(action->GetType(), type);
		delete action;
	}
}

TEST_F(AreaLinkTest, ActionHandlersRunTheirEventsActionsAndNeverConsume)
{
	Area area;
	InteractiveElement* button = AddControl(area, TypeButton, "B");
	auto* older = new RecordingHandler(log, "older");
	older->AddRef();
	button->AddEventHandler(older);
	EventHandler* handler = GetFactory()->CreateEventHandler(HandlerAction);
	ASSERT_NE(handler, nullptr);
	EXPECT_EQ(handler->GetRefCount(), 0u);
	auto* actions = static_cast<ActionEventHandler*>(handler);
	EXPECT_TRUE(actions->AddAction(EventActivate, new LogAction(log)));
	// It lives on the stack, so a refused AddAction must leave ownership with the caller.
	LogAction stray(log);
	EXPECT_FALSE(actions->AddAction(kEventCount, &stray)) << "no such event";
	handler->AddRef();
	button->AddEventHandler(handler);
	EXPECT_FALSE(button->Activate());
	// The handler added last runs first. The older one still hears the event because the action
	// handler did not consume it, and Activate returns false for the same reason.
	EXPECT_EQ(log, (std::vector<std::string>{"key", "older:Activate"}));
	EXPECT_EQ(GetFactory()->CreateEventHandler(HandlerClientDefined), nullptr);
}

} // namespace
} // namespace tarsk::test
