/*
 * Decides whether bodies, shape parts and rays may interact. A question about two bodies is by
 * default reduced to their 32-bit filter words, which the group filter checks against per-layer
 * masks; the pairwise filter instead searches a list of banned pairs for the two bodies
 * themselves. A filter list passes each question to its members and allows only what all of them
 * allow. Since banned pairs are matched by address, word of a removed body has to reach the
 * pairwise filter, through the list if it sits in one.
 */
#include "platform/physicskit/KitFilter.h"
#include "platform/physicskit/KitArchive.h"
#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitStream.h"

#include <algorithm>

bool KitCollisionFilter::IsBodyPairEnabled(const KitRigidBody& A, const KitRigidBody& B) const
{
	return IsCollisionEnabled(A.GetFilterWord(), B.GetFilterWord());
}

KitGroupFilter::KitGroupFilter()
{
	for (uint32_t& M : Masks) M = 0xFFFFFFFFu;
}

bool KitGroupFilter::PlainRule(uint32_t A, uint32_t B) const
{
	// Two words with the same nonzero upper 16 bits are refused before the masks are consulted:
	// 0x00050001 and 0x00050002 share 5. When both upper halves are 0, the layers alone decide.
	if ((A >> 16) == (B >> 16) && (A >> 16) != 0) return false;
	return LayersCollide(A, B);
}

bool KitGroupFilter::IsCollisionEnabled(uint32_t A, uint32_t B) const { return PlainRule(A, B); }
bool KitGroupFilter::IsPartCollisionEnabled(uint32_t A, uint32_t B) const { return PlainRule(A, B); }
bool KitGroupFilter::IsRayPartEnabled(uint32_t A, uint32_t B) const { return PlainRule(A, B); }
bool KitGroupFilter::IsWorldRayEnabled(uint32_t A, uint32_t B) const { return PlainRule(A, B); }

void KitGroupFilter::EnableCollisionBetween(int A, int B)
{
	// Both masks are written so the table stays symmetric and the order of a pair does not matter.
	// Layer numbers wrap to 0..31, so 33 means layer 1.
	Masks[A & 31] |= 1u << (B & 31);
	Masks[B & 31] |= 1u << (A & 31);
}

void KitGroupFilter::DisableCollisionBetween(int A, int B)
{
	Masks[A & 31] &= ~(1u << (B & 31));
	Masks[B & 31] &= ~(1u << (A & 31));
}

void KitGroupFilter::EnableCollisionBetweenLayerBitsets(uint32_t LayersA, uint32_t LayersB)
{
	// Visits every combination of one layer from each set: 0b0110 with 0b0001 gives (1,0) and
	// (2,0). An empty set changes nothing.
	for (int i = 0; i < 32; ++i)
		for (int j = 0; j < 32; ++j)
			if ((LayersA >> i & 1u) && (LayersB >> j & 1u)) EnableCollisionBetween(i, j);
}

void KitGroupFilter::DisableCollisionBetweenLayerBitsets(uint32_t LayersA, uint32_t LayersB)
{
	for (int i = 0; i < 32; ++i)
		for (int j = 0; j < 32; ++j)
			if ((LayersA >> i & 1u) && (LayersB >> j & 1u)) DisableCollisionBetween(i, j);
}

void KitGroupFilter::WriteState(KitByteWriter& Out, const KitArchiveContext&) const
{
	for (uint32_t M : Masks) Out.U32(M);
}

bool KitGroupFilter::ReadState(KitByteReader& In)
{
	// Masks are replaced as they are read and the stream is checked once at the end, so the old
	// masks are gone even when the result is false.
	for (uint32_t& M : Masks) M = In.U32();
	return !In.Failed();
}

bool KitPairwiseFilter::IsBodyPairEnabled(const KitRigidBody& A, const KitRigidBody& B) const
{
	for (const auto& P : Pairs)
		if ((P.first == &A && P.second == &B) || (P.first == &B && P.second == &A)) return false;
	return true;
}

