/*
 * Keeps one list of actions per event and runs the list when its event occurs. A list is created
 * by the first AddAction or ReserveActions that needs it, so an event without actions has a null
 * entry.
 */
#include "ui/EventHandler.h"

#include "ui/Visitor.h"

namespace tarsk {

ActionEventHandler::~ActionEventHandler()
{
	for (ActionList* list : actions_)
		delete list;
}

void ActionEventHandler::Accept(Visitor& visitor) { visitor.VisitActionEventHandler(this); }

bool ActionEventHandler::ReserveActions(int event, int count)
{
	if (event < 0 || event >= kEventCount)
		return false;
	// Nothing to reserve counts as success and leaves the entry null.
	if (count <= 0)
		return true;
	if (!actions_[event])
		actions_[event] = new ActionList;
	if (!actions_[event])
		return false;
	actions_[event]->actions.reserve(static_cast<std::size_t>(count));
	return true;
}

bool ActionEventHandler::AddAction(int event, Action* action)
{
	if (event < 0 || event >= kEventCount || !action)
		return false;
	if (!actions_[event])
		actions_[event] = new ActionList;
	if (!actions_[event])
		return false;
	actions_[event]->actions.push_back(action);
	return true;
}

const ActionList* ActionEventHandler::GetActions(int event) const
{
	return (event >= 0 && event < kEventCount) ? actions_[event] : nullptr;
}

bool ActionEventHandler::Run(int event) const
{
	if (const ActionList* list = actions_[event])
		list->ExecuteAll();
	// False reports the event as not consumed, even when actions ran. In
	// InteractiveElement::Dispatch such a result lets earlier handlers see the event too.
	return false;
}

} // namespace tarsk
