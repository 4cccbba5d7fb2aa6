// Terrain actors. The level only needs to recognise them: after a load each
// one is listed on the zone it lies in.
#pragma once

#include "engine/Level/Info.h"

class ATerrainInfo : public AInfo
{
	DECLARE_CLASS(ATerrainInfo, AInfo, 0, Engine)

	void Destroy() override;
};
