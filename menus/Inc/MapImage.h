#pragma once
// The picture of a mission on a page: the texture "load_" followed by the
// mission catalogue's map icon of the mission, read from the UI textures'
// "Maps" folder into the page's package. The picture shown before is released
// from the package first, so a page never holds more than one.
#include "core/Base/CoreTypes.h"

#include <cstdint>

class CMenusManager;

namespace tarsk {
class Element;
class PackageVortan;
} // namespace tarsk

class CMapImage
{
public:
	void Bind(CMenusManager* InManager, tarsk::PackageVortan* InPackage, tarsk::Element* InImage);
	// Nothing without the image or without a catalogue entry of that identity.
	void Show(INT Identity);
	// The picture released and the image left empty.
	void Clear();

private:
	CMenusManager* Manager = nullptr;
	tarsk::PackageVortan* Package = nullptr;
	tarsk::Element* Image = nullptr;
	// The name id of the material this image loaded, 0 for none.
	uint32_t Loaded = 0;
};
