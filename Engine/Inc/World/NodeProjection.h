// FNodeProjection: render data of a projection attached to BSP nodes. Shared
// by every node it covers and deleted when the last one lets it go.
#pragma once

#include "core/Base/CoreTypes.h"

class FNodeProjection
{
public:
	virtual ~FNodeProjection() = default;
	void AddReference() { ++ReferenceCount; }
	// Deletes the projection when the count reaches 0.
	void RemoveReference()
	{
		if (--ReferenceCount <= 0) delete this;
	}
	INT GetReferenceCount() const { return ReferenceCount; }

private:
	INT ReferenceCount = 0;
};
