/*
 * Carries out the commands that key frames and event handlers hold: jump, stop or continue an
 * area's timeline, and push or pop a page. A list runs its actions in order, and each action
 * reaches its target through its link at that moment, so one whose link has no area does nothing.
 * The factory at the end turns the kind number of a package file into an action object.
 */
#include "ui/Action.h"

#include "ui/Area.h"
#include "ui/DefaultFactories.h"
#include "ui/Page.h"
#include "ui/PackageManager.h"
#include "ui/Visitor.h"

namespace tarsk {

// The list owns its actions, so an action belongs to one list only.
ActionList::~ActionList()
{
	for (Action* action : actions)
		delete action;
}

namespace {
// Actions that jump timelines reach keys whose actions jump again; two keys
// that jump to each other would recurse without end.
constexpr int kMaxActionNesting = 16;
// One counter for all lists, since the recursion passes from one list to another.
int GActionNesting = 0;
} // namespace

void ActionList::ExecuteAll() const
{
	// At the limit the whole list is skipped without a report: sixteen lists may be running inside
	// one another, and a seventeenth returns here.
	if (GActionNesting >= kMaxActionNesting)
		return;
	++GActionNesting;
	// An action may change the timeline that runs this list; index so a grown list stays valid.
	for (std::size_t i = 0; i < actions.size(); ++i)
		actions[i]->Execute();
	--GActionNesting;
}

void GotoFrameAction::Accept(Visitor& visitor) { visitor.VisitGotoFrameAction(this); }

// The frame becomes a time: at 40 ms a frame, frame 12 is 480 ms. Passing true lets the keys
// reached there run their own actions, which is how lists come to nest.
void GotoFrameAction::Execute()
{
	if (Area* area = link.GetArea())
		area->SetTime(static_cast<uint32_t>(area->GetMsPerFrame()) * static_cast<uint32_t>(frameIndex), true);
}

void StopAction::Accept(Visitor& visitor) { visitor.VisitStopAction(this); }

void StopAction::Execute()
{
	if (Area* area = link.GetArea())
		area->SetPlaying(false);
}

void ContinueAction::Accept(Visitor& visitor) { visitor.VisitContinueAction(this); }

void ContinueAction::Execute()
{
	if (Area* area = link.GetArea())
		area->SetPlaying(true);
}

void PushPageAction::Accept(Visitor& visitor) { visitor.VisitPushPageAction(this); }

void PushPageAction::Execute()
{
	// The cast gives null both for a link without a target and for an area that is not a page.
	auto* page = dynamic_cast<Page*>(link.GetArea());
	PackageManager* manager = GetPackageManager();
	if (!page || !manager)
		return;
	manager->GetPageStack().Push(page, topLevel != 0, priority);
	page->FocusFirstInteractive();
}

void PopPageAction::Accept(Visitor& visitor) { visitor.VisitPopPageAction(this); }

void PopPageAction::Execute()
{
	if (PackageManager* manager = GetPackageManager())
		manager->GetPageStack().Pop(false, maxPriority);
}

Action* ActionFactory::CreateAction(int type)
{
	switch (type) {
	case 0: return CreateGotoFrame();
	case 1: return CreateStop();
	case 2: return CreateContinue();
	case 3: return CreatePushPage();
	case 4: return CreatePopPage();
	default: return nullptr;
	}
}

Action* DefaultActionFactory::CreateGotoFrame() { return new GotoFrameAction; }
Action* DefaultActionFactory::CreateContinue() { return new ContinueAction; }
Action* DefaultActionFactory::CreateStop() { return new StopAction; }
Action* DefaultActionFactory::CreatePushPage() { return new PushPageAction; }
Action* DefaultActionFactory::CreatePopPage() { return new PopPageAction; }

} // namespace tarsk
