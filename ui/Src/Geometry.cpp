/*
 * Grows a rectangle in place to cover another; an all-zero one still pulls in the origin.
 */
#include "ui/Geometry.h"

#include <algorithm>

namespace tarsk {

void Rect::Union(const Rect& other)
{
	left = std::min(left, other.left);
	right = std::max(right, other.right);
	top = std::min(top, other.top);
	bottom = std::max(bottom, other.bottom);
}

} // namespace tarsk
