// Copies of kit bodies and constraints reflected across the XZ plane, for
// scenes made for the other hand. Each distinct shape is mirrored once: the
// copy's table maps a source shape to its mirror, so bodies that shared a
// shape still share one.
#pragma once

#include "platform/physicskit/KitMath.h"

#include <functional>
#include <map>

class KitShape;
class KitRigidBody;
class KitConstraint;

// A copy of a constraint's wrapper chain (breakable and malleable, with their values)
// around the copy CopyJoint makes of the joint under them; null when that gives none.
KitConstraint* HkCopyConstraintChain(const KitConstraint* Source, const std::function<KitConstraint*(const KitConstraint& Joint)>& CopyJoint);

class HkSceneMirror
{
public:
	HkSceneMirror() = default;
	HkSceneMirror(const HkSceneMirror&) = delete;
	HkSceneMirror& operator=(const HkSceneMirror&) = delete;
	~HkSceneMirror();

	// A transform seen in the mirror.
	static KitTransform MirrorTransform(const KitTransform& Transform);
	// New objects with one reference for the caller, or null for a kind that has no mirror.
	KitShape* MirrorShape(const KitShape* Shape);
	KitRigidBody* MirrorBody(const KitRigidBody* Body);
	// The joint (and its wrappers) between the mirrored bodies; null when a body has no
	// copy here or the kind has no mirror.
	KitConstraint* MirrorConstraint(const KitConstraint* Constraint, KitRigidBody* FixedBody);

private:
	std::map<const KitShape*, KitShape*> Shapes;   // one reference each
	std::map<const KitRigidBody*, KitRigidBody*> Bodies; // source to copy, not counted
};
