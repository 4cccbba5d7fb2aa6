// Collision filters of the kit: the group filter (32 layers with a mask each),
// the pairwise filter (pairs of bodies switched off) and the filter list, in
// which every member must allow a pair. Filters are archived with the world
// through their class name (see KitClassRegistry).
#pragma once

#include "platform/physicskit/KitReferenced.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class KitRigidBody;
class KitByteWriter;
class KitByteReader;
struct KitArchiveContext;

class KitCollisionFilter : public KitReferenced
{
public:
	// Question 1: two bodies by their filter words.
	virtual bool IsCollisionEnabled(uint32_t A, uint32_t B) const = 0;
	// Question 2: a body (root word) against one part of a shape collection.
	virtual bool IsPartCollisionEnabled(uint32_t BodyWord, uint32_t PartWord) const { return IsCollisionEnabled(BodyWord, PartWord); }
	// Question 3: a ray against one part of a body; 4: a world ray against a body.
	virtual bool IsRayPartEnabled(uint32_t RayWord, uint32_t PartWord) const { return IsCollisionEnabled(RayWord, PartWord); }
	virtual bool IsWorldRayEnabled(uint32_t RayWord, uint32_t BodyWord) const { return IsCollisionEnabled(RayWord, BodyWord); }
	// Two bodies themselves; filters that know bodies (the pairwise one) look further.
	virtual bool IsBodyPairEnabled(const KitRigidBody& A, const KitRigidBody& B) const;
	// A body left the world: filters that name bodies forget it.
	virtual void BodyRemoved(const KitRigidBody*) {}

	// The name under which the class is registered for the archive.
	virtual const char* GetClassName() const = 0;
	virtual void WriteState(KitByteWriter& Out, const KitArchiveContext& Context) const = 0;
};

class KitGroupFilter : public KitCollisionFilter
{
public:
	KitGroupFilter();
	bool IsCollisionEnabled(uint32_t A, uint32_t B) const override;
	bool IsPartCollisionEnabled(uint32_t BodyWord, uint32_t PartWord) const override;
	bool IsRayPartEnabled(uint32_t RayWord, uint32_t PartWord) const override;
	bool IsWorldRayEnabled(uint32_t RayWord, uint32_t BodyWord) const override;

	void EnableCollisionBetween(int LayerA, int LayerB);
	void DisableCollisionBetween(int LayerA, int LayerB);
	// Every layer of the bit set against every layer of the other.
	void EnableCollisionBetweenLayerBitsets(uint32_t LayersA, uint32_t LayersB);
	void DisableCollisionBetweenLayerBitsets(uint32_t LayersA, uint32_t LayersB);
	uint32_t GetLayerMask(int Layer) const { return Masks[Layer & 31]; }

	const char* GetClassName() const override { return "KitGroupFilter"; }
	void WriteState(KitByteWriter& Out, const KitArchiveContext& Context) const override;
	// False when the bytes do not hold a group filter's state.
	bool ReadState(KitByteReader& In);

protected:
	// The table alone: bit (B's layer) in the mask of A's layer.
	bool LayersCollide(uint32_t A, uint32_t B) const { return (Masks[A & 31] >> (B & 31)) & 1u; }
	// The plain rule shared by the questions: equal, non-zero upper halves never collide.
	bool PlainRule(uint32_t A, uint32_t B) const;

private:
	uint32_t Masks[32];
};

class KitPairwiseFilter : public KitCollisionFilter
{
public:
	bool IsCollisionEnabled(uint32_t, uint32_t) const override { return true; }
	bool IsBodyPairEnabled(const KitRigidBody& A, const KitRigidBody& B) const override;
	void DisableCollisionsBetween(KitRigidBody* A, KitRigidBody* B);
	void EnableCollisionsBetween(KitRigidBody* A, KitRigidBody* B);
	void BodyRemoved(const KitRigidBody* Body) override;
	const std::vector<std::pair<const KitRigidBody*, const KitRigidBody*>>& GetDisabledPairs() const { return Pairs; }

	const char* GetClassName() const override { return "KitPairwiseFilter"; }
	void WriteState(KitByteWriter& Out, const KitArchiveContext& Context) const override;

private:
	std::vector<std::pair<const KitRigidBody*, const KitRigidBody*>> Pairs;
};

class KitFilterList : public KitCollisionFilter
{
public:
	explicit KitFilterList(const std::vector<KitCollisionFilter*>& Members);
	~KitFilterList() override;
	bool IsCollisionEnabled(uint32_t A, uint32_t B) const override;
	bool IsPartCollisionEnabled(uint32_t BodyWord, uint32_t PartWord) const override;
	bool IsRayPartEnabled(uint32_t RayWord, uint32_t PartWord) const override;
	bool IsWorldRayEnabled(uint32_t RayWord, uint32_t BodyWord) const override;
	bool IsBodyPairEnabled(const KitRigidBody& A, const KitRigidBody& B) const override;
	void BodyRemoved(const KitRigidBody* Body) override;
	const std::vector<KitCollisionFilter*>& GetMembers() const { return Members; }

	const char* GetClassName() const override { return "KitFilterList"; }
	void WriteState(KitByteWriter& Out, const KitArchiveContext& Context) const override;

private:
	std::vector<KitCollisionFilter*> Members;
};
