// The game's list objects and their script natives, and the registration of
// the patrol, cinematic and cheat classes.
#include "engine/Level/GameLists.h"
#include "ActorNativeSupport.h"
#include "core/Base/Archive.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Math/MathSerialization.h"
#include "core/Object/NativeMembers.h"
#include "engine/Level/Actor.h"

// Keeps singly linked lists of DWORD values whose nodes are objects, lets script drive them
// through natives, and reads and writes cinematic paths. A native takes its parameters off the
// script stack, checks the object's class through ListSelf, and only then calls the matching list
// method. The list methods share the chain that starts at Head, and leave making and deleting
// nodes to NewNode and DeleteNode. A cinematic path loads whole or ends up empty.
IMPLEMENT_CLASS(UEListNode)
IMPLEMENT_CLASS(UESList)
IMPLEMENT_CLASS(UEPatrolInfo)
IMPLEMENT_CLASS(UECinInfo)
IMPLEMENT_CLASS(UCheatManager)

FArchive& operator<<(FArchive& Ar, FCinKeyframe& Key)
{
	// One chain serves both reading and writing, so the order of the fields is the stored order:
	// moving one would misread paths already saved.
	return Ar << Key.SampleIndex << Key.ViewValue << Key.WaitTime << Key.Speed << Key.Rotation << Key.BlendDistance;
}

void UECinInfo::Serialize(FArchive& Ar)
{
	UObject::Serialize(Ar);
	if (!Ar.IsError()) SerializePath(Ar);
}

// Each array is touched only while the archive is still good, since after an error the position in
// the data means nothing. One failure drops all three arrays, including those already read in
// full.
void UECinInfo::SerializePath(FArchive& Ar)
{
	Ar << CinKeys;
	if (!Ar.IsError()) Ar << CinPointsA;
	if (!Ar.IsError()) Ar << CinPointsB;
	if (Ar.IsLoading() && Ar.IsError())
	{
		// A path with half its keyframes or points would send its actor somewhere nobody placed.
		GLog->Logf(TEXT("Cinematic path %s: its stored keyframes or points are damaged and were dropped"), GetName());
		CinKeys.Empty();
		CinPointsA.Empty();
		CinPointsB.Empty();
	}
	// A path read anew starts from its beginning.
	if (Ar.IsLoading()) RunFlags = 0;
}

#define CIN_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)

