// Info points: their links kept clean when a point goes, the editor's icon of
// each kind and its focus marks, and the members the AI reads of a patrol point.
#include "engine/Level/InfoPoint.h"

#include "core/Base/CoreGlobals.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Level.h"
#include "engine/Render/Texture.h"

IMPLEMENT_CLASS(AEInfoPoint)

namespace
{
	const UBOOL GEInfoPointInstalled = appInstallStaticClassAccessor(TEXT("AEInfoPoint"), &AEInfoPoint::StaticClass);

#define INFO_POINT_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)
}

void AEInfoPoint::StaticConstructor()
{
	const FNativeMember Members[] = {
		{INFO_POINT_MEMBER(PointFlags), NMK_Int}, {INFO_POINT_MEMBER(PointFlags2), NMK_Int},
		{INFO_POINT_MEMBER(PatrolPathName), NMK_Name}, {INFO_POINT_MEMBER(PatrolIndex), NMK_Int}, {INFO_POINT_MEMBER(bPatrolLoop), NMK_Int},
		{INFO_POINT_MEMBER(PatrolWaitTime), NMK_Float}, {INFO_POINT_MEMBER(bPassThrough), NMK_Int},
		{INFO_POINT_MEMBER(LegMoveFlag), NMK_Byte}, {INFO_POINT_MEMBER(LegPosture), NMK_Byte}, {INFO_POINT_MEMBER(LegSpeed), NMK_Float},
		{INFO_POINT_MEMBER(FacingActor), NMK_Object}, {INFO_POINT_MEMBER(PatternEventName), NMK_Name},
		{INFO_POINT_MEMBER(PatternEventLabel), NMK_Name}, {INFO_POINT_MEMBER(PatrolAnimChance), NMK_Byte},
		{INFO_POINT_MEMBER(PatrolAnimFlags), NMK_Int}, {INFO_POINT_MEMBER(PatrolAnims), NMK_Name, 5},
		{INFO_POINT_MEMBER(PatrolAnimRepeats), NMK_Int, 5},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	ActorFlags2 |= AF2_IsInfoPoint;
	LegSpeed = -1.f;
}

void AEInfoPoint::RemoveLink(AEInfoPoint* Target)
{
	for (INT i = 0; i < Links.Num();)
		if (!Links(i).Point || Links(i).Point == Target)
			Links.Remove(i);
		else
			++i;
}

void AEInfoPoint::OnDestroyActor()
{
	AKeypoint::OnDestroyActor();
	if (!Level) return;
	for (AActor* A : Level->Actors)
		if (A && A->HasFlag2(AF2_IsInfoPoint))
			if (AEInfoPoint* Point = Cast<AEInfoPoint>(A)) Point->RemoveLink(this);
}

void AEInfoPoint::PostLoad()
{
	if (GIsEditor) RemoveLink(nullptr);
	AKeypoint::PostLoad();
}

void AEInfoPoint::ChooseIcon()
{
	const TCHAR* Icon = TEXT("Engine.IPoint");
	if (PointFlags & IPF_FocusPoint)
		Icon = TEXT("Engine.ic_AI_focus");
	else if (PointFlags & IPF_SearchPoint)
		Icon = TEXT("Engine.ic_AI_search");
	else if (PointFlags2 & IPF2_PatrolPoint)
		Icon = TEXT("Engine.ic_AI_patrol");
	else if (PointFlags & IPF_FlarePoint)
		Icon = TEXT("Engine.ic_AI_flare");
	ActorMaterial = ::FindObject<UTexture>(ANY_PACKAGE, Icon);
}

// Each point that becomes a focus point passes the mark on to its own links;
// one already marked is left alone, so loops end. The walk keeps its own list
// of points still to pass it on, as a long chain of links would otherwise run
// as deep a recursion. A console "set" reaches this in play too, where the
// AI's points must stay as the map placed them.
void AEInfoPoint::OnPropertiesChanged()
{
	AKeypoint::OnPropertiesChanged();
	if (!GIsEditor) return;
	ChooseIcon();
	TArray<AEInfoPoint*> Pending;
	Pending.AddItem(this);
	while (Pending.Num())
	{
		const AEInfoPoint* Point = Pending.Pop();
		for (const FInfoPointLink& Link : Point->Links)
		{
			AEInfoPoint* Linked = Link.Point;
			if (!Linked || (Linked->PointFlags & IPF_FocusPoint)) continue;
			Linked->PointFlags |= IPF_FocusPoint;
			Linked->AKeypoint::OnPropertiesChanged();
			Linked->ChooseIcon();
			Pending.AddItem(Linked);
		}
	}
}
