#pragma once
// Moves, sizes and colours of a package element done by host code: on every key of its
// timeline and on the instance that shows it, so the next evaluation of the
// timeline keeps them. Coordinates are 16-bit and wrap.
#include <cstdint>
#include <optional>

namespace tarsk {
class Element;
struct Point;
struct Rect;
} // namespace tarsk

// The 16-bit coordinate Base + Offset, wrapped as the packages store it.
int16_t appWrapCoord(int32_t Base, int32_t Offset);
// The instance's current rectangle; false for an element without one.
bool GetElementRect(const tarsk::Element* Element, tarsk::Rect& Out);
// The same, or before the element is first shown the rectangle of its first key.
bool GetElementLayoutRect(const tarsk::Element* Element, tarsk::Rect& Out);
// The instance's current top-left point (the position of an area instance).
bool GetElementPosition(const tarsk::Element* Element, tarsk::Point& Out);
void SetElementPosition(tarsk::Element* Element, const tarsk::Point& At);
// Only elements with a rectangle have a right edge to move.
void SetElementRight(tarsk::Element* Element, int16_t Right);
// The horizontal offset of an image's texture; other elements have none.
void SetImageOffsetU(tarsk::Element* Element, float Offset);
// The instance's current colour (byte 0 red, then green, blue, alpha); none without an instance.
std::optional<uint32_t> GetElementColour(const tarsk::Element* Element);
void SetElementColour(tarsk::Element* Element, uint32_t Colour);
// The colour kept, its alpha (0-255) replaced; a missing instance's colour is white.
void SetElementAlpha(tarsk::Element* Element, uint32_t Alpha);