void UECinInfo::StaticConstructor()
{
	// What level designers and script set; the keyframes and the run state are the path's own.
	const FNativeMember Members[] = {
		{CIN_MEMBER(SplineOrder), NMK_Int},
		{CIN_MEMBER(SplineParam), NMK_Int},
		{CIN_MEMBER(SampleCount), NMK_Int},
		{CIN_MEMBER(EndActor), NMK_Object, 1, AActor::StaticClass()},
		{CIN_MEMBER(LookAtTarget), NMK_Object, 1, AActor::StaticClass()},
		{CIN_MEMBER(PathFlags), NMK_Int},
		{CIN_MEMBER(StartEventName), NMK_Name},
		{CIN_MEMBER(StartEventLabel), NMK_Name},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

UEListNode* UESList::NewNode(DWORD Value)
{
	// The node gets the list's outer as its own, so it sits beside the list and not inside it. A
	// null result reaches the callers, which then leave the chain as it was.
	UEListNode* Node = ::ConstructObject<UEListNode>(UEListNode::StaticClass(), GetOuter());
	if (Node) Node->Value = Value;
	return Node;
}

void UESList::DeleteNode(UEListNode* Node)
{
	// Next is cleared first so that the dying node no longer leads to the rest of the chain. The
	// caller must already have unlinked the node, and must not pass null.
	Node->Next = nullptr;
	delete Node;
}

void UESList::Destroy()
{
	// The nodes go first, while the list is still a whole object; the base class finishes after
	// that.
	Clear();
	UObject::Destroy();
}

void UESList::Append(DWORD Value)
{
	UEListNode* Node = NewNode(Value);
	if (!Node) return;
	// Link is the address of the pointer that will take the node, so an empty list needs no
	// special case: it is &Head there, and the last node's Next otherwise. Each append walks the
	// whole chain.
	UEListNode** Link = &Head;
	while (*Link) Link = &(*Link)->Next;
	*Link = Node;
}

void UESList::InsertBefore(DWORD Value, DWORD Key)
{
	// With 3, 5 in the list, InsertBefore(4, 5) gives 3, 4, 5, while InsertBefore(4, 9) changes
	// nothing. With several nodes equal to the key, the new one goes before the first.
	UEListNode** Link = &Head;
	// An empty list takes the node whatever the key.
	if (Head)
		while (*Link && (*Link)->Value != Key) Link = &(*Link)->Next;
	// A missing key is found out before a node is made, so nothing has to be deleted again.
	if (Head && !*Link) return;
	UEListNode* Node = NewNode(Value);
	if (!Node) return;
	Node->Next = *Link;
	*Link = Node;
}

void UESList::RemoveFirst()
{
	if (UEListNode* Old = Head)
	{
		// Head moves on before the delete, because DeleteNode clears the Next it is read from.
		Head = Old->Next;
		DeleteNode(Old);
	}
}

void UESList::Remove(DWORD Value)
{
	// Takes out the first match only: Remove(7) on 7, 2, 7 leaves 2, 7. Link lets the head and
	// inner nodes be unlinked the same way.
	for (UEListNode** Link = &Head; *Link; Link = &(*Link)->Next)
		if ((*Link)->Value == Value)
		{
			UEListNode* Old = *Link;
			*Link = Old->Next;
			DeleteNode(Old);
			return;
		}
}

void UESList::Clear()
{
	while (Head) RemoveFirst();
}

INT UESList::Count() const
{
	INT N = 0;
	for (const UEListNode* Node = Head; Node; Node = Node->Next) ++N;
	return N;
}

namespace
{
	UESList* ListSelf(UObject* Self, FScriptFrame& Stack)
	{
		// The class is tested before the static_cast; a null object takes the warning path too.
		if (Self && Self->IsA(UESList::StaticClass())) return static_cast<UESList*>(Self);
		Stack.Logf(NAME_ScriptWarning, TEXT("A list native was called on an object of another class"));
		return nullptr;
	}
}

static void intUESListexecAppend(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Parameters are read before the object is checked, so the script stack moves past them even
	// when the call does nothing.
	P_GET(DWORD, Value)
	P_FINISH
	if (UESList* List = ListSelf(Self, Stack)) List->Append(Value);
}
IMPLEMENT_NATIVE_FUNCTION(intUESListexecAppend, 1404)

static void intUESListexecInsertBefore(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(DWORD, Value)
	P_GET(DWORD, Key)
	P_FINISH
	if (UESList* List = ListSelf(Self, Stack)) List->InsertBefore(Value, Key);
}
IMPLEMENT_NATIVE_FUNCTION(intUESListexecInsertBefore, 1422)

static void intUESListexecRemoveFirst(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (UESList* List = ListSelf(Self, Stack)) List->RemoveFirst();
}
IMPLEMENT_NATIVE_FUNCTION(intUESListexecRemoveFirst, 1403)

static void intUESListexecRemoveValue(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(DWORD, Value)
	P_FINISH
	if (UESList* List = ListSelf(Self, Stack)) List->Remove(Value);
}
IMPLEMENT_NATIVE_FUNCTION(intUESListexecRemoveValue, 1415)

static void intUESListexecClear(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (UESList* List = ListSelf(Self, Stack)) List->Clear();
}
IMPLEMENT_NATIVE_FUNCTION(intUESListexecClear, 1317)

static void intUESListexecCount(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	UESList* List = ListSelf(Self, Stack);
	// The result is written on every path, so script gets 0 and not a leftover value when the
	// object is no list.
	P_RESULT(INT, List ? List->Count() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intUESListexecCount, 1318)
