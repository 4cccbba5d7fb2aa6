#include "menus/ElementGeometry.h"

#include "ui/Element.h"
#include "ui/Instance.h"

namespace
{
	template <typename Each> void ForEachKeyState(tarsk::Element* Element, Each Fn)
	{
		if (!Element) return;
		if (const std::vector<tarsk::KeyFrame*>* Keys = Element->GetKeyFrames())
			for (tarsk::KeyFrame* Key : *Keys)
				if (Key && Key->GetKeyState()) Fn(*Key->GetKeyState());
		if (tarsk::Instance* Instance = Element->GetInstance())
			if (Instance->GetKeyState()) Fn(*Instance->GetKeyState());
	}
}

int16_t appWrapCoord(int32_t Base, int32_t Offset)
{
	return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(Base) + static_cast<uint32_t>(Offset)));
}

bool GetElementRect(const tarsk::Element* Element, tarsk::Rect& Out)
{
	tarsk::Instance* Instance = Element ? Element->GetInstance() : nullptr;
	const auto* State = Instance ? dynamic_cast<const tarsk::RectElement*>(Instance->GetKeyState()) : nullptr;
	if (!State) return false;
	Out = State->rect;
	return true;
}

bool GetElementLayoutRect(const tarsk::Element* Element, tarsk::Rect& Out)
{
	if (GetElementRect(Element, Out)) return true;
	const std::vector<tarsk::KeyFrame*>* Keys = Element ? Element->GetKeyFrames() : nullptr;
	const auto* State = Keys && !Keys->empty() && Keys->front() ? dynamic_cast<const tarsk::RectElement*>(Keys->front()->GetKeyState()) : nullptr;
	if (!State) return false;
	Out = State->rect;
	return true;
}

bool GetElementPosition(const tarsk::Element* Element, tarsk::Point& Out)
{
	tarsk::Instance* Instance = Element ? Element->GetInstance() : nullptr;
	if (!Instance || !Instance->GetKeyState()) return false;
	Out = Instance->GetKeyState()->GetPosition();
	return true;
}

void SetElementPosition(tarsk::Element* Element, const tarsk::Point& At)
{
	ForEachKeyState(Element, [&](tarsk::ColourElement& State) { State.SetPosition(At); });
}

void SetElementRight(tarsk::Element* Element, int16_t Right)
{
	ForEachKeyState(Element, [&](tarsk::ColourElement& State) {
		if (auto* R = dynamic_cast<tarsk::RectElement*>(&State)) R->rect.right = Right;
	});
}

void SetImageOffsetU(tarsk::Element* Element, float Offset)
{
	ForEachKeyState(Element, [&](tarsk::ColourElement& State) {
		if (auto* Image = dynamic_cast<tarsk::ImageKeyState*>(&State)) Image->offsetU = Offset;
	});
}

std::optional<uint32_t> GetElementColour(const tarsk::Element* Element)
{
	tarsk::Instance* Instance = Element ? Element->GetInstance() : nullptr;
	if (!Instance || !Instance->GetKeyState()) return std::nullopt;
	return Instance->GetKeyState()->colour;
}

void SetElementColour(tarsk::Element* Element, uint32_t Colour)
{
	ForEachKeyState(Element, [&](tarsk::ColourElement& State) { State.colour = Colour; });
}

void SetElementAlpha(tarsk::Element* Element, uint32_t Alpha)
{
	if (!Element) return;
	const uint32_t Colour = GetElementColour(Element).value_or(0xFFFFFFFFu);
	SetElementColour(Element, (Colour & 0x00FFFFFFu) | ((Alpha & 0xFFu) << 24));
}