void KitPairwiseFilter::DisableCollisionsBetween(KitRigidBody* A, KitRigidBody* B)
{
	// The lookup matches either order, so a pair is stored once and a repeated call adds nothing.
	// Both pointers are dereferenced and must not be null.
	if (IsBodyPairEnabled(*A, *B)) Pairs.emplace_back(A, B);
}

void KitPairwiseFilter::EnableCollisionsBetween(KitRigidBody* A, KitRigidBody* B)
{
	std::erase_if(Pairs, [&](const auto& P) { return (P.first == A && P.second == B) || (P.first == B && P.second == A); });
}

void KitPairwiseFilter::BodyRemoved(const KitRigidBody* Body)
{
	// An entry left behind would apply the ban to a later body created at the same address.
	std::erase_if(Pairs, [&](const auto& P) { return P.first == Body || P.second == Body; });
}

void KitPairwiseFilter::WriteState(KitByteWriter& Out, const KitArchiveContext& Context) const
{
	// Only pairs of bodies that the archive holds can be named.
	std::vector<std::pair<int, int>> Named;
	for (const auto& P : Pairs)
	{
		const int A = Context.IndexOf(P.first), B = Context.IndexOf(P.second);
		if (A >= 0 && B >= 0) Named.emplace_back(A, B);
	}
	// The count is taken after filtering, so it matches the index pairs that follow: three pairs,
	// one with an unindexed body, write 2 and then four numbers.
	Out.U32(uint32_t(Named.size()));
	for (const auto& P : Named)
	{
		Out.U32(uint32_t(P.first));
		Out.U32(uint32_t(P.second));
	}
}

KitFilterList::KitFilterList(const std::vector<KitCollisionFilter*>& InMembers) : Members(InMembers)
{
	// One reference per entry, so a filter listed twice is held twice and released twice by the
	// destructor.
	for (KitCollisionFilter* M : Members) M->AddReference();
}

KitFilterList::~KitFilterList()
{
	for (KitCollisionFilter* M : Members) M->RemoveReference();
}

bool KitFilterList::IsCollisionEnabled(uint32_t A, uint32_t B) const
{
	// Stops at the first refusal; an empty list allows everything.
	return std::all_of(Members.begin(), Members.end(), [&](const KitCollisionFilter* M) { return M->IsCollisionEnabled(A, B); });
}

bool KitFilterList::IsPartCollisionEnabled(uint32_t A, uint32_t B) const
{
	return std::all_of(Members.begin(), Members.end(), [&](const KitCollisionFilter* M) { return M->IsPartCollisionEnabled(A, B); });
}

bool KitFilterList::IsRayPartEnabled(uint32_t A, uint32_t B) const
{
	return std::all_of(Members.begin(), Members.end(), [&](const KitCollisionFilter* M) { return M->IsRayPartEnabled(A, B); });
}

bool KitFilterList::IsWorldRayEnabled(uint32_t A, uint32_t B) const
{
	return std::all_of(Members.begin(), Members.end(), [&](const KitCollisionFilter* M) { return M->IsWorldRayEnabled(A, B); });
}

bool KitFilterList::IsBodyPairEnabled(const KitRigidBody& A, const KitRigidBody& B) const
{
	return std::all_of(Members.begin(), Members.end(), [&](const KitCollisionFilter* M) { return M->IsBodyPairEnabled(A, B); });
}

void KitFilterList::BodyRemoved(const KitRigidBody* Body)
{
	for (KitCollisionFilter* M : Members) M->BodyRemoved(Body);
}

void KitFilterList::WriteState(KitByteWriter& Out, const KitArchiveContext& Context) const
{
	Out.U32(uint32_t(Members.size()));
	for (const KitCollisionFilter* M : Members) KitWriteFilter(Out, *M, Context);
}
