// Ocean water in the scene walk: the visit keeps a record of each ocean water
// actor it gathers apart from the other actors, marks it seen when the actor
// lies in a zone the view reached, and draws the seen ones through the water
// pass from the view's origin.
#include "engine/Scene/SceneVisit.h"

#include "engine/Level/Actor.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/OceanInfo.h"
#include "engine/Scene/DynamicActor.h"
#include "engine/Scene/SceneNode.h"
#include "engine/World/Model.h"

UBOOL FSceneVisit::IsOceanWater(const AActor* Actor) { return Actor && Actor->IsA(AEOceanWaterInfo::StaticClass()); }

void FSceneVisit::MarkVisibleOceans()
{
	for (FDynamicActor* R : OceanActors)
	{
		AEOceanWaterInfo* Water = R ? Cast<AEOceanWaterInfo>(R->Actor) : nullptr;
		if (!Water) continue;
		R->Visible = 0;
		TArray<INT> Touched;
		Water->CollectZones(Touched);
		const FBox Box = Water->GetOceanBoundingBox();
		for (INT Zone : VisitedZoneList)
		{
			if (Zone < 0 || Zone >= MAX_ZONES) continue;
			UBOOL Seen;
			if (Water->HasFlag3(AF3_SingleZone))
				Seen = Water->Region.ZoneNumber == Zone;
			else if (Touched.Num())
				// A water that names its zones is seen through them alone.
				Seen = Touched.FindItemIndex(Zone) != INDEX_NONE;
			else
				Seen = Regions[Zone].IsBoxVisible(Box);
			if (Seen)
			{
				R->Visible = 1;
				break;
			}
		}
	}
}

void FSceneVisit::DrawVisibleOceans(FRenderInterface* RI, UBOOL HitTesting)
{
	if (!RI || !Node || HitTesting) return;
	MarkVisibleOceans();
	const INT Mode = ViewModeOf(Node);
	for (FDynamicActor* R : OceanActors)
		if (AEOceanWaterInfo* Water = R && R->Visible ? Cast<AEOceanWaterInfo>(R->Actor) : nullptr)
			Water->RenderOceanWater(RI, Node->ViewOrigin, Node->WorldToScreen, Mode);
}
