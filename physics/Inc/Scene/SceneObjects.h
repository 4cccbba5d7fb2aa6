// What a physics scene file's subspace leaves behind once read: its rigid
// bodies grouped by collection, its actions, and the constraints its
// constraint solvers hold. Each entry keeps a counted reference to the kit
// object it built, so the caller can move them into a world of its own.
#pragma once

#include "platform/physicskit/KitMath.h"

#include <memory>
#include <string>
#include <vector>

class KitRigidBody;
class KitConstraint;
class KitAction;

struct SceneBody
{
	std::string Name;
	KitRigidBody* Body = nullptr; // one counted reference
	// ACTIVE was false: the body sleeps once it is in the world.
	bool bDeactivate = false;
	// The file's body frame in the simulated body's frame, when it is not the identity.
	bool bHasFrameOffset = false;
	KitTransform FrameOffset;

	SceneBody() = default;
	SceneBody(const SceneBody&) = delete;
	SceneBody& operator=(const SceneBody&) = delete;
	~SceneBody();
	// Where the file put the body: the simulated body's transform and the frame offset.
	KitTransform GetFileTransform() const;
};

struct SceneCollection
{
	std::string Name;
	std::vector<std::unique_ptr<SceneBody>> Bodies;
};

struct SceneConstraint
{
	std::string TypeName;
	std::string Name;
	KitConstraint* Joint = nullptr;     // one counted reference
	KitConstraint* Breakable = nullptr; // the wrapper that stands for it in the world, or null

	SceneConstraint() = default;
	SceneConstraint(const SceneConstraint&) = delete;
	SceneConstraint& operator=(const SceneConstraint&) = delete;
	~SceneConstraint();
	// What goes into a world: the wrapper when there is one.
	KitConstraint* GetOutermost() const;
};

struct SceneAction
{
	std::string TypeName;
	std::string Name;
	// Null for a constraint solver, for the kinds the kit has no action for, and when a body was unknown or a value unusable.
	::KitAction* KitAction = nullptr; // one counted reference
	std::vector<std::string> BodyNames;
	// A constraint solver's accepted constraints, in file order.
	std::vector<std::unique_ptr<SceneConstraint>> Constraints;

	SceneAction() = default;
	SceneAction(const SceneAction&) = delete;
	SceneAction& operator=(const SceneAction&) = delete;
	~SceneAction();
};

// A name turned into lower case, letters A to Z only.
std::string SceneLowerName(const std::string& Name);
