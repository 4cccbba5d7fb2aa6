/*
 * Releases the kit references scene objects hold when they are destroyed, turns a simulated body's
 * pose back into the file's frame, and lowers ASCII letters for name lookups.
 */
#include "physics/Scene/SceneObjects.h"

#include "platform/physicskit/KitConstraint.h"
#include "platform/physicskit/KitRigidBody.h"

SceneBody::~SceneBody()
{
	if (Body) Body->RemoveReference();
}

KitTransform SceneBody::GetFileTransform() const
{
	const KitTransform Simulated = Body ? Body->GetTransform() : KitTransform();
	return bHasFrameOffset ? Simulated * FrameOffset : Simulated;
}

SceneConstraint::~SceneConstraint()
{
	if (Breakable) Breakable->RemoveReference();
	if (Joint) Joint->RemoveReference();
}

KitConstraint* SceneConstraint::GetOutermost() const { return Breakable ? Breakable : Joint; }

SceneAction::~SceneAction()
{
	// Emptied here, before the action's reference goes, since members are otherwise destroyed only
	// after this body has run.
	Constraints.clear();
	if (KitAction) KitAction->RemoveReference();
}

std::string SceneLowerName(const std::string& Name)
{
	std::string Lower = Name;
	for (char& C : Lower)
		if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
	return Lower;
}
