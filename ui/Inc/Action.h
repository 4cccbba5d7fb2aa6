#pragma once
// What key frames and action handlers execute.
#include "ui/AreaLink.h"
#include "ui/ElementPool.h"
#include "ui/Memory.h"

#include <cstdint>
#include <vector>

namespace tarsk {

class Visitor;

class Action {
public:
	TARSK_ALLOCATED
	virtual ~Action() = default;
	virtual void Accept(Visitor& visitor) = 0;
	virtual void Execute() = 0;
	virtual int GetType() const = 0;
};

// The target of GotoFrame, Stop, Continue and PushPage; an unresolved link does nothing.
class LinkedAction : public Action {
public:
	AreaLink link;
};

class GotoFrameAction : public LinkedAction {
public:
	TARSK_POOLED(GotoFrameAction)
	void Accept(Visitor& visitor) override;
	void Execute() override;
	int GetType() const override { return 0; }
	int32_t frameIndex = 0;
};

class StopAction : public LinkedAction {
public:
	TARSK_POOLED(StopAction)
	void Accept(Visitor& visitor) override;
	void Execute() override;
	int GetType() const override { return 1; }
};

class ContinueAction : public LinkedAction {
public:
	TARSK_POOLED(ContinueAction)
	void Accept(Visitor& visitor) override;
	void Execute() override;
	int GetType() const override { return 2; }
};

// The library's PushPage: pushes the linked page on the package manager's stack.
class PushPageAction : public LinkedAction {
public:
	TARSK_POOLED(PushPageAction)
	void Accept(Visitor& visitor) override;
	void Execute() override;
	int GetType() const override { return 3; }
	uint8_t topLevel = 0;
	int8_t priority = 0;
};

// The library's PopPage: pops the package manager's stack up to a priority.
class PopPageAction : public Action {
public:
	TARSK_POOLED(PopPageAction)
	void Accept(Visitor& visitor) override;
	void Execute() override;
	int GetType() const override { return 4; }
	int8_t maxPriority = 0;
};

// An owned list of actions, run in order.
class ActionList {
public:
	TARSK_POOLED(ActionList)
	ActionList() = default;
	~ActionList();
	ActionList(const ActionList&) = delete;
	ActionList& operator=(const ActionList&) = delete;

	void ExecuteAll() const;
	std::vector<Action*> actions;
};

} // namespace tarsk
