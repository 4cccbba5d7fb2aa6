#pragma once
// Rectangles, points and the input records the instances receive.
#include <cstdint>

namespace tarsk {

// Edges in the order the packages keep them; y grows downwards.
struct Rect {
	int16_t left = 0;
	int16_t right = 0;
	int16_t top = 0;
	int16_t bottom = 0;

	bool Contains(int x, int y) const { return left <= x && x <= right && top <= y && y <= bottom; }
	// Widens this rectangle to cover other as well.
	void Union(const Rect& other);
	bool operator==(const Rect&) const = default;
};

struct Point {
	int16_t x = 0;
	int16_t y = 0;
	bool operator==(const Point&) const = default;
};

// keyCode 0 means a typed character.
struct KeyEvent {
	uint32_t keyCode = 0;
	uint16_t character = 0;
};

struct PointerEvent {
	uint32_t buttons = 0;
	int16_t x = 0;
	int16_t y = 0;
};

} // namespace tarsk
