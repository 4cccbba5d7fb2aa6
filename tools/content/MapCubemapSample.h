// The first map's cube-map sample: a point inside room B's reflecting crate
// from which the rooms' reflection is taken, the crate itself left out so that
// the faces show what surrounds it; the co-op map's faces are drawn from it
// when the map is made.
#pragma once

#include "core/Base/Strings.h"

class UObject;
class ULevel;

// Places the sample with the map's room reflection as its cube map; false with Error when the crate or
// the cube map is missing or the sample finds no room.
bool appPlaceFirstMapCubemapSample(UObject* Package, ULevel* Level, FString& Error);

// Draws the faces of every sample's cube map of Level (those not marked to be skipped) on the OpenGL
// device, off screen, as the game draws the rooms from the sample; false with Error without OpenGL.
bool appGenerateMapCubemaps(ULevel* Level, FString& Error);
